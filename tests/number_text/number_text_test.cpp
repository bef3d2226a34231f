// The number writers against the library's own conversions: integers as
// std::to_chars writes them, hundredths as its whole part and two digits,
// real values as std::llround's hundredths (beyond 2^53 / 100, and for inf
// and nan, std::to_chars' shortest form), fixed decimals as printf's %.*f;
// for a table of values at the edges and a seeded sweep of random ones.
#include "number_text/number_text.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

// The reference text for integers and for real values in shortest form. The 64 bytes are ample for
// both, so the error code is not looked at.
template <typename T>
std::string library_text(T v) {
  char b[64];
  return std::string(b, std::to_chars(b, b + sizeof b, v).ptr);
}

// Reference for hundredths, built digit by digit. The sign is set from h rather than from the
// whole part, so -5 becomes "-0.05" and keeps its minus.
std::string library_hundredths(std::int64_t h) {
  std::uint64_t v = static_cast<std::uint64_t>(h);
  std::string s = h < 0 ? "-" : "";
  // Negating the unsigned copy is defined for the lowest 64-bit value too, whose magnitude 2^63
  // does not fit the signed type.
  if (h < 0) v = 0 - v;
  s += library_text(v / 100) + '.';
  s += static_cast<char>('0' + v / 10 % 10);
  s += static_cast<char>('0' + v % 10);
  return s;
}

std::string library_rounded(double v) {
  // Written as a negated "less than" so that nan, for which every comparison is false, takes this
  // branch along with inf and large values. Below 9.0e13 the product stays under 9.0e15, within
  // the whole numbers a double holds exactly.
  if (!(std::fabs(v) < 9.0e13)) return library_text(v);
  // std::llround takes halves away from zero: 0.125 gives 12.5, then 13, and so "0.13".
  return library_hundredths(std::llround(v * 100.0));
}

std::string printf_fixed(double v, int decimals) {
  // Large enough for the longest case used here: the lowest double has 309 digits before the
  // point, plus sign, point and six decimals.
  char b[400];
  std::snprintf(b, sizeof b, "%.*f", decimals, v);
  return b;
}

// What a writer without an end made; the bytes after its text must be the
// ones that were there.
template <typename Write>
std::string written(Write write) {
  // The eight bytes beyond kRoom are a margin in which an overrun shows. They are filled with '#',
  // which occurs in no number, so any change to them is seen.
  char b[number_text::kRoom + 8];
  std::memset(b, '#', sizeof b);
  const char* const last = write(b);
  EXPECT_LE(last - b, static_cast<std::ptrdiff_t>(number_text::kRoom));
  for (const char* c = last; c != b + sizeof b; ++c) EXPECT_EQ(*c, '#') << "past the text";
  return std::string(static_cast<const char*>(b), last);
}

// A bounded writer given room for `room` bytes: `want` when it wrote that,
// else "end" when it returned the end; nothing past the room is touched.
template <typename Write>
std::string bounded(std::size_t room, const std::string& want, Write write) {
  // The room is smaller than the buffer, so a write past the given end lands in bytes that can
  // still be checked.
  char b[number_text::kRoom + 8];
  std::memset(b, '#', sizeof b);
  char* const end = b + room;
  const char* const last = write(b, end);
  for (const char* c = end; c != b + sizeof b; ++c) EXPECT_EQ(*c, '#') << "past the end";
  const std::string text(static_cast<const char*>(b), last);
  // A text that fits exactly also ends at the end, so the pointer alone cannot tell success from
  // lack of room. Comparing with the wanted text settles it, and whatever a failed writer left in
  // the room is ignored.
  return last == end && text != want ? "end" : text;
}

