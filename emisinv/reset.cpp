/*
 * Restores the start values through four separate resets, with nothing passed from one to another.
 */
#include "emisinv/reset.h"

#include "emisinv/emission_factors.h"
#include "emisinv/run_flags.h"
#include "emisinv/seasonal.h"
#include "emisinv/vmt_pass.h"

namespace emisinv {

void reset_run() {
  reset_flags();
  reset_seasonal();
  reset_emission_factors();
  reset_sums();
}

}  // namespace emisinv
