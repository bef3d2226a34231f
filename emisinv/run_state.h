// Everything emisinv holds for one run: the seasonal and emission factors,
// the two error flags and the sums of the VMT pass. Fixed size: the program
// keeps it in static storage; a test, a fuzz target or another program
// makes a fresh one per run (its constructors give the start values).
#pragma once

#include "emisinv/emission_factors.h"
#include "emisinv/run_flags.h"
#include "emisinv/seasonal.h"
#include "emisinv/vmt_pass.h"
#include "recio/recio.h"

namespace emisinv {

struct RunState {
  SeasonalFactors seasonal;
  EmissionFactors factors;
  RunFlags flags;
  Sums sums{};
  region::Region region = region::builtin();  // the run's region
};

// The reading phases as the program runs them: "seasonal", then the
// region's emission-factor files, each with its tables printed to `listing`. The
// flags say what was bad; nothing stops the process.
void read_input_tables(recio::TextChannel& seasonal, const FactorFiles& factor_files,
                       recio::TextChannel& listing, RunState& run);

}  // namespace emisinv
