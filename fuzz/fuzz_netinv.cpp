// netinv over arbitrary input files: the factor tables, the control-card
// file, the link pass, the run summary and the off-network pass, through the
// program's own phase functions. The input holds the control-card file,
// VEHFACT, OFFNET, MHOURPCT.FAC and ZFACT, separated by lines "%%".
// Afterwards no input file may have changed, and the VMT file must be
// framed whole: empty, or file mark, 14-byte records and the end mark.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "fuzz_support.h"
#include "netinv/factor_tables.h"
#include "netinv/link_pass.h"
#include "netinv/network.h"
#include "netinv/offnet_pass.h"
#include "netinv/run_state.h"
#include "recio/recio.h"

namespace {

const char* const kNames[] = {"TRNPLN.IN", "VEHFACT", "OFFNET", "MHOURPCT.FAC", "ZFACT"};
constexpr std::size_t kFiles = 5;

bool framed_vmt_file(const std::string& bytes) {
  if (bytes.empty()) return true;
  if (bytes.size() < 2 || (bytes.size() - 2) % 14 != 0) return false;
  if (bytes.front() != '\x4B' || bytes.back() != '\x82') return false;
  for (std::size_t at = 1; at + 1 < bytes.size(); at += 14) {
    if (bytes[at] != 12 || bytes[at + 13] != 12) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto parts = fuzz::split(data, size, kFiles);
  std::string paths[kFiles];
  for (std::size_t i = 0; i < kFiles; ++i) paths[i] = fuzz::put_file(kNames[i], parts[i]);
  fuzz::remove_file("out.vmt");
  const std::string vmt_path = fuzz::scratch_path("out.vmt");
  const std::string listing_path = fuzz::scratch_path("INVENT.PRT");

  fuzz::run([&] {
    using recio::OpenMode;
    recio::TextFile& cards = *recio::open_text(paths[0], OpenMode::existing);
    recio::RecordFile& vmt = *recio::open_records(vmt_path, OpenMode::new_file);
    recio::TextFile& listing = *recio::open_text(listing_path, OpenMode::existing_or_new);
    recio::TextFile& vehfact = *recio::open_text(paths[1], OpenMode::existing);
    recio::TextFile& offnet = *recio::open_text(paths[2], OpenMode::existing);
    recio::TextFile& hourpct = *recio::open_text(paths[3], OpenMode::existing);
    recio::TextFile& zfact = *recio::open_text(paths[4], OpenMode::existing);
    // A fresh state for every input, as each run of the program has.
    auto run = std::make_unique<netinv::RunState>();
    netinv::load_factor_tables({vehfact, offnet, hourpct, zfact}, listing, run->factors);
    netinv::read_network(cards, listing, run->network);
    run->counts = netinv::run_link_pass(run->network, run->factors, run->cells, listing, vmt);
    netinv::write_run_summary(run->counts, listing);
    netinv::run_offnet_pass(run->cells, run->factors, vmt);
  });

  for (std::size_t i = 0; i < kFiles; ++i) {
    if (fuzz::file_content(paths[i]) != parts[i]) {
      std::fprintf(stderr, "%s was changed\n", kNames[i]);
      std::abort();
    }
  }
  if (!framed_vmt_file(fuzz::file_content(vmt_path))) {
    std::fprintf(stderr, "the VMT file is not framed whole\n");
    std::abort();
  }
  return 0;
}
