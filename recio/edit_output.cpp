#include "edit_output.h"

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace recio {
namespace {

void overflow(char* field, int width) { std::memset(field, '*', static_cast<std::size_t>(width)); }

// Right-justifies `text` in the field, or marks the overflow.
void place(char* field, int width, const char* text, int length) {
  if (length > width) return overflow(field, width);
  std::memset(field, ' ', static_cast<std::size_t>(width - length));
  std::memcpy(field + (width - length), text, static_cast<std::size_t>(length));
}

// "." and d zeros, or "0." when d is 0: a zero, and any value too small to
// show a digit; never signed.
void zero(char* field, int width, int digits) {
  if (digits == 0) return place(field, width, "0.", 2);
  const int length = digits + 1;
  if (length > width) return overflow(field, width);
  std::memset(field, ' ', static_cast<std::size_t>(width - length));
  field[width - length] = '.';
  std::memset(field + (width - digits), '0', static_cast<std::size_t>(digits));
}

}  // namespace

void edit_integer(char* field, int width, std::int64_t value) {
  char text[24];
  const auto end = std::to_chars(text, text + sizeof text, value).ptr;
  place(field, width, text, static_cast<int>(end - text));
}

void edit_text(char* field, int width, std::string_view text) {
  const int n = static_cast<int>(text.size());
  if (width >= n) {
    std::memset(field, ' ', static_cast<std::size_t>(width - n));
    std::memcpy(field + (width - n), text.data(), text.size());
  } else {
    std::memcpy(field, text.data(), static_cast<std::size_t>(width));
  }
}

namespace {

// 10^k, exact in a double.
constexpr std::array<double, 23> kPowers = [] {
  std::array<double, 23> t{};
  double power = 1;
  for (double& p : t) {
    p = power;
    power *= 10;
  }
  return t;
}();

// Fw.d of the usual value without taking it apart into 17 digits first:
// the value scaled so that the digits to keep are its integer part, then
// rounded half up. The full editor rounds the 17-digit decimal of the
// value, so the two can differ only when the scaled value lies within
// that decimal's last digit of a half, or so near a power of ten that the
// 17 digits gain a digit: those, and values outside the usual range,
// return false and are left to it.
bool edit_usual_real(char* field, int width, int digits, int scale, double value, int max_digits) {
  const double a = std::fabs(value);
  if (!(a >= 1e-20 && a < 1e20) || digits > 18) return false;
  // 10^e10 <= a < 10^(e10 + 1): the estimate from the binary exponent is
  // e10 or one less.
  const int binary = static_cast<int>((std::bit_cast<std::uint64_t>(a) >> 52) & 0x7FF) - 1023;
  int e10 = (binary * 78913) >> 18;  // floor(binary x log10 2)
  const int up = e10 + 1;
  if (up >= 0 ? a >= kPowers[static_cast<std::size_t>(up)]
              : a * kPowers[static_cast<std::size_t>(-up)] >= 1.0)
    e10 = up;
  int e = e10 + 1 + scale;
  if (e < -digits) {
    if (e + 1 < -digits) {
      zero(field, width, digits);
      return true;
    }
    return false;  // the 17 digits might round up to show a digit
  }
  int shown = digits + e;
  const int keep = shown < max_digits ? shown : max_digits;
  if (keep > 15 || shown > 18) return false;
  const int q = keep - e10 - 1;  // the scaled value is a x 10^q
  if (q > 22 || q < -22) return false;
  const double x =
      q >= 0 ? a * kPowers[static_cast<std::size_t>(q)] : a / kPowers[static_cast<std::size_t>(-q)];
  // x has keep integer digits, and none of the 17 digits rounds it to 10^keep.
  const double top = kPowers[static_cast<std::size_t>(keep)];
  const double bottom = keep == 0 ? 0.1 : kPowers[static_cast<std::size_t>(keep - 1)];
  if (!(x >= bottom * (1 + 1e-14) && x <= top * (1 - 1e-14))) return false;
  const double whole = std::floor(x);
  const double part = x - whole;  // exact
  // The 17th digit's place in units of x, and the error of x itself.
  const double doubt = 1e-16 * kPowers[static_cast<std::size_t>(keep)] + x * 0x1p-51;
  if (std::fabs(part - 0.5) <= doubt) return false;
  std::uint64_t kept = static_cast<std::uint64_t>(whole) + (part > 0.5 ? 1 : 0);
  std::uint64_t printed = kept;  // the digits shown, zeros past those kept
  for (int i = keep; i < shown; ++i) printed *= 10;
  if (kept == static_cast<std::uint64_t>(top)) {  // the carry adds a digit
    ++e;
    ++shown;
  }
  const bool minus = value < 0 && kept != 0;
  const int integer_digits = e > 0 ? e : 0;
  const bool lone_zero = shown == 0 && digits == 0;
  const int length = (minus ? 1 : 0) + (lone_zero ? 1 : 0) + integer_digits + 1 + digits;
  if (length > width) {
    overflow(field, width);
    return true;
  }
  char* out = field + width;
  for (int i = 0; i < digits; ++i) {
    *--out = static_cast<char>('0' + printed % 10);
    printed /= 10;
  }
  *--out = '.';
  for (int i = 0; i < integer_digits; ++i) {
    *--out = static_cast<char>('0' + printed % 10);
    printed /= 10;
  }
  if (lone_zero) *--out = '0';
  if (minus) *--out = '-';
  std::memset(field, ' ', static_cast<std::size_t>(out - field));
  return true;
}

}  // namespace

void edit_real(char* field, int width, int digits, int scale, double value, int max_digits) {
  if (std::isnan(value)) return place(field, width, "NaN", 3);
  if (std::isinf(value)) {
    return value < 0 ? place(field, width, "-Inf", 4) : place(field, width, "Inf", 3);
  }
  if (value == 0.0) return zero(field, width, digits);
  if (edit_usual_real(field, width, digits, scale, value, max_digits)) return;
  detail::edit_real_in_full(field, width, digits, scale, value, max_digits);
}

void detail::edit_real_in_full(char* field, int width, int digits, int scale, double value,
                               int max_digits) {
  if (std::isnan(value)) return place(field, width, "NaN", 3);
  if (std::isinf(value)) {
    return value < 0 ? place(field, width, "-Inf", 4) : place(field, width, "Inf", 3);
  }
  if (value == 0.0) return zero(field, width, digits);

  // The value as 0.D1D2...D17 x 10^e, trailing zeros dropped.
  char sci[32];
  const auto end =
      std::to_chars(sci, sci + sizeof sci, std::fabs(value), std::chars_format::scientific, 16).ptr;
  int digit[18];
  int count = 0;
  const char* p = sci;
  for (; p < end && *p != 'e'; ++p) {
    if (*p != '.') digit[count++] = *p - '0';
  }
  int exponent10 = 0;
  std::from_chars(p + 1 + (p[1] == '+' ? 1 : 0), end, exponent10);
  while (count > 1 && digit[count - 1] == 0) --count;

  int e = exponent10 + 1 + scale;  // e' of the printed value x 10^k
  if (e < -digits) return zero(field, width, digits);

  // Round to min(s, M) significant digits; the carry may add a digit.
  int shown = digits + e;
  int keep = shown < max_digits ? shown : max_digits;
  int kept[40] = {};
  for (int i = 0; i < keep && i < count; ++i) kept[i] = digit[i];
  const int next = keep < count ? digit[keep] : 0;
  int kept_count = keep;
  if (next >= 5) {
    int i = keep - 1;
    while (i >= 0 && kept[i] == 9) kept[i--] = 0;
    if (i >= 0) {
      ++kept[i];
    } else {
      for (int j = keep; j > 0; --j) kept[j] = kept[j - 1];
      kept[0] = 1;
      ++kept_count;
      ++e;
      ++shown;
    }
  }

  bool nonzero = false;
  for (int i = 0; i < kept_count; ++i) nonzero = nonzero || kept[i] != 0;
  const bool minus = value < 0 && nonzero;
  const int integer_digits = e > 0 ? e : 0;
  const bool lone_zero = shown == 0 && digits == 0;  // nothing rounds up: "0."
  const int length = (minus ? 1 : 0) + (lone_zero ? 1 : 0) + integer_digits + 1 + digits;
  if (length > width) return overflow(field, width);

  char* out = field;
  std::memset(out, ' ', static_cast<std::size_t>(width - length));
  out += width - length;
  if (minus) *out++ = '-';
  if (lone_zero) *out++ = '0';
  int next_digit = 0;  // index into the printed digit sequence
  auto emit = [&] {
    *out++ = static_cast<char>('0' + (next_digit < kept_count ? kept[next_digit] : 0));
    ++next_digit;
  };
  for (int i = 0; i < integer_digits; ++i) emit();
  *out++ = '.';
  const int leading_zeros = e < 0 ? -e : 0;
  for (int i = 0; i < leading_zeros; ++i) *out++ = '0';
  for (int i = leading_zeros; i < digits; ++i) emit();
}

}  // namespace recio
