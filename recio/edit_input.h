// Input editors: each takes the characters of one field. These are the
// plain full editors, written for clarity and independent of the fast scan
// of the usual fields (field_scan.h), which is tested against them; a read
// gives them every field the scan does not take.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace recio {

enum class FieldResult : std::uint8_t { ok, end_of_file, invalid, out_of_range };

// Iw: optional sign and digits; blanks and tabs ignored; empty is 0; the
// 0x1A mark means end of file.
FieldResult read_integer(std::string_view field, std::int64_t low, std::int64_t high,
                         std::int64_t& value);

// Fw.d: sign, digits, optional point, optional exponent (E, D, e, d, or a
// sign right after the digits). Without a point the last d digits are
// decimals. The decimal value is rounded once to the item's precision.
FieldResult read_real(std::string_view field, int digits, float& value);
FieldResult read_real(std::string_view field, int digits, double& value);

// Aw into a text item: the last n characters when w >= n, else the w
// characters left-justified with blanks after. `field` may be shorter than
// w (cut by the end of the record): it is completed with blanks.
void read_text(std::string_view field, int width, std::span<char> item);

}  // namespace recio
