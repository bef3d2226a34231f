// inventory grid's pass over arbitrary input files: emisinv's reading of
// the seasonal and emission factors, its VMT pass and the grid sums, then
// the grid's CSV and netCDF files written to the scratch directory. The
// input holds "seasonal", the five emission-factor files (area 1 to 5) and
// last the VMT file, separated by lines "%%" (the layout of fuzz_emisinv,
// whose inputs serve here too); a factor file that is empty or a lone line
// end (what "%%" lines in a row leave) stands for the example region's, so
// that a small input reaches the VMT pass with every factor there (a blank
// record, "\r\n", is still a file of its own). The input's length picks
// the counted travel or every state's, and the sums by class or only the
// totals. Afterwards no input file has changed and the pass's counts agree
// with the sums.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "emisinv/region.h"
#include "emisinv/run_state.h"
#include "fuzz_support.h"
#include "inventory/grid_csv.h"
#include "inventory/grid_netcdf.h"
#include "inventory/grid_pass.h"
#include "inventory/grid_sums.h"

namespace {

constexpr std::size_t kFiles = emisinv::kAreas + 2;
constexpr const char* kVmtName = "region.vmt";

[[noreturn]] void fault(const char* what) { fuzz::fail("fuzz_grid", what); }

std::string file_name(std::size_t i) {
  if (i == 0) return std::string(emisinv::kSeasonalFile);
  if (i <= emisinv::kAreas) return std::string(region::builtin().area_file[i].view());
  return kVmtName;
}

// The example region's seasonal and emission-factor files, read once.
const std::string& bundled(std::size_t i) {
  static std::string contents[kFiles - 1];
  if (contents[i].empty()) {
    contents[i] = fuzz::file_content(std::string(EXAMPLE_REGION) + "/" + file_name(i));
    if (contents[i].empty()) fault("the example region's factor files cannot be read");
  }
  return contents[i];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto parts = fuzz::split(data, size, kFiles);
  for (std::size_t i = 0; i + 1 < kFiles; ++i)
    if (parts[i].empty() || parts[i] == "\n") parts[i] = bundled(i);
  std::string paths[kFiles];
  for (std::size_t i = 0; i < kFiles; ++i) paths[i] = fuzz::put_file(file_name(i), parts[i]);
  const bool all_states = size % 2 == 1;
  const bool by_class = size / 2 % 2 == 1;

  // Zero pages, as the command takes them.
  const std::unique_ptr<inventory::GridSums, void (*)(void*)> sums(
      static_cast<inventory::GridSums*>(std::calloc(1, sizeof(inventory::GridSums))), std::free);
  if (!sums) fault("no memory for the sums");
  const auto run = std::make_unique<emisinv::RunState>();
  inventory::GridPassResult pass;
  // The pass ends through recio's fatal end on a record it cannot read.
  const int ended = fuzz::run([&] {
    pass = inventory::fill_grid(fuzz::scratch_path(""), kVmtName, all_states, *run, *sums);
  });

  if (ended == -1) {
    if (pass.status != 0 && pass.status != 13 && pass.status != 33 && pass.status != 1)
      fault("the pass gave a status outside 0, 1, 13 and 33");
    if (pass.status == 13 && pass.records != 0) fault("missing factors, but records were read");
    if (pass.added > pass.records || pass.added != sums->records)
      fault("the pass's counts disagree with the sums");
    if (pass.status == 0) {
      std::string why;
      if (!inventory::write_grid_csv(fuzz::scratch_path("grid.csv"), *sums, by_class, why))
        fault("the grid CSV could not be written");
      inventory::GridFile file;
      file.sums = sums.get();
      file.by_class = by_class;
      if (!inventory::write_grid_netcdf(fuzz::scratch_path("grid.nc"), file, why))
        fault("the grid netCDF file could not be written");
    }
  }

  for (std::size_t i = 0; i < kFiles; ++i)
    if (fuzz::file_content(paths[i]) != parts[i]) fault("an input file was changed");
  return 0;
}
