// A picture of one quantity at one hour over the grid, drawn by vmtfile's
// SVG map code.
#pragma once

#include <string>

#include "inventory/grid_sums.h"

namespace inventory {

// The hour (1-24) with the largest total of `q`; 1 when every hour is 0.
int peak_hour(const GridSums& sums, Quantity q);

// Writes the SVG at `path`; `what` names the travel counted, for the
// subtitle. False, with the reason, when the file cannot be written.
bool write_grid_map(const std::string& path, const GridSums& sums, Quantity q, int hour,
                    const std::string& what, std::string& why);

}  // namespace inventory
