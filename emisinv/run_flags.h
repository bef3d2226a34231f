// The two run-wide error flags. Phases set them; nothing clears them during
// a run.
#pragma once

namespace emisinv {

// The return codes of the two stops ("Return code n" and the exit status).
inline constexpr int kFactorErrorCode = 13;  // an emission factor is missing
inline constexpr int kDataErrorCode = 33;    // bad VMT data or a bad seasonal factor

struct RunFlags {
  bool factor_error = false;  // an emission factor of 0.0 at a tested speed
  bool data_error = false;    // a bad seasonal factor or county, or a bad VMT record
};

}  // namespace emisinv
