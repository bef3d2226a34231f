// The emissions program's reading and VMT pass, run for the grid: its
// factor files, its record tests and each counted record's figures, added
// to the grid sums by cell, hour and class.
#pragma once

#include <string>

#include "emisinv/run_state.h"
#include "inventory/grid_sums.h"

namespace inventory {

struct GridPassResult {
  int status = 0;    // 0 done; 13 factors missing; 33 bad data; 1 failed
  std::string why;   // for status 1
  long records = 0;  // records read
  long added = 0;    // records whose figures went into the sums
};

// Reads "seasonal", the five emission-factor files and the VMT file `vmt`
// in `dir`. The lines emisinv lists for missing factors or bad data go to
// standard error. `all_states`: every good record of the domain counts,
// not only those emisinv counts. `sums` must be all zero.
GridPassResult fill_grid(const std::string& dir, const std::string& vmt, bool all_states,
                         GridSums& sums);

// The emissions program's tables and sums as the last fill_grid left them:
// its county and state sums are those emisinv prints.
const emisinv::RunState& grid_pass_state();

}  // namespace inventory
