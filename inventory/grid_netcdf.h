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
// (The writer process and the netCDF module it loads: grid_writer_process.cpp.)
bool write_grid_netcdf(const std::string& path, const GridFile& file, std::string& why);

// Starts the writer's process ahead, so that it loads netCDF while the
// command works, and gives the sums it is to write: zero, in memory it
// shares (they stay until the program ends). write_grid_netcdf of a file
// of these sums hands the writer its file. Null when no writer can be
// started ahead (or one was); write_grid_netcdf then starts its own.
GridSums* start_grid_writer();

// The same in the process that calls it: the netCDF module's work
// (library_modules.h).
bool write_grid_file(const std::string& path, const GridFile& file, std::string& why);

}  // namespace inventory
