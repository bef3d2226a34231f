// The two run-wide error flags. Phases set them; nothing clears them during
// a run (reset_flags is for tests and fuzz targets that run phases again).
#pragma once

namespace emisinv {

void set_factor_error();
void set_data_error();
bool factor_error();
bool data_error();
void reset_flags();

}  // namespace emisinv
