// The grid as a long table: one line per cell and hour with travel (and
// per class with --by-class).
#pragma once

#include <string>

#include "inventory/grid_sums.h"

namespace inventory {

// east,north,hour[,class],vmt,vht,co_kg,nmhc_kg,nox_kg; east varies
// slowest, then north, hour and class. False, with the system's reason, when
// the file cannot be written.
bool write_grid_csv(const std::string& path, const GridSums& sums, bool by_class, std::string& why);

}  // namespace inventory
