// Numbers for the CSV rows, written straight into the output buffer.
#pragma once

#include <charconv>
#include <cstdint>
#include <cstdlib>

namespace vmtfile {

// VMT or speed as decoded (the stored hundredths over 100, single
// precision), with two decimals. While the value is below 65536 in size,
// the nearest float lies within 0.004 of the stored hundredths, so they
// are the two-decimal figure and are written as integers; larger values
// go through the float.
inline char* put_hundredths(char* p, char* end, std::int32_t hundredths, float decoded) {
  if (std::abs(static_cast<std::int64_t>(hundredths)) >= 6553600)
    return std::to_chars(p, end, decoded, std::chars_format::fixed, 2).ptr;
  std::int32_t v = hundredths;
  if (v < 0) {
    *p++ = '-';
    v = -v;
  }
  p = std::to_chars(p, end, v / 100).ptr;
  *p++ = '.';
  *p++ = static_cast<char>('0' + v / 10 % 10);
  *p++ = static_cast<char>('0' + v % 10);
  return p;
}

}  // namespace vmtfile
