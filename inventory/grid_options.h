// The command line of inventory grid.
#pragma once

#include <string>

#include "inventory/commands.h"

namespace inventory {

struct GridOptions {
  std::string dir = ".";           // where the inputs are
  std::string vmt = "region.vmt";  // the VMT file, in dir
  std::string netcdf;              // -o; default grid.nc in dir
  std::string csv;                 // --csv; none when empty
  std::string crs;                 // --crs; none when empty
  std::string date;                // --date YYYY-MM-DD; none when empty
  std::string map;                 // --map: an SVG picture; none when empty
  int map_quantity = 4;            // --map-of: the quantity drawn (NOX)
  int map_hour = 0;                // and its hour; 0: the hour with the most
  bool by_class = false;
  bool all_states = false;
};

extern const char* const kGridHelp;

// 0 with `options` filled; 2 after a usage line (a wrong command line); -1
// after --help was shown (the command then ends with 0).
int parse_grid_options(Args args, GridOptions& options);

}  // namespace inventory
