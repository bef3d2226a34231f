/*
 * Turns the characters of one input field into an integer, a real or text. A real goes through two
 * stages: split_real() checks the syntax and gathers a Decimal, then to_real() rebuilds it as
 * compact text for std::from_chars, so blanks inside the field and the implied point are settled
 * before any rounding. The numeric readers assign the caller's value on success and leave it
 * untouched on any other result. Text has no failing case.
 */
#include "edit_input.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace recio {
namespace {

constexpr char kEndOfText = 0x1A;

bool ignored(char c) { return c == ' ' || c == '\t'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// A real field taken apart: significant digits, the power of ten that
// scales them, and the sign.
struct Decimal {
  static constexpr int kMaxDigits = 120;  // past this a sticky digit keeps the rounding
  char digits[kMaxDigits + 2];
  int count = 0;
  long long exponent = 0;  // value = digits x 10^exponent
  bool negative = false;
  bool sticky = false;  // nonzero digits dropped past kMaxDigits
};

// A field that is not a number, unless it holds the end-of-text mark: a
// field that holds the mark anywhere is the end of the file.
FieldResult not_a_number(std::string_view field) {
  return field.find(kEndOfText) != std::string_view::npos ? FieldResult::end_of_file
                                                          : FieldResult::invalid;
}

FieldResult split_real(std::string_view field, int implied, Decimal& out) {
  std::size_t i = 0;
  auto skip = [&] {
    while (i < field.size() && ignored(field[i])) ++i;
  };
  skip();
  if (i < field.size() && (field[i] == '+' || field[i] == '-')) {
    out.negative = field[i] == '-';
    ++i;
  }
  bool point = false;
  long long fraction_digits = 0;
  long long dropped_integer_digits = 0;
  while (true) {
    skip();
    if (i >= field.size()) break;
    const char c = field[i];
    if (is_digit(c)) {
      // Zeros after the point count here even though they are not stored: "0.05" keeps the digit 5
      // with two fraction digits, giving 5 x 10^-2.
      if (point) ++fraction_digits;
      if (out.count == 0 && c == '0') {
        // leading zeros carry no significance
      } else if (out.count < Decimal::kMaxDigits) {
        out.digits[out.count++] = c;
      } else {
        if (c != '0') out.sticky = true;
        // A dropped integer digit still multiplies the value by ten, so it raises the final
        // exponent. A dropped fraction digit takes back the count made above.
        if (!point)
          ++dropped_integer_digits;
        else
          --fraction_digits;  // a dropped fraction digit does not scale
      }
      ++i;
    } else if (c == '.') {
      if (point) return not_a_number(field);
      point = true;
      ++i;
    } else {
      break;
    }
  }
  long long exponent = 0;
  if (i < field.size()) {
    char c = field[i];
    if (c == 'E' || c == 'e' || c == 'D' || c == 'd') {
      ++i;
      skip();
      if (i >= field.size()) return not_a_number(field);
      c = field[i];
    } else if (c != '+' && c != '-') {
      // A sign directly after the digits starts the exponent without a letter: "12-3" is 12 x
      // 10^-3.
      return not_a_number(field);
    }
    bool negative = false;
    if (c == '+' || c == '-') {
      negative = c == '-';
      ++i;
    }
    int exponent_digits = 0;
    while (true) {
      skip();
      if (i >= field.size()) break;
      if (!is_digit(field[i])) return not_a_number(field);
      // Growth stops at seven digits, which prevents overflow and is already far beyond what a
      // Real holds. Later characters are still checked as digits.
      if (exponent < 1000000) exponent = exponent * 10 + (field[i] - '0');
      ++exponent_digits;
      ++i;
    }
    if (exponent_digits == 0) return not_a_number(field);
    if (negative) exponent = -exponent;
  }
  // The implied decimals apply even when an exponent is given: with d = 2, "1234E1" has exponent 1
  // - 2 = -1 and reads as 123.4.
  if (!point) fraction_digits = implied;
  out.exponent = exponent - fraction_digits + dropped_integer_digits;
  return FieldResult::ok;
}

template <class Real>
FieldResult to_real(const Decimal& d, Real& value) {
  // No significant digit was stored: a blank field, a lone sign or all zeros. The sign survives,
  // so "-0" gives negative zero.
  if (d.count == 0) {
    value = d.negative ? -Real(0) : Real(0);
    return FieldResult::ok;
  }
  // Far outside any finite value: decide without converting.
  const long long magnitude = d.count + d.exponent;  // value < 10^magnitude
  const int max10 = std::numeric_limits<Real>::max_exponent10 + 1;
  // For float the bound is 40: "1E40" has magnitude 1 + 40 = 41 and is rejected here. These two
  // cutoffs also keep the exponent short enough for the text buffer.
  if (magnitude > max10 + 1) return FieldResult::out_of_range;
  if (magnitude < std::numeric_limits<Real>::min_exponent10 - 60) {
    value = d.negative ? -Real(0) : Real(0);
    return FieldResult::ok;
  }
  char text[Decimal::kMaxDigits + 32];
  int n = 0;
  std::memcpy(text, d.digits, static_cast<std::size_t>(d.count));
  n = d.count;
  long long exponent = d.exponent;
  if (d.sticky) {
    // One extra digit stands for the nonzero tail, with the exponent lowered to match. Without it,
    // a value just above the midpoint of two neighbours could be rounded as an exact tie.
    text[n++] = '1';
    --exponent;
  }
  text[n++] = 'e';
  n += static_cast<int>(std::to_chars(text + n, text + sizeof text, exponent).ptr - (text + n));
  Real result{};
  const auto r = std::from_chars(text, text + n, result);
  // from_chars reports overflow and underflow with the same code and leaves result alone, so the
  // magnitude has to tell them apart.
  if (r.ec == std::errc::result_out_of_range) {
    if (magnitude > 0) return FieldResult::out_of_range;
    result = 0;  // underflow: the nearest value is zero
  } else if (r.ec != std::errc()) {
    return FieldResult::invalid;
  }
  if (std::isinf(result)) return FieldResult::out_of_range;
  value = d.negative ? -result : result;
  return FieldResult::ok;
}

template <class Real>
FieldResult read_real_as(std::string_view field, int digits, Real& value) {
  Decimal d;
  const FieldResult split = split_real(field, digits, d);
  if (split != FieldResult::ok) return split;
  return to_real(d, value);
}

}  // namespace

FieldResult read_integer(std::string_view field, std::int64_t low, std::int64_t high,
                         std::int64_t& value) {
  std::size_t i = 0;
  while (i < field.size() && ignored(field[i])) ++i;
  bool negative = false;
  if (i < field.size() && (field[i] == '+' || field[i] == '-')) {
    negative = field[i] == '-';
    ++i;
  }
  std::int64_t v = 0;
  bool too_big = false;
  for (; i < field.size(); ++i) {
    const char c = field[i];
    if (ignored(c)) continue;
    if (!is_digit(c)) return not_a_number(field);
    // The test comes before the multiplication, so v stays near 10^12 at most and cannot overflow.
    // The scan goes on after that, because a later bad character or end-of-text mark takes
    // precedence over the range error.
    if (v > 100000000000LL) {
      too_big = true;
    } else {
      v = v * 10 + (c - '0');
    }
  }
  if (negative) v = -v;
  if (too_big || v < low || v > high) return FieldResult::out_of_range;
  value = v;
  return FieldResult::ok;
}

FieldResult read_real(std::string_view field, int digits, float& value) {
  return read_real_as(field, digits, value);
}

FieldResult read_real(std::string_view field, int digits, double& value) {
  return read_real_as(field, digits, value);
}

void read_text(std::string_view field, int width, std::span<char> item) {
  const std::size_t n = item.size();
  const std::size_t w = static_cast<std::size_t>(width);
  // The field's character at column j of w, blanks past its end.
  auto at = [&](std::size_t j) { return j < field.size() ? field[j] : ' '; };
  if (w >= n) {
    // With w = 5, n = 3 and a field cut to "ABCD", columns 2 to 4 are taken and the item becomes
    // "CD ".
    for (std::size_t j = 0; j < n; ++j) item[j] = at(w - n + j);
  } else {
    for (std::size_t j = 0; j < w; ++j) item[j] = at(j);
    for (std::size_t j = w; j < n; ++j) item[j] = ' ';
  }
}

}  // namespace recio
