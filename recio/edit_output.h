// Output editors: each fills exactly `width` characters at `field`.
#pragma once

#include <cstdint>
#include <string_view>

namespace recio {

// Iw: digits right-justified, "-" when negative, overflow mark when too wide.
void edit_integer(char* field, int width, std::int64_t value);

// Fw.d with scale factor k. `max_digits` is 7 for a single-precision item
// and 16 for a double-precision one: digits past it print as 0.
void edit_real(char* field, int width, int digits, int scale, double value, int max_digits);

namespace detail {
// Fw.d the long way, through the value's 17-digit decimal: edit_real's
// answer for every value; it takes a shorter way for the usual ones.
void edit_real_in_full(char* field, int width, int digits, int scale, double value, int max_digits);
}  // namespace detail

// Aw from a text of length n.
void edit_text(char* field, int width, std::string_view text);

}  // namespace recio
