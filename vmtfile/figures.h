// Figures as vmtfile prints them: VMT and speed straight from the stored
// integer hundredths (no floating point on the way), vehicle-hours with
// four decimals, average speeds and per cents with two.
#pragma once

#include <bit>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <string>

namespace vmtfile {

// Integer hundredths as a decimal with two places: 13207332 is 132073.32.
inline char* put_hundredths(char* p, char* end, std::int64_t hundredths) {
  std::uint64_t v = static_cast<std::uint64_t>(hundredths);
  if (hundredths < 0) {
    *p++ = '-';
    v = 0 - v;  // also right for the most negative value
  }
  p = std::to_chars(p, end, v / 100).ptr;
  *p++ = '.';
  *p++ = static_cast<char>('0' + v / 10 % 10);
  *p++ = static_cast<char>('0' + v % 10);
  return p;
}

// The eight decimal digits of v (below 10^8) as the bytes of a word, the
// first digit in its lowest byte: the halves, quarters and digits split
// off in lanes of the word, each by a multiplication that divides exactly
// in its range (by 100 below 43699, by 10 below 179).
inline constexpr std::uint64_t eight_digits(std::uint32_t v) {
  const std::uint64_t halves = (v / 10000) | (static_cast<std::uint64_t>(v % 10000) << 32);
  const std::uint64_t hundreds = ((halves * 5243) >> 19) & 0x0000007F0000007FULL;
  const std::uint64_t quarters = hundreds | ((halves - hundreds * 100) << 16);
  const std::uint64_t tens = ((quarters * 103) >> 10) & 0x000F000F000F000FULL;
  const std::uint64_t digits = tens | ((quarters - tens * 10) << 8);
  return digits + 0x3030303030303030ULL;
}
static_assert(std::endian::native == std::endian::little, "the digits are stored as a word");

inline std::string hundredths_text(std::int64_t hundredths) {
  char text[32];
  return std::string(text, put_hundredths(text, text + sizeof text, hundredths));
}

inline std::string decimals_text(double v, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, v);
  return text;
}

inline std::string hours_text(double hours) { return decimals_text(hours, 4); }
inline std::string speed_text(double mph) { return decimals_text(mph, 2); }

}  // namespace vmtfile
