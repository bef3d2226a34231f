// Packing of the VMT record's fields. Inline: the link pass packs every
// one of its records with them.
#pragma once

#include <cstdint>

#include "vmtrecord/vmt_record.h"

namespace netinv {

namespace vmt_detail {

// Without branches, so that a loop over records vectorises: below the
// range gives low, above it high, NaN 0.
template <class Int>
Int held(float scaled, float low, float high) {
  float v = scaled < low ? low : scaled;
  v = v > high ? high : v;
  v = scaled == scaled ? v : 0.0f;
  return static_cast<Int>(v);
}

}  // namespace vmt_detail

// trunc(value x 100 + 0.5), held to the field's range (a value no sound
// input produces; NaN gives 0). 2147483520 is the largest float below 2^31.
inline std::int32_t hundredths32(float value) {
  return vmt_detail::held<std::int32_t>(value * 100.0f + 0.5f, -2147483520.0f, 2147483520.0f);
}
inline std::int16_t hundredths16(float value) {
  return vmt_detail::held<std::int16_t>(value * 100.0f + 0.5f, -32767.0f, 32767.0f);
}
// trunc(value + 0.5), held to the range of an int.
inline std::int32_t nearest_integer(float value) {
  return vmt_detail::held<std::int32_t>(value + 0.5f, -2147483520.0f, 2147483520.0f);
}

// 100 x east + north, when it decodes back to the same cell: east 0 or
// more, north 0 to 99, within a 16-bit field.
inline bool packs_grid(int east, int north) {
  return east >= 0 && east <= 327 && north >= 0 && north <= 99 && 100 * east + north <= 32767;
}

inline std::int16_t grid_code(int east, int north) {
  return static_cast<std::int16_t>(100 * east + north);
}
inline std::int16_t class_codes(int county, int state, int fclass, int area) {
  return static_cast<std::int16_t>(1000 * county + 100 * state + 10 * fclass + area);
}

}  // namespace netinv
