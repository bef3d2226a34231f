// Figures as vmtfile prints them: VMT and speed straight from the stored
// integer hundredths (no floating point on the way), vehicle-hours with
// four decimals, average speeds and per cents with two.
#pragma once

#include <cstdint>
#include <string>

#include "number_text/number_text.h"

namespace vmtfile {

using number_text::eight_digits;
using number_text::hundredths_text;

// Integer hundredths as a decimal with two places: 13207332 is 132073.32;
// `end` when the text does not fit before `end`.
inline char* put_hundredths(char* p, char* end, std::int64_t hundredths) {
  return number_text::put_hundredths(p, end, hundredths);
}

inline std::string decimals_text(double v, int decimals) {
  return number_text::fixed_text(v, decimals);
}

inline std::string hours_text(double hours) { return decimals_text(hours, 4); }
inline std::string speed_text(double mph) { return decimals_text(mph, 2); }

}  // namespace vmtfile