// The length of a number changes at the powers of ten, so each power is taken with both
// neighbours, such as 99, 100 and 101.
std::vector<std::uint64_t> unsigned_edges() {
  std::vector<std::uint64_t> v = {0,
                                  1,
                                  9,
                                  std::numeric_limits<std::uint32_t>::max(),
                                  std::uint64_t{1} << 63,
                                  std::numeric_limits<std::uint64_t>::max()};
  for (std::uint64_t p = 10;; p *= 10) {
    v.insert(v.end(), {p - 1, p, p + 1});
    // Tested before the multiplication, because 10^19 is the last power that fits and the next
    // step would wrap around.
    if (p > std::numeric_limits<std::uint64_t>::max() / 10) break;
  }
  return v;
}

// The lowest value is listed by itself since it has no positive counterpart. The rest come from
// the unsigned edges that fit, each with both signs.
std::vector<std::int64_t> signed_edges() {
  std::vector<std::int64_t> v = {std::numeric_limits<std::int64_t>::min(),
                                 std::numeric_limits<std::int64_t>::max(),
                                 std::numeric_limits<std::int32_t>::min(),
                                 std::numeric_limits<std::int32_t>::max(),
                                 -32768,
                                 32767};
  for (const std::uint64_t u : unsigned_edges())
    if (u <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
      v.push_back(static_cast<std::int64_t>(u));
      v.push_back(-static_cast<std::int64_t>(u));
    }
  return v;
}

// Random values of every length: a random word cut to a random number of bits.
std::uint64_t any_length(std::mt19937_64& random) { return random() >> (random() % 64); }

TEST(NumberText, IntegersAsTheLibraryWritesThem) {
  for (const std::uint64_t u : unsigned_edges())
    EXPECT_EQ(written([u](char* p) { return number_text::put_unsigned(p, u); }), library_text(u));
  for (const std::int64_t s : signed_edges())
    EXPECT_EQ(written([s](char* p) { return number_text::put_signed(p, s); }), library_text(s));
  std::mt19937_64 random(11);
  for (int i = 0; i < 200000; ++i) {
    const std::uint64_t u = any_length(random);
    // The multiplication is unsigned, so -1 wraps modulo 2^64 and the cast then gives the negated
    // value without signed overflow.
    const auto s = static_cast<std::int64_t>(any_length(random) * (i % 2 ? 1 : -1));
    ASSERT_EQ(written([u](char* p) { return number_text::put_unsigned(p, u); }), library_text(u));
    ASSERT_EQ(written([s](char* p) { return number_text::put_signed(p, s); }), library_text(s));
  }
}

// The writer fills all eight places, so 1 must come out as "00000001". Its range ends at 99999999,
// and every value made here stays within that.
TEST(NumberText, EightDigitsAsPrinted) {
  std::vector<std::uint32_t> values = {0, 1, 99999999};
  std::mt19937_64 random(3);
  for (int i = 0; i < 100000; ++i)
    values.push_back(static_cast<std::uint32_t>(random() % 100000000));
  // At p = 100000000 the remainder gives 0 and p - 1 gives 99999999, so the last round stays in
  // range too. The following p, 10^9, still fits 32 bits and ends the loop.
  for (std::uint32_t p = 10; p <= 100000000; p *= 10)
    values.insert(values.end(), {p - 1, p % 100000000});
  for (const std::uint32_t v : values) {
    char want[16];
    std::snprintf(want, sizeof want, "%08u", v);
    const std::uint64_t word = number_text::eight_digits(v);
    char got[8];
    // The word is compared as it lies in memory: its first byte must be the first character of the
    // text.
    std::memcpy(got, &word, 8);
    ASSERT_EQ(std::string(got, 8), std::string(want, 8)) << v;
    // A digit's character and its value differ by the bits of '0', as in 0x37 ^ 0x30 = 7, so the
    // word of values must equal the text word with kZeros taken out.
    ASSERT_EQ(word ^ number_text::kZeros, number_text::eight_digit_values(v)) << v;
  }
}

