#include "edit_output.h"

#include <charconv>
#include <cmath>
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

void edit_real(char* field, int width, int digits, int scale, double value, int max_digits) {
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
