// emisinv over arbitrary input files: the seasonal factors, the emission
// factors of the five areas, the VMT pass and every report, through the
// program's own phase functions. The input holds "seasonal", the five
// emission-factor files (area 1 to 5) and last the VMT file, separated by
// lines "%%". Half of the inputs stop as the program does (return codes 13
// and 33); the other half run the VMT pass and the reports even when
// factors are missing or data bad, so that every check and table sees every
// kind of record. No input file may change.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "emisinv/emission_factors.h"
#include "emisinv/reports.h"
#include "emisinv/run_state.h"
#include "emisinv/seasonal.h"
#include "emisinv/vmt_pass.h"
#include "fuzz_support.h"
#include "recio/recio.h"

namespace {

const char* const kNames[] = {"seasonal",     "fapa96st.PHL", "fapa96st.FAC", "jersey.fac",
                              "FAPA05ST.DEL", "FAPA05ST.MD",  "vmt"};
constexpr std::size_t kFiles = 7;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto parts = fuzz::split(data, size, kFiles);
  std::string paths[kFiles];
  for (std::size_t i = 0; i < kFiles; ++i) paths[i] = fuzz::put_file(kNames[i], parts[i]);
  const std::string listing_path = fuzz::scratch_path("listing");
  // An input of odd length runs the phases with the program's stops; an
  // even one runs every phase whatever the errors.
  const bool program_order = size % 2 == 1;

  fuzz::run([&] {
    using recio::OpenMode;
    // A fresh state for every input, as each run of the program has.
    auto run = std::make_unique<emisinv::RunState>();
    recio::RecordFile& vmt = *recio::open_records(paths[6], OpenMode::existing);
    recio::TextFile& seasonal = *recio::open_text(paths[0], OpenMode::existing);
    emisinv::FactorFiles factors{};
    for (int area = 1; area <= 5; ++area) {
      factors[static_cast<std::size_t>(area)] = &*recio::open_text(paths[area], OpenMode::existing);
    }
    recio::TextFile& listing = *recio::open_text(listing_path, OpenMode::existing_or_new);
    emisinv::read_input_tables(seasonal, factors, listing, *run);
    if (program_order) emisinv::stop_on_factor_errors(listing, run->flags);
    emisinv::run_vmt_pass(vmt, run->seasonal, run->factors, run->sums, run->flags, listing);
    emisinv::show_tvmt(run->sums);
    if (program_order) emisinv::stop_on_data_errors(listing, run->flags);
    // The grid tables as well.
    emisinv::print_reports(listing, run->sums, run->factors, false, false);
  });

  for (std::size_t i = 0; i < kFiles; ++i) {
    if (fuzz::file_content(paths[i]) != parts[i]) {
      std::fprintf(stderr, "%s was changed\n", kNames[i]);
      std::abort();
    }
  }
  return 0;
}
