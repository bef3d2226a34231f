// The two run-wide error flags. Phases set them; nothing clears them during
// a run.
#pragma once

namespace emisinv {

struct RunFlags {
  bool factor_error = false;  // an emission factor of 0.0 at a tested speed
  bool data_error = false;    // a bad seasonal factor or county, or a bad VMT record
};

}  // namespace emisinv
