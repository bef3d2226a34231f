// The emissions program's reading and VMT pass, run for the grid: its
// factor files, its record tests and each counted record's figures, added
// to the grid sums by cell, hour and class.
#pragma once

#include <string>

#include "emisinv/run_state.h"
#include "inventory/grid_sums.h"

namespace inventory {

struct GridPassResult {
  int status = 0;    // 0 done, or emisinv's kFactorErrorCode or kDataErrorCode
  long records = 0;  // records read
  long added = 0;    // records whose figures went into the sums
};

// Reads "seasonal", the emission-factor files of the run's region
// (`run.region`) and the VMT file `vmt` in `dir`. The lines emisinv lists for missing factors or
// bad data go to standard error. `all_states`: every good record of the domain counts, not only
// those emisinv counts. `run` must be fresh and `sums` all zero. A file that cannot be read ends
// the pass as it ends emisinv, through recio (see program_ends.h).
GridPassResult fill_grid(const std::string& dir, const std::string& vmt, bool all_states,
                         emisinv::RunState& run, GridSums& sums);

}  // namespace inventory
