// The usual numeric fields of the cards read in one pass, inline in the
// reads: blanks, an optional sign, then digits (and for F one point). Each
// reader says how many characters the field takes, or -1 when the field is
// not of the usual kind: the full editors (edit_input.h) then decide, and
// report what is wrong. Both agree on every field the one pass accepts.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string_view>

namespace recio::detail {

inline bool ignored(char c) { return c == ' ' || c == '\t'; }

// Few digits and a small power of ten are both exact in Real, so one
// multiplication or division rounds once, as the full conversion does.
template <class Real>
struct ExactReal {
  static constexpr int kDigits = std::numeric_limits<Real>::digits10;  // 6 or 15
  static constexpr int kPower = sizeof(Real) == 4 ? 10 : 22;
  // 10^kDigits: the least number of kDigits + 1 significant digits.
  static constexpr long long kLimit = [] {
    long long limit = 1;
    for (int k = 0; k < kDigits; ++k) limit *= 10;
    return limit;
  }();
  // 10^k as the repeated multiplication gives it: exact for every k here.
  static constexpr std::array<Real, kPower + 1> kPowers = [] {
    std::array<Real, kPower + 1> t{};
    Real power = 1;
    for (int k = 0; k <= kPower; ++k, power *= 10) t[k] = power;
    return t;
  }();
  static Real of(long long digits, int exponent, bool negative) {
    const Real power = kPowers[exponent < 0 ? -exponent : exponent];
    const Real mantissa = static_cast<Real>(digits);
    const Real result = exponent < 0 ? mantissa / power : mantissa * power;
    return negative ? -result : result;
  }
};

// Blanks, an optional sign, then digits and blanks with at most one point,
// few enough digits to be exact. The number of characters read (with
// `kCommaEnds`, a comma ends the field and is counted), or -1 for anything
// else, which the full conversion then decides.
template <bool kCommaEnds, class Real>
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
    } else if (kCommaEnds && c == ',') {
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

// Leading blanks, an optional sign, then digits to the end. The number of
// characters read (with `kCommaEnds`, a comma ends the field and is
// counted), or -1 for anything else (and for a value out of range), which
// the full editor then decides.
template <bool kCommaEnds>
std::ptrdiff_t read_plain_integer(const char* f, std::size_t n, std::int64_t low, std::int64_t high,
                                  std::int64_t& value) {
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
      if (!kCommaEnds || f[i] != ',') return -1;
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

// Iw at `column` of `record`, at most `room` characters (the width, or
// what is left of the record), a comma ending the field early.
inline std::ptrdiff_t scan_integer(std::string_view record, std::size_t column, std::size_t room,
                                   std::int64_t low, std::int64_t high, std::int64_t& value) {
  return read_plain_integer<true>(record.data() + column, room, low, high, value);
}

// Fw.d the same way, in the narrower form of the cards: blanks, an optional
// sign, digits with at most one point among or after them, then the field's
// end or a comma. -1 for anything else (embedded blanks, tabs, exponents,
// too many digits), which read_plain_real and the full conversion decide.
template <class Real>
std::ptrdiff_t scan_real(std::string_view record, std::size_t column, std::size_t room, int digits,
                         Real& value) {
  const char* f = record.data() + column;
  const std::size_t n = room;
  if (n > 18) return -1;  // at most 18 digits: m cannot overflow
  std::size_t i = 0;
  while (i < n && f[i] == ' ') ++i;
  bool negative = false;
  if (i < n && (f[i] == '+' || f[i] == '-')) {
    negative = f[i] == '-';
    ++i;
  }
  long long m = 0;
  unsigned d = 0;
  while (i < n && (d = static_cast<unsigned char>(f[i]) - unsigned{'0'}) <= 9) {
    m = m * 10 + d;
    ++i;
  }
  int exponent = -digits;
  if (i < n && f[i] == '.') {
    const std::size_t point = ++i;
    while (i < n && (d = static_cast<unsigned char>(f[i]) - unsigned{'0'}) <= 9) {
      m = m * 10 + d;
      ++i;
    }
    exponent = -static_cast<int>(i - point);
  }
  std::size_t used = n;
  if (i < n) {
    if (f[i] != ',') return -1;
    used = i + 1;
  }
  // m only grows digit by digit: past the limit here is past it on the way.
  if (m >= ExactReal<Real>::kLimit) return -1;
  if (m == 0) {
    value = negative ? -Real(0) : Real(0);
  } else {
    if (exponent < -ExactReal<Real>::kPower) return -1;
    value = ExactReal<Real>::of(m, exponent, negative);
  }
  return static_cast<std::ptrdiff_t>(used);
}

}  // namespace recio::detail
