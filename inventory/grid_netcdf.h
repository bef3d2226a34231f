// The grid file: the sums as netCDF-4 (classic model), deflated and chunked
// by hour, described by the CF conventions.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "inventory/grid_crs.h"
#include "inventory/grid_sums.h"
#include "outputs/output_file.h"

namespace inventory {

struct GridFile {
  const GridSums* sums = nullptr;
  bool by_class = false;         // the *_by_class variables too
  std::string date;              // YYYY-MM-DD: real times; empty: hours of the day
  const GridCrs* crs = nullptr;  // the crs variable, lat and lon; none when null
  // Global attributes after Conventions, in order.
  std::vector<std::pair<std::string, std::string>> attributes;
};

// A whole netCDF file in memory.
struct NetcdfImage {
  std::unique_ptr<char, void (*)(void*)> bytes{nullptr, std::free};
  std::size_t size = 0;
};

// Makes the whole file in memory, for the caller to write out. False, with
// the reason (netCDF's, and the system's where it gave one) when netCDF
// fails; netCDF then holds nothing of the file.
bool make_grid_netcdf(const GridFile& file, NetcdfImage& image, std::string& why);

// Makes the file and puts it into `out` (which the caller finishes and
// places); false, with the reason, when netCDF fails.
bool write_grid_netcdf(outputs::OutputFile& out, const GridFile& file, std::string& why);

}  // namespace inventory
