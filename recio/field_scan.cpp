// The fields that the eight-column read does not take, scanned a character
// at a time.
#include "field_scan.h"

namespace recio::detail {
namespace {

bool ignored(char c) { return c == ' ' || c == '\t'; }

// Blanks, an optional sign, then digits and blanks with at most one point,
// few enough digits to be exact. The number of characters read (a comma
// ends the field and is counted), or -1 for anything else.
template <class Real>
std::ptrdiff_t read_plain_real(const char* f, std::size_t n, int implied, Real& value) {
  std::size_t i = 0;
  while (i < n && ignored(f[i])) ++i;
  bool negative = false;
  if (i < n && (f[i] == '+' || f[i] == '-')) {
    negative = f[i] == '-';
    ++i;
  }
  long long m = 0;
  int fraction = 0;
  bool point = false;
  std::size_t used = n;
  for (; i < n; ++i) {
    const char c = f[i];
    const unsigned digit = static_cast<unsigned char>(c) - unsigned{'0'};
    if (digit <= 9) {
      // m holds as many digits as are significant so far.
      m = m * 10 + digit;
      if (m >= ExactReal<Real>::kLimit) return -1;
      fraction += point;
    } else if (c == '.' && !point) {
      point = true;
    } else if (c == ',') {
      used = i + 1;
      break;
    } else if (!ignored(c)) {
      return -1;
    }
  }
  const int exponent = point ? -fraction : -implied;
  if (m == 0) {
    value = negative ? -Real(0) : Real(0);
    return static_cast<std::ptrdiff_t>(used);
  }
  if (exponent < -ExactReal<Real>::kPower) return -1;
  value = ExactReal<Real>::of(m, exponent, negative);
  return static_cast<std::ptrdiff_t>(used);
}

}  // namespace

// Leading blanks, an optional sign, then digits to the end. The number of
// characters read (a comma ends the field and is counted), or -1 for
// anything else and for a value out of range.
std::ptrdiff_t scan_integer_by_character(const char* f, std::size_t n, std::int64_t low,
                                         std::int64_t high, std::int64_t& value) {
  if (n > 18) return -1;  // too many digits to be sure of no overflow
  std::size_t i = 0;
  while (i < n && f[i] == ' ') ++i;
  bool negative = false;
  if (i < n && (f[i] == '+' || f[i] == '-')) {
    negative = f[i] == '-';
    ++i;
  }
  std::int64_t v = 0;
  std::size_t used = n;
  for (; i < n; ++i) {
    const unsigned d = static_cast<unsigned char>(f[i]) - unsigned{'0'};
    if (d > 9) {
      if (f[i] != ',') return -1;
      used = i + 1;
      break;
    }
    v = v * 10 + d;
  }
  if (negative) v = -v;
  if (v < low || v > high) return -1;
  value = v;
  return static_cast<std::ptrdiff_t>(used);
}

std::ptrdiff_t scan_real_by_character(const char* f, std::size_t n, int digits, float& value) {
  return read_plain_real(f, n, digits, value);
}

std::ptrdiff_t scan_real_by_character(const char* f, std::size_t n, int digits, double& value) {
  return read_plain_real(f, n, digits, value);
}

}  // namespace recio::detail
