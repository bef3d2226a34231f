// Puts every table, sum and flag of the program back as at the start of a
// run, so that a test or fuzz target can run the phases again.
#pragma once

namespace emisinv {

void reset_run();

}  // namespace emisinv