TEST(NumberText, HundredthsAsTheWholePartAndTwoDigits) {
  std::vector<std::int64_t> values = signed_edges();
  // Around 100 the whole part turns from 0 to 1: 99 is "0.99", 100 is "1.00" and 101 is "1.01".
  // The negative ones check that the sign survives a zero whole part.
  values.insert(values.end(), {99, -99, 100, -100, 101, -101, 250, -250, 13207332});
  std::mt19937_64 random(5);
  for (int i = 0; i < 200000; ++i)
    values.push_back(static_cast<std::int64_t>(any_length(random) * (i % 2 ? 1 : -1)));
  for (const std::int64_t h : values) {
    const std::string want = library_hundredths(h);
    ASSERT_EQ(written([h](char* p) { return number_text::put_hundredths(p, h); }), want) << h;
    // The form that returns a string must agree with the one that writes into a buffer.
    ASSERT_EQ(number_text::hundredths_text(h), want) << h;
  }
}

// The 32-bit and 16-bit forms, which the VMT file's fields take: every
// 16-bit value, the 32-bit edges and a sweep.
TEST(NumberText, NarrowIntegersAndHundredths) {
  // The counter is an int because a 16-bit one could never pass 32767 to end the loop.
  for (int v = -32768; v <= 32767; ++v) {
    const auto h = static_cast<std::int16_t>(v);
    ASSERT_EQ(written([h](char* p) { return number_text::put_hundredths(p, h); }),
              library_hundredths(h));
    ASSERT_EQ(written([h](char* p) { return number_text::put_signed(p, h); }), library_text(v));
  }
  std::vector<std::int32_t> values = {std::numeric_limits<std::int32_t>::min(),
                                      std::numeric_limits<std::int32_t>::max(), 0, -1, 1};
  // Counted in 64 bits, as the step after 10^9 no longer fits 32; q is converted only while it
  // does.
  for (std::int64_t p = 10; p <= 1000000000; p *= 10) {
    const auto q = static_cast<std::int32_t>(p);
    values.insert(values.end(), {q - 1, q, -q, 1 - q});
  }
  // The shift is 33 to 63 bits, which leaves 1 to 31, so the value fits 32 bits with either sign.
  // The lowest value cannot arise this way and is among the edges above.
  std::mt19937_64 random(17);
  for (int i = 0; i < 200000; ++i)
    values.push_back(static_cast<std::int32_t>(
        static_cast<std::int64_t>(random() >> (33 + random() % 31)) * (i % 2 ? 1 : -1)));
  for (const std::int32_t h : values) {
    ASSERT_EQ(written([h](char* p) { return number_text::put_hundredths(p, h); }),
              library_hundredths(h))
        << h;
    ASSERT_EQ(written([h](char* p) { return number_text::put_signed(p, h); }), library_text(h))
        << h;
  }
}

// With too little room the bounded writers return the end and write nothing
// past it; with just enough, the whole text.
TEST(NumberText, BoundedWritersHonourTheirEnd) {
  // Each value is tried with every room from none up to kRoom, so the exact fit and one byte too
  // few both occur whatever the length of the text.
  std::vector<std::int64_t> values = signed_edges();
  for (const std::int64_t h : values) {
    const std::string want = library_hundredths(h);
    // Dividing by 1000 leaves a third decimal to round. The largest values come to about 9.2e15,
    // above 9.0e13, so the shortest form is tried against its end as well.
    const double real = static_cast<double>(h) / 1000.0;
    const std::string want_real = library_rounded(real);
    for (std::size_t room = 0; room <= number_text::kRoom; ++room) {
      const std::string got = bounded(
          room, want, [h](char* p, char* end) { return number_text::put_hundredths(p, end, h); });
      EXPECT_EQ(got, room >= want.size() ? want : "end") << h << " in " << room;
      const std::string got_real = bounded(room, want_real, [real](char* p, char* end) {
        return number_text::put_rounded(p, end, real);
      });
      EXPECT_EQ(got_real, room >= want_real.size() ? want_real : "end") << real << " in " << room;
      const std::string fixed = printf_fixed(real, 3);
      const std::string got_fixed = bounded(room, fixed, [real](char* p, char* end) {
        return number_text::put_fixed(p, end, real, 3);
      });
      EXPECT_EQ(got_fixed, room >= fixed.size() ? fixed : "end") << real << " in " << room;
    }
  }
}

