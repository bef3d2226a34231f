// The last fields of a CSV row from small tables, without a branch on
// their length: the VMT and speed hundredths and the hour with the line
// end. A record's VMT has one to four whole digits in no order a branch
// could learn; a missed guess per row cost the rows more than their
// digits. Values outside the tables' ranges (negative ones, VMT from
// 10000.00 on, hours past 99) take the plain writers of number_text, which
// the tests hold these to.
//
// Each writes whole 8-byte words, up to 8 bytes past its text, which the
// next field or the next row writes over: a row keeps that room.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>

#include "number_text/number_text.h"

namespace vmtfile::csv_fields {

inline constexpr std::size_t kSlack = 8;  // bytes written past a field's text

namespace detail {

// A text of up to 7 bytes as a word, its length in the last byte.
constexpr std::uint64_t word_of(const char* text, unsigned n) {
  std::uint64_t word = std::uint64_t{n} << 56;
  for (unsigned i = 0; i < n; ++i)
    word |= std::uint64_t{static_cast<unsigned char>(text[i])} << 8 * i;
  return word;
}

// "W." for the whole parts 0 to 9999.
inline constexpr unsigned kWholes = 10000;
inline constexpr auto kWholeTexts = [] {
  std::array<std::uint64_t, kWholes> texts{};
  for (unsigned w = 0; w < kWholes; ++w) {
    char text[8] = {};
    unsigned n = 0;
    for (unsigned scale = 1000; scale > 1; scale /= 10)
      if (w >= scale || n > 0) text[n++] = static_cast<char>('0' + w / scale % 10);
    text[n++] = static_cast<char>('0' + w % 10);
    text[n++] = '.';
    texts[w] = word_of(text, n);
  }
  return texts;
}();

// ",H\r\n" for the hours 0 to 99.
inline constexpr auto kHourEnds = [] {
  std::array<std::uint64_t, 100> ends{};
  for (unsigned h = 0; h < ends.size(); ++h) {
    char text[8] = {','};
    unsigned n = 1;
    if (h >= 10) text[n++] = static_cast<char>('0' + h / 10);
    text[n++] = static_cast<char>('0' + h % 10);
    text[n++] = '\r';
    text[n++] = '\n';
    ends[h] = word_of(text, n);
  }
  return ends;
}();

// The rare values, out of line: the rows' loop stays short.
[[gnu::noinline]] inline char* put_plain_hundredths(char* p, std::int32_t hundredths) {
  return number_text::put_hundredths(p, hundredths);
}
[[gnu::noinline]] inline char* put_plain_hour_end(char* p, std::int16_t hour) {
  *p++ = ',';
  p = number_text::put_signed(p, hour);
  *p++ = '\r';
  *p++ = '\n';
  return p;
}

[[gnu::always_inline]] inline char* put_word(char* p, std::uint64_t word) {
  std::memcpy(p, &word, 8);
  return p + (word >> 56);
}

}  // namespace detail

// Integer hundredths with two places, as number_text::put_hundredths.
[[gnu::always_inline]] inline char* put_hundredths(char* p, std::int32_t hundredths) {
  const auto v = static_cast<std::uint32_t>(hundredths);
  if (v >= detail::kWholes * 100) return detail::put_plain_hundredths(p, hundredths);
  const std::uint32_t whole = v / 100;
  p = detail::put_word(p, detail::kWholeTexts[whole]);
  return number_text::put_pair(p, v - whole * 100);
}

// ",HOUR\r\n": the comma before the hour, the hour and the line end.
[[gnu::always_inline]] inline char* put_hour_end(char* p, std::int16_t hour) {
  const auto h = static_cast<std::uint16_t>(hour);
  if (h >= detail::kHourEnds.size()) return detail::put_plain_hour_end(p, hour);
  return detail::put_word(p, detail::kHourEnds[h]);
}

}  // namespace vmtfile::csv_fields
