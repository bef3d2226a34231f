/*
 * Loads both factor tables into one run, seasonal first, which also fixes the order of their
 * tables in the listing.
 */
#include "emisinv/run_state.h"

namespace emisinv {

void read_input_tables(recio::TextChannel& seasonal, const FactorFiles& factor_files,
                       recio::TextChannel& listing, RunState& run) {
  read_seasonal(seasonal, listing, run.seasonal, run.flags, run.region);
  read_emission_factors(factor_files, listing, run.factors, run.flags, run.region);
}

}  // namespace emisinv
