/*
 * Rounds real values to range-limited integers and packs cell and class numbers into 16-bit
 * decimal codes.
 */
#include "netinv/vmt_codes.h"

namespace netinv {
namespace {

template <class Int>
Int held(float scaled, float low, float high) {
  if (!(scaled == scaled)) return 0;  // NaN
  // The limits are tested before the cast, as converting an out-of-range float is undefined.
  if (scaled <= low) return static_cast<Int>(low);
  if (scaled >= high) return static_cast<Int>(high);
  return static_cast<Int>(scaled);
}

}  // namespace

std::int32_t hundredths32(float value) {
  // 2147483520 is the largest float below 2^31.
  return held<std::int32_t>(value * 100.0f + 0.5f, -2147483520.0f, 2147483520.0f);
}

std::int16_t hundredths16(float value) {
  // The cast cuts toward zero, so -1.0 becomes -99.5 and gives -99.
  return held<std::int16_t>(value * 100.0f + 0.5f, -32767.0f, 32767.0f);
}

std::int32_t nearest_integer(float value) {
  return held<std::int32_t>(value + 0.5f, -2147483520.0f, 2147483520.0f);
}

bool packs_grid(int east, int north) {
  // East 327 with north 67 makes 32767 and passes; north 68 is refused.
  return east >= 0 && east <= 327 && north >= 0 && north <= 99 && 100 * east + north <= 32767;
}

std::int16_t grid_code(int east, int north) {
  return static_cast<std::int16_t>(100 * east + north);
}

std::int16_t class_codes(int county, int state, int fclass, int area) {
  // 12, 1, 3 and 2 give 12132; the last three stay separable only as single digits.
  return static_cast<std::int16_t>(1000 * county + 100 * state + 10 * fclass + area);
}

}  // namespace netinv