// Holds both zeros, values close to half a hundredth, the two sides of 9.0e13 where put_rounded
// changes form, the extremes of double, and inf and nan. 0.125 is an exact half, while 0.005 and
// 2.675 are only near one in binary.
const double kRealEdges[] = {0.0,
                             -0.0,
                             0.005,
                             -0.005,
                             0.015,
                             0.125,
                             -2.675,
                             0.49999999999999994 / 100,
                             0.004999999999999999,
                             1e-300,
                             16000.0f,
                             0.1f,
                             -1234.565,
                             123456789.125,
                             45035996273704.96,
                             8.999999999999e13,
                             -8.999999999999e13,
                             9.0e13,
                             1e20,
                             -3.4e38f,
                             std::numeric_limits<double>::max(),
                             std::numeric_limits<double>::lowest(),
                             std::numeric_limits<double>::denorm_min(),
                             std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity(),
                             std::numeric_limits<double>::quiet_NaN(),
                             -std::numeric_limits<double>::quiet_NaN()};

TEST(NumberText, RealValuesRoundedToHundredths) {
  for (const double v : kRealEdges)
    EXPECT_EQ(written([v](char* p) { return number_text::put_rounded(p, v); }), library_rounded(v))
        << v;
  // Random bit patterns of every magnitude, and halves of hundredths.
  std::mt19937_64 random(7);
  for (int i = 0; i < 200000; ++i) {
    // Any 64 bits form some double, so this also reaches subnormal numbers, inf and nan.
    const double any = std::bit_cast<double>(random());
    // The shift leaves 53 bits, which a double holds exactly, and scaling by a power of two adds
    // no rounding. The values run from below 2^53 down to small fractions.
    const double scaled = std::ldexp(static_cast<double>(random() >> 11), -(i % 64));
    // A random count of hundredths between -10^9 and 10^9 plus one half, so amounts up to about
    // ten million lie as near to a rounding tie as a double allows; a draw of 10^9 gives 0.005.
    const double half = (static_cast<double>(random() % 2000000001) - 1e9 + 0.5) / 100.0;
    for (const double v : {any, scaled, -scaled, half})
      ASSERT_EQ(written([v](char* p) { return number_text::put_rounded(p, v); }),
                library_rounded(v))
          << v;
  }
}

// Here the exact binary value decides, unlike in put_rounded, which multiplies by 100 first. At
// two decimals 2.675 lies just below the tie and gives 2.67, while its product rounds to 267.5 and
// would give 2.68.
TEST(NumberText, FixedDecimalsAsPrintf) {
  // Halves that binary holds exactly, next to values that only look like halves or never end. With
  // ties going to the even digit, 0.5 and 2.5 print as 0 and 2 without decimals, and 1.5 as 2.
  const double ties[] = {0.5, 1.5, 2.5, -2.5, 0.125, 0.375, -0.625, 2.675, 1.0 / 3.0, 2.0 / 3.0};
  for (int decimals = 0; decimals <= 6; ++decimals) {
    for (const double v : kRealEdges)
      EXPECT_EQ(number_text::fixed_text(v, decimals), printf_fixed(v, decimals)) << v;
    for (const double v : ties)
      EXPECT_EQ(number_text::fixed_text(v, decimals), printf_fixed(v, decimals)) << v;
  }
  std::mt19937_64 random(13);
  for (int i = 0; i < 100000; ++i) {
    // Dividing by up to 2^79 takes the values well below the sixth decimal, where the text is all
    // zeros or hangs on the last digit.
    const double scaled = std::ldexp(static_cast<double>(random() >> 11), -(i % 80));
    const double any = std::bit_cast<double>(random());
    const int decimals = static_cast<int>(random() % 7);
    for (const double v : {scaled, -scaled, any})
      ASSERT_EQ(number_text::fixed_text(v, decimals), printf_fixed(v, decimals)) << v;
  }
}

}  // namespace
