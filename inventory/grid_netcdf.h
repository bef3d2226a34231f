// The grid file: the sums as netCDF-4 (classic model), deflated and chunked
// by hour, described by the CF conventions.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "inventory/grid_crs.h"
#include "inventory/grid_sums.h"

namespace inventory {

struct GridFile {
  const GridSums* sums = nullptr;
  bool by_class = false;         // the *_by_class variables too
  std::string date;              // YYYY-MM-DD; empty: a nominal day
  const GridCrs* crs = nullptr;  // the crs variable, lat and lon; none when null
  float east_offset = 77.0f, north_offset = 858.0f;  // the cell rule's (the region's)
  // Global attributes after Conventions, in order.
  std::vector<std::pair<std::string, std::string>> attributes;
};

// Writes the whole file at `path` (created, replacing any file there), in
// a child process. False, with the reason (the system's where it gave one,
// and netCDF's), when the file could not be written; this process then
// holds nothing of netCDF's, and `path` may hold part of a file.
bool write_grid_netcdf(const std::string& path, const GridFile& file, std::string& why);

}  // namespace inventory
