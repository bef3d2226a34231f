// The fast scan of the usual numeric fields of the cards: blanks, an
// optional sign, then digits (and for F one point). A field right-justified
// in its columns is read eight columns at a time, inline in the reads; other
// fields a character at a time, out of line. Each read says whether (or how
// many characters) it took the field; any field it does not take goes to
// the full editors (edit_input.h), which also report what is wrong. The
// tests hold the scan to the full editors on every field it takes.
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

// A field right-justified in its last eight columns, read eight columns at
// a time without a branch on its characters: blanks, an optional sign, then
// digits to the field's end. The bytes read are the eight that end at the
// field's end (or the record's first eight) and, for a field wider than
// eight, the eight before them: never one outside the record.
struct RightJustified {
  std::uint64_t digits = 0;
  bool negative = false;
};

// Where such a field is read from, worked out from its column and width:
// once per layout for the fields at its fixed columns, or per field.
struct FieldWindow {
  std::uint32_t last_eight = 0;      // offset of the eight bytes read
  std::uint32_t before = 0;          // offset of the eight before them
  std::uint64_t before_columns = 0;  // the field's bytes among those; 0 up to eight wide
  std::uint64_t columns = 0;         // the field's bytes among the last eight, moved up
  std::uint32_t up = 0;              // bits they move up: the field's last column on top
};

// The window of the `n` columns from `start` of a record of `size`
// characters; false when the field cannot be read so (wider than sixteen,
// or than eight near the start of the record, or a record under eight).
constexpr bool window_of(std::size_t size, std::size_t start, std::size_t n, FieldWindow& w) {
  const std::size_t end = start + n;
  if (size < 8 || n == 0 || n > 16 || (n > 8 && end < 16) || end > size) return false;
  w.last_eight = static_cast<std::uint32_t>(end >= 8 ? end - 8 : 0);
  w.before = static_cast<std::uint32_t>(n > 8 ? end - 16 : 0);
  w.before_columns = n > 8 ? ~std::uint64_t{0} << (8 * (16 - n)) : 0;
  w.up = static_cast<std::uint32_t>(end >= 8 ? 0 : 8 * (8 - end));
  w.columns = ~std::uint64_t{0} << (n >= 8 ? 0 : 8 * (8 - n));
  return true;
}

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

// The field in `window` of `record`; false for any other field.
RECIO_FIELD_INLINE bool read_right_justified(const char* record, const FieldWindow& window,
                                             RightJustified& out) {
  if constexpr (std::endian::native != std::endian::little) {
    return false;
  } else {
    if (window.before_columns != 0) {
      // The columns before the last eight must be blanks.
      std::uint64_t before = 0;
      std::memcpy(&before, record + window.before, 8);
      if ((nonzero_bytes(before ^ (kEachByte * ' ')) & window.before_columns) != 0) return false;
    }
    std::uint64_t w = 0;
    std::memcpy(&w, record + window.last_eight, 8);
    // Each byte less a blank, so that a zero byte is a blank: the field's
    // last column moved to the top byte, the bytes below the field cleared.
    const std::uint64_t b = ((w ^ (kEachByte * ' ')) << window.up) & window.columns;
    // Less a '0': digits are the bytes 0 to 9.
    const std::uint64_t x = b ^ (kEachByte * ('0' ^ ' '));
    const std::uint64_t not_digit =
        (((x & (kEachByte * 0x7F)) + kEachByte * 0x76) | x) & (kEachByte * 0x80);
    // The bytes that are not blanks must run to the field's end, all
    // digits but for a sign in the first of them.
    const std::uint64_t used = nonzero_bytes(b);
    const std::uint64_t first = used & (0 - used);
    const std::uint64_t run = kEachByte * 0x80 & (0 - first);  // from the first to the end
    if (((used ^ run) | (not_digit & used & ~first)) != 0) return false;
    // The digits: the bytes from the first on, or from the one after a sign.
    std::uint64_t from = first >> 7;
    if ((not_digit & first) != 0) {
      const char c = static_cast<char>((b >> (std::countr_zero(first) - 7)) ^ ' ');
      if (c != '-' && c != '+') return false;
      out.negative = c == '-';
      from = first << 1;
    }
    out.digits = eight_digits(x & (0 - from));
    return true;
  }
}

// Iw right-justified in `window`; false for any other field, and for a
// value out of range.
RECIO_FIELD_INLINE bool read_fixed_integer(const char* record, const FieldWindow& window,
                                           std::int64_t low, std::int64_t high,
                                           std::int64_t& value) {
  RightJustified r;
  if (!read_right_justified(record, window, r)) return false;
  const std::int64_t v =
      r.negative ? -static_cast<std::int64_t>(r.digits) : static_cast<std::int64_t>(r.digits);
  if (v < low || v > high) return false;
  value = v;
  return true;
}

// Fw.d the same way.
template <class Real>
RECIO_FIELD_INLINE bool read_fixed_real(const char* record, const FieldWindow& window, int digits,
                                        Real& value) {
  RightJustified r;
  if (!read_right_justified(record, window, r) || r.digits >= ExactReal<Real>::kLimit ||
      digits > ExactReal<Real>::kPower)
    return false;
  value = r.digits == 0
              ? (r.negative ? -Real(0) : Real(0))
              : ExactReal<Real>::of(static_cast<long long>(r.digits), -digits, r.negative);
  return true;
}

// The fields that are not right-justified in eight columns, read a
// character at a time (out of line: they are few).
std::ptrdiff_t scan_integer_by_character(const char* f, std::size_t n, std::int64_t low,
                                         std::int64_t high, std::int64_t& value);
std::ptrdiff_t scan_real_by_character(const char* f, std::size_t n, int digits, float& value);
std::ptrdiff_t scan_real_by_character(const char* f, std::size_t n, int digits, double& value);

// Iw at `column` of `record`, at most `room` characters (the width, or
// what is left of the record), a comma ending the field early.
RECIO_FIELD_INLINE std::ptrdiff_t scan_integer(std::string_view record, std::size_t column,
                                               std::size_t room, std::int64_t low,
                                               std::int64_t high, std::int64_t& value) {
  FieldWindow w;
  if (window_of(record.size(), column, room, w) &&
      read_fixed_integer(record.data(), w, low, high, value))
    return static_cast<std::ptrdiff_t>(room);
  return scan_integer_by_character(record.data() + column, room, low, high, value);
}

// Fw.d the same way.
template <class Real>
RECIO_FIELD_INLINE std::ptrdiff_t scan_real(std::string_view record, std::size_t column,
                                            std::size_t room, int digits, Real& value) {
  FieldWindow w;
  if (window_of(record.size(), column, room, w) && read_fixed_real(record.data(), w, digits, value))
    return static_cast<std::ptrdiff_t>(room);
  return scan_real_by_character(record.data() + column, room, digits, value);
}

}  // namespace recio::detail
