// A picture of one quantity at one hour over the grid, drawn by vmtfile's
// SVG map code.
#pragma once

#include <string>

#include "inventory/grid_sums.h"
#include "outputs/output_file.h"

namespace inventory {

// The hour (1-24) with the largest total of `q`; 1 when every hour is 0.
int peak_hour(const GridSums& sums, Quantity q);

// Writes the SVG to `out`; `what` names the travel counted, for the
// subtitle.
void write_grid_map(outputs::OutputFile& out, const GridSums& sums, Quantity q, int hour,
                    const std::string& what);

}  // namespace inventory
