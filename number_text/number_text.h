// Numbers as text, in the forms the companions' tables and reports print
// them: whole numbers as std::to_chars writes them, integer hundredths with
// two places (13207332 is 132073.32, with no floating point on the way), real
// values rounded to hundredths, and fixed decimals.
//
// A writer that takes an `end` writes nothing at or past it; when the text
// does not fit it returns `end`, as std::to_chars does. A writer without one
// is for the tables' rows, which keep room for their longest field: it
// writes the bytes of its text and no others, at most kRoom.
#pragma once

#include <bit>
#include <charconv>
#include <cmath>
#include <concepts>
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>

namespace number_text {

// The longest text of the writers without an end: a sign, 20 digits, or a
// real value in the library's shortest form (24 characters).
inline constexpr std::size_t kRoom = 32;

// The writers for the rows are always inlined: a call per field costs the
// tables a tenth of their time.
//
// Eight digits at a time are formed in the lanes of one word, the first
// digit in its lowest byte.
static_assert(std::endian::native == std::endian::little, "the digits are stored as a word");

inline constexpr std::uint64_t kZeros = 0x3030303030303030ull;  // '0' in every byte

// The eight decimal digits of v (below 10^8), leading zeros kept, as the
// values 0-9 in the bytes of a word: the halves, quarters and digits split
// off in lanes, each by a multiplication that divides exactly in its range
// (x * 5243 >> 19 is x / 100 below 43699, x * 103 >> 10 is x / 10 below 179).
inline constexpr std::uint64_t eight_digit_values(std::uint32_t v) {
  const std::uint64_t halves = (v / 10000) | (static_cast<std::uint64_t>(v % 10000) << 32);
  const std::uint64_t hundreds = ((halves * 5243) >> 19) & 0x0000007F0000007Full;
  const std::uint64_t quarters = hundreds | ((halves - hundreds * 100) << 16);
  const std::uint64_t tens = ((quarters * 103) >> 10) & 0x000F000F000F000Full;
  return tens | ((quarters - tens * 10) << 8);
}

// The same as characters: "00001234" for 1234.
inline constexpr std::uint64_t eight_digits(std::uint32_t v) {
  return eight_digit_values(v) | kZeros;
}

namespace detail {

// The digits of 0 to 99 in pairs.
inline constexpr char kPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

inline void store8(char* p, std::uint64_t bytes) { std::memcpy(p, &bytes, 8); }

// v from 1 to 10^8 - 1 without leading zeros. The eight bytes stored reach
// past the number; the caller writes the rest of its number over them.
[[gnu::always_inline]] inline char* put_leading(char* p, std::uint32_t v) {
  const std::uint64_t d = eight_digit_values(v);
  const int leading = std::countr_zero(d) >> 3;
  store8(p, (d | kZeros) >> (8 * leading));
  return p + 8 - leading;
}

// v below 10^4, from the table of pairs: most numbers of the rows are short,
// and a pair is found in fewer dependent steps than the eight digits.
[[gnu::always_inline]] inline char* put_small(char* p, unsigned v) {
  if (v < 100) {
    if (v >= 10) {
      std::memcpy(p, kPairs + 2 * v, 2);
      return p + 2;
    }
    *p = static_cast<char>('0' + v);
    return p + 1;
  }
  const unsigned high = v / 100;
  if (high < 10) {
    *p++ = static_cast<char>('0' + high);
  } else {
    std::memcpy(p, kPairs + 2 * high, 2);
    p += 2;
  }
  std::memcpy(p, kPairs + 2 * (v % 100), 2);
  return p + 2;
}

// Within 2^53 / 100 the hundredths of a real value are an exact integer;
// beyond, and for inf and nan, the library's shortest form is written.
inline bool in_hundredths(double v) { return std::fabs(v) < 9.0e13; }

// The nearest integer, halves away from zero, as std::llround; |x| below
// 2^53, where x less its integer part is exact.
inline std::int64_t nearest_integer(double x) {
  const auto whole = static_cast<std::int64_t>(x);
  const double rest = x - static_cast<double>(whole);
  return whole + (rest >= 0.5) - (rest <= -0.5);
}

}  // namespace detail

// Exactly two digits of v (below 100): "07".
[[gnu::always_inline]] inline char* put_pair(char* p, unsigned v) {
  std::memcpy(p, detail::kPairs + 2 * v, 2);
  return p + 2;
}

namespace detail {

// v below 10^8.
[[gnu::always_inline]] inline char* put_below_1e8(char* p, std::uint32_t v) {
  if (v < 10000) return put_small(p, v);
  const unsigned low = v % 10000;
  p = put_small(p, v / 10000);
  put_pair(p, low / 100);
  return put_pair(p + 2, low % 100);
}

// The magnitude of v as its unsigned type, and the sign written.
template <std::signed_integral T>
[[gnu::always_inline]] inline std::make_unsigned_t<T> put_sign(char*& p, T v) {
  using U = std::make_unsigned_t<T>;
  U u = static_cast<U>(v);
  if (v < 0) {
    *p++ = '-';
    u = static_cast<U>(U{0} - u);  // also right for the most negative value
  }
  return u;
}

}  // namespace detail

[[gnu::always_inline]] inline char* put_unsigned(char* p, std::uint64_t v) {
  constexpr std::uint64_t k8 = 100000000;
  if (v < k8) return detail::put_below_1e8(p, static_cast<std::uint32_t>(v));
  if (v < k8 * k8) {
    p = detail::put_leading(p, static_cast<std::uint32_t>(v / k8));
  } else {
    p = detail::put_leading(p, static_cast<std::uint32_t>(v / (k8 * k8)));
    detail::store8(p, eight_digits(static_cast<std::uint32_t>(v / k8 % k8)));
    p += 8;
  }
  detail::store8(p, eight_digits(static_cast<std::uint32_t>(v % k8)));
  return p + 8;
}

// Any signed integer type; the narrow ones in their own arithmetic.
template <std::signed_integral T>
[[gnu::always_inline]] inline char* put_signed(char* p, T v) {
  return put_unsigned(p, detail::put_sign(p, v));
}

// Integer hundredths with two places: -250 is -2.50. Of a 32-bit value the
// whole part is below 10^8; a narrower one is written as 32-bit.
template <std::signed_integral T>
[[gnu::always_inline]] inline char* put_hundredths(char* p, T hundredths) {
  if constexpr (sizeof(T) < 4) {
    return put_hundredths(p, static_cast<std::int32_t>(hundredths));
  } else {
    const auto v = detail::put_sign(p, hundredths);
    if constexpr (sizeof(T) == 4)
      p = detail::put_below_1e8(p, static_cast<std::uint32_t>(v / 100));
    else
      p = put_unsigned(p, v / 100);
    *p = '.';
    return put_pair(p + 1, static_cast<unsigned>(v % 100));
  }
}

// A real value rounded to hundredths (halves away from zero, as
// std::llround), two places; beyond 2^53 / 100, and for inf and nan, the
// library's shortest form.
inline char* put_rounded(char* p, double v) {
  if (!detail::in_hundredths(v)) return std::to_chars(p, p + kRoom, v).ptr;
  return put_hundredths(p, detail::nearest_integer(v * 100.0));
}

// The bounded forms.
namespace detail {
template <typename Writer>
char* put_bounded(char* p, char* end, Writer write) {
  char text[kRoom];
  const char* const last = write(text);
  const auto size = static_cast<std::size_t>(last - text);
  if (end < p || static_cast<std::size_t>(end - p) < size) return end;
  std::memcpy(p, text, size);
  return p + size;
}
}  // namespace detail

inline char* put_hundredths(char* p, char* end, std::int64_t hundredths) {
  return detail::put_bounded(p, end,
                             [hundredths](char* t) { return put_hundredths(t, hundredths); });
}

inline char* put_rounded(char* p, char* end, double v) {
  return detail::put_bounded(p, end, [v](char* t) { return put_rounded(t, v); });
}

// v with a fixed number of decimals, as printf's %.*f writes it.
inline char* put_fixed(char* p, char* end, double v, int decimals) {
  const std::to_chars_result r = std::to_chars(p, end, v, std::chars_format::fixed, decimals);
  return r.ec == std::errc{} ? r.ptr : end;
}

inline std::string hundredths_text(std::int64_t hundredths) {
  char text[kRoom];
  return std::string(text, put_hundredths(text, hundredths));
}

// Room for the largest double (309 digits) and the decimals asked for.
inline std::string fixed_text(double v, int decimals) {
  std::string text(320 + static_cast<std::size_t>(decimals < 0 ? 0 : decimals), '\0');
  text.resize(static_cast<std::size_t>(
      put_fixed(text.data(), text.data() + text.size(), v, decimals) - text.data()));
  return text;
}

}  // namespace number_text
