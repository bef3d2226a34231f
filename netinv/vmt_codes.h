// Packing of the VMT record's fields.
#pragma once

#include <cstdint>

#include "recio/vmt_record.h"

namespace netinv {

// trunc(value x 100 + 0.5), held to the field's range (a value no sound
// input produces; NaN gives 0).
std::int32_t hundredths32(float value);
std::int16_t hundredths16(float value);
// trunc(value + 0.5), held to the range of an int.
std::int32_t nearest_integer(float value);

// 100 x east + north, when it decodes back to the same cell: east 0 or
// more, north 0 to 99, within a 16-bit field.
bool packs_grid(int east, int north);

std::int16_t grid_code(int east, int north);
std::int16_t class_codes(int county, int state, int fclass, int area);

}  // namespace netinv
