// The usual numeric fields of the cards read in one pass, inline in the
// reads: blanks, an optional sign, then digits (and for F one point). Each
// reader says how many characters the field takes, or -1 when the field is
// not of the usual kind: the full editors (edit_input.h) then decide, and
// report what is wrong. Both agree on every field the one pass accepts.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string_view>

// The reads of the usual fields are few instructions once inlined into
// the caller's sequence of items, where the byte masks stay in registers.
#if defined(__GNUC__)
#define RECIO_FIELD_INLINE [[gnu::always_inline]] inline
#else
#define RECIO_FIELD_INLINE inline
#endif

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

// A field right-justified in its last eight columns, read eight columns at
// a time without a branch on its characters: blanks, an optional sign, then
// digits to the field's end. The bytes read are the eight that end at the
// field's end (or the record's first eight) and, for a field wider than
// eight, the eight before them: never one outside the record. False for any
// other field.
struct RightJustified {
  std::uint64_t digits = 0;
  bool negative = false;
};

inline constexpr std::uint64_t kEachByte = 0x0101010101010101;

// The high bit of each byte of `x` that is not zero.
inline std::uint64_t nonzero_bytes(std::uint64_t x) {
  return (((x & (kEachByte * 0x7F)) + kEachByte * 0x7F) | x) & (kEachByte * 0x80);
}

// The value of eight digits given as bytes 0 to 9, the first in the
// lowest byte.
inline std::uint64_t eight_digits(std::uint64_t bytes) {
  bytes = bytes * 10 + (bytes >> 8);
  return (((bytes & 0x000000FF000000FF) * 0x000F424000000064) +
          (((bytes >> 16) & 0x000000FF000000FF) * 0x0000271000000001)) >>
         32;
}

RECIO_FIELD_INLINE bool read_right_justified(std::string_view record, std::size_t start,
                                             std::size_t n, RightJustified& out) {
  if constexpr (std::endian::native != std::endian::little) {
    return false;
  } else {
    const std::size_t end = start + n;
    if (record.size() < 8 || n == 0 || n > 16 || (n > 8 && end < 16)) return false;
    if (n > 8) {
      // The columns before the last eight must be blanks.
      std::uint64_t before = 0;
      std::memcpy(&before, record.data() + end - 16, 8);
      const std::uint64_t columns = ~std::uint64_t{0} << (8 * (16 - n));
      if ((nonzero_bytes(before ^ (kEachByte * ' ')) & columns) != 0) return false;
    }
    std::uint64_t w = 0;
    std::memcpy(&w, record.data() + (end >= 8 ? end - 8 : 0), 8);
    // Each byte less a blank, so that a zero byte is a blank: the field's
    // last column moved to the top byte, the bytes below the field cleared.
    const unsigned up = end >= 8 ? 0 : static_cast<unsigned>(8 * (8 - end));
    const unsigned below = n >= 8 ? 0 : static_cast<unsigned>(8 * (8 - n));
    const std::uint64_t b = (w ^ (kEachByte * ' ')) << up >> below << below;
    // Less a '0': digits are the bytes 0 to 9.
    const std::uint64_t x = b ^ (kEachByte * ('0' ^ ' '));
    const std::uint64_t not_digit =
        (((x & (kEachByte * 0x7F)) + kEachByte * 0x76) | x) & (kEachByte * 0x80);
    // The digits must be the bytes above the last byte that is not one;
    // those at and below it blanks, but for a sign in the last.
    const std::uint64_t last = std::bit_floor(not_digit);
    const std::uint64_t head = (last << 1) - 1;  // all bits up to the last non-digit
    const std::uint64_t odd = nonzero_bytes(b) & head;
    if ((not_digit ^ (kEachByte * 0x80 & head)) != 0 || (odd & ~last) != 0) return false;
    if (odd != 0) {
      const char c = static_cast<char>((b >> (std::countr_zero(last) - 7)) ^ ' ');
      if (c != '-' && c != '+') return false;
      out.negative = c == '-';
    }
    out.digits = eight_digits(x & ~head);
    return true;
  }
}

// The fields that are not right-justified in eight columns, read a
// character at a time (out of line: they are few).
std::ptrdiff_t scan_integer_by_character(const char* f, std::size_t n, std::int64_t low,
                                         std::int64_t high, std::int64_t& value);
std::ptrdiff_t scan_real_by_character(const char* f, std::size_t n, int digits, float& value);
std::ptrdiff_t scan_real_by_character(const char* f, std::size_t n, int digits, double& value);

// Iw right-justified at `column` of `record`, `room` characters, in one
// pass; false for any other field, and for a value out of range. With the
// column and the width constant, the masks fold away.
RECIO_FIELD_INLINE bool read_fixed_integer(std::string_view record, std::size_t column,
                                           std::size_t room, std::int64_t low, std::int64_t high,
                                           std::int64_t& value) {
  RightJustified r;
  if (!read_right_justified(record, column, room, r)) return false;
  const std::int64_t v =
      r.negative ? -static_cast<std::int64_t>(r.digits) : static_cast<std::int64_t>(r.digits);
  if (v < low || v > high) return false;
  value = v;
  return true;
}

// Fw.d the same way.
template <class Real>
RECIO_FIELD_INLINE bool read_fixed_real(std::string_view record, std::size_t column,
                                        std::size_t room, int digits, Real& value) {
  RightJustified r;
  if (!read_right_justified(record, column, room, r) || r.digits >= ExactReal<Real>::kLimit ||
      digits > ExactReal<Real>::kPower)
    return false;
  value = r.digits == 0
              ? (r.negative ? -Real(0) : Real(0))
              : ExactReal<Real>::of(static_cast<long long>(r.digits), -digits, r.negative);
  return true;
}

// Iw at `column` of `record`, at most `room` characters (the width, or
// what is left of the record), a comma ending the field early.
RECIO_FIELD_INLINE std::ptrdiff_t scan_integer(std::string_view record, std::size_t column,
                                               std::size_t room, std::int64_t low,
                                               std::int64_t high, std::int64_t& value) {
  if (read_fixed_integer(record, column, room, low, high, value))
    return static_cast<std::ptrdiff_t>(room);
  return scan_integer_by_character(record.data() + column, room, low, high, value);
}

// Fw.d the same way.
template <class Real>
RECIO_FIELD_INLINE std::ptrdiff_t scan_real(std::string_view record, std::size_t column,
                                            std::size_t room, int digits, Real& value) {
  if (read_fixed_real(record, column, room, digits, value))
    return static_cast<std::ptrdiff_t>(room);
  return scan_real_by_character(record.data() + column, room, digits, value);
}

}  // namespace recio::detail
