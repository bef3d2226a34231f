// The I and F input editors against an independent reference. An F field
// of the plain forms (sign, digits, a point, an exponent with E, D or a
// sign, blanks anywhere) must read as the correctly rounded value of its
// decimal number, with the implied decimals when it has no point; a value
// beyond the item's range must be refused. An I field of a sign and digits
// must read as its integer, or be refused beyond the item's range; any other
// character makes it invalid (0x1A: the end of the file). Other fields must
// not crash the editors.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "recio/edit_input.h"

namespace {

// The field as "<digits>e<exponent>" for strtof/strtod, or "" when it is not
// of the plain forms. Blanks and tabs are ignored, as the editor does.
std::string reference_text(std::string_view field, int implied, bool& negative) {
  std::string s;
  for (char c : field) {
    if (c != ' ' && c != '\t') s += c;
  }
  std::size_t i = 0;
  negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  std::string digits;
  long long exponent = 0;
  bool point = false;
  int fraction = 0;
  for (; i < s.size(); ++i) {
    if (s[i] >= '0' && s[i] <= '9') {
      digits += s[i];
      if (point) ++fraction;
    } else if (s[i] == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  if (digits.empty()) return "";
  if (i < s.size()) {
    if (s[i] == 'E' || s[i] == 'e' || s[i] == 'D' || s[i] == 'd') ++i;
    bool minus = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) minus = s[i++] == '-';
    if (i == s.size()) return "";
    for (; i < s.size(); ++i) {
      if (s[i] < '0' || s[i] > '9') return "";
      if (exponent < 100000000) exponent = exponent * 10 + (s[i] - '0');
    }
    if (minus) exponent = -exponent;
  }
  exponent -= point ? fraction : implied;
  return digits + "e" + std::to_string(exponent);
}

template <class Real>
void check(std::string_view field, int implied) {
  Real value = 0;
  const recio::FieldResult got = recio::read_real(field, implied, value);
  bool negative = false;
  const std::string text = reference_text(field, implied, negative);
  if (text.empty()) return;  // not a plain form: no crash is all that is asked
  Real want;
  if constexpr (sizeof(Real) == 4) {
    want = std::strtof(text.c_str(), nullptr);
  } else {
    want = std::strtod(text.c_str(), nullptr);
  }
  if (negative) want = -want;
  const bool refused = std::isinf(want);
  if (refused ? got == recio::FieldResult::out_of_range
              : got == recio::FieldResult::ok && value == want) {
    return;
  }
  std::fprintf(stderr, "field \"%.*s\" implied %d (%s): got result %d value %.17g, want %s %.17g\n",
               static_cast<int>(field.size()), field.data(), implied,
               sizeof(Real) == 4 ? "float" : "double", static_cast<int>(got),
               static_cast<double>(value), refused ? "out of range" : "ok",
               static_cast<double>(want));
  std::abort();
}

// Iw into a 16- and a 32-bit item.
void check_integer(std::string_view field) {
  std::string s;
  for (char c : field) {
    if (c != ' ' && c != '\t') s += c;
  }
  std::size_t i = 0;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  bool digits_only = true;
  long double magnitude = 0;
  for (; i < s.size(); ++i) {
    if (s[i] < '0' || s[i] > '9') {
      digits_only = false;
      break;
    }
    magnitude = magnitude * 10 + (s[i] - '0');
  }
  const long double want = negative ? -magnitude : magnitude;
  for (const long long high : {32767LL, 2147483647LL}) {
    std::int64_t value = 0;
    const recio::FieldResult got = recio::read_integer(field, -high, high, value);
    recio::FieldResult expected = recio::FieldResult::ok;
    if (!digits_only) {
      expected = field.find('\x1a') != std::string_view::npos ? recio::FieldResult::end_of_file
                                                              : recio::FieldResult::invalid;
    } else if (want < -high || want > high) {
      expected = recio::FieldResult::out_of_range;
    }
    if (got == expected &&
        (got != recio::FieldResult::ok || value == static_cast<long long>(want))) {
      continue;
    }
    std::fprintf(stderr, "field \"%.*s\" into +-%lld: got result %d value %lld, want %d\n",
                 static_cast<int>(field.size()), field.data(), high, static_cast<int>(got),
                 static_cast<long long>(value), static_cast<int>(expected));
    std::abort();
  }
}

}  // namespace

// Input: one byte for the implied decimals (low 4 bits), then the field.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1 || size > 200) return 0;
  const int implied = data[0] & 0x0F;
  const std::string_view field(reinterpret_cast<const char*>(data + 1), size - 1);
  check<float>(field, implied);
  check<double>(field, implied);
  check_integer(field);
  return 0;
}
