#include "recio/edit_output.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "memory_channel.h"
#include "recio/transfer.h"

namespace recio {
namespace {

std::string f_edit(double x, int w, int d, int k = 0, int max_digits = 7) {
  std::string field(static_cast<std::size_t>(w), '?');
  edit_real(field.data(), w, d, k, x, max_digits);
  return field;
}

struct FCase {
  double value;
  int width, digits, scale, max_digits;
  const char* expected;
};

// The short way of the F edit against the full one, on values of every
// magnitude the listings and reports print and on those that sit on or
// next to a rounding boundary: halves at each decimal place, nines that
// carry into a new digit, the neighbours of each.
TEST(FEdit, ShortWayAgreesWithTheFullEditor) {
  std::mt19937_64 random(1221);
  auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  std::uniform_real_distribution<double> unit(1.0, 10.0);
  char fast[24], full[24];
  long compared = 0;
  auto compare = [&](double v, int w, int d, int k, int m) {
    edit_real(fast, w, d, k, v, m);
    detail::edit_real_in_full(full, w, d, k, v, m);
    ++compared;
    return std::memcmp(fast, full, static_cast<std::size_t>(w)) == 0;
  };
  for (int round = 0; round < 1000000; ++round) {
    const int w = 1 + pick(20), d = pick(w < 12 ? w : 12), k = pick(4) == 0 ? pick(9) - 4 : 0;
    const int m = pick(2) == 0 ? 7 : 16;
    double v = 0;
    switch (pick(4)) {
      case 0:  // any magnitude
        v = unit(random) * std::pow(10.0, pick(41) - 20);
        break;
      case 1:  // a single-precision item
        v = static_cast<float>(unit(random) * std::pow(10.0, pick(17) - 8));
        break;
      case 2: {  // a half at some decimal place, or nines, and the neighbours
        const double place = std::pow(10.0, pick(13) - 6);
        v = (static_cast<double>(random() % 100000) + (pick(2) == 0 ? 0.5 : 0.9999999)) * place;
        for (int step = pick(5) - 2; step < 0; ++step) v = std::nextafter(v, 0.0);
        for (int step = pick(5) - 2; step > 0; --step) v = std::nextafter(v, 1e300);
        break;
      }
      default:  // VMT sums and the like: whole or tenths
        v = static_cast<double>(random() % 100000000) / (pick(2) == 0 ? 1 : 10);
        break;
    }
    if (pick(3) == 0) v = -v;
    ASSERT_TRUE(compare(v, w, d, k, m))
        << "value " << std::hexfloat << v << std::defaultfloat << " F" << w << "." << d << " " << k
        << "P digits " << m << ": \"" << std::string(fast, static_cast<std::size_t>(w))
        << "\" against \"" << std::string(full, static_cast<std::size_t>(w)) << "\"";
  }
  EXPECT_EQ(compared, 1000000);
}

TEST(FEdit, PrintsTheDocumentedFigures) {
  const FCase cases[] = {
      {0.5f, 10, 3, 0, 7, "      .500"},
      {0.0f, 6, 3, 0, 7, "  .000"},
      {-0.0f, 6, 3, 0, 7, "  .000"},
      {0.3f, 5, 0, 0, 7, "   0."},
      {0.7f, 5, 0, 0, 7, "   1."},
      {0.0f, 5, 0, 0, 7, "   0."},
      {-0.04f, 5, 1, 0, 7, "   .0"},
      {-0.06f, 5, 1, 0, 7, "  -.1"},
      {-0.04f, 6, 2, 0, 7, "  -.04"},
      {2.5f, 4, 0, 0, 7, "  3."},
      {-2.5f, 4, 0, 0, 7, " -3."},
      {12.5f, 4, 2, 0, 7, "****"},
      {0.1234567891f, 12, 10, 0, 7, " .1234568000"},
      {1234.5f, 10, 1, -3, 7, "       1.2"},
      {35.25f, 7, 1, 0, 7, "   35.3"},
      {9.96f, 5, 1, 0, 7, " 10.0"},
      {1.0f, 10, 3, 0, 7, "     1.000"},
      {0.95f, 10, 3, 0, 7, "      .950"},
      {1.234567f, 10, 3, 0, 7, "     1.235"},
      {500.0f, 10, 2, 0, 7, "    500.00"},
      {123456789.0f, 12, 1, 0, 7, " 123456800.0"},  // digits past the 7th print as 0
      {123456789.0, 12, 1, 0, 16, " 123456789.0"},  // a double keeps them
      {0.0004f, 6, 3, 0, 7, "  .000"},              // no digit can show
      {-0.0004f, 6, 3, 0, 7, "  .000"},
      {0.0005f, 6, 3, 0, 7, "  .001"},  // rounds up into the last place
      {999.96f, 6, 1, 0, 7, "1000.0"},
      {999.96f, 5, 1, 0, 7, "*****"},
      {1234.56, 10, 1, -3, 16, "       1.2"},
      {-1234.56, 10, 1, -3, 16, "      -1.2"},
      {27.4347f, 7, 1, 0, 7, "   27.4"},
      {0.5f, 4, 2, 2, 7, "****"},  // 50.00 does not fit
      {0.5f, 6, 2, 2, 7, " 50.00"},
      {1e38f, 4, 1, 0, 7, "****"},
  };
  for (const FCase& c : cases) {
    EXPECT_EQ(f_edit(c.value, c.width, c.digits, c.scale, c.max_digits), c.expected)
        << c.value << " in F" << c.width << "." << c.digits << " scale " << c.scale;
  }
}

TEST(FEdit, NonFiniteValuesAreNamed) {
  EXPECT_EQ(f_edit(std::numeric_limits<double>::quiet_NaN(), 6, 2), "   NaN");
  EXPECT_EQ(f_edit(std::numeric_limits<double>::infinity(), 6, 2), "   Inf");
  EXPECT_EQ(f_edit(-std::numeric_limits<double>::infinity(), 6, 2), "  -Inf");
  EXPECT_EQ(f_edit(-std::numeric_limits<double>::infinity(), 3, 2), "***");
}

TEST(IEdit, RightJustifiesAndMarksOverflow) {
  struct {
    long long value;
    int width;
    const char* expected;
  } cases[] = {{12, 5, "   12"}, {-12, 5, "  -12"}, {123456, 5, "*****"}, {-1, 1, "*"},
               {0, 1, "0"},      {7, 1, "7"},       {-32767, 6, "-32767"}};
  for (const auto& c : cases) {
    std::string field(static_cast<std::size_t>(c.width), '?');
    edit_integer(field.data(), c.width, c.value);
    EXPECT_EQ(field, c.expected) << c.value;
  }
}

TEST(AEdit, WidthAgainstTextLength) {
  std::string field(10, '?');
  edit_text(field.data(), 10, "ALPHA   ");
  EXPECT_EQ(field, "  ALPHA   ");
  std::string narrow(3, '?');
  edit_text(narrow.data(), 3, "ALPHA   ");
  EXPECT_EQ(narrow, "ALP");
}

using test_support::MemoryChannel;

TEST(Write, RecordsUnderLayouts) {
  struct Case {
    const char* layout;
    std::vector<std::string> expected;
  };
  MemoryChannel out;
  const RecordLayout dashes("1X,45('-')");
  write(out, dashes);
  EXPECT_EQ(out.output.back(), " " + std::string(45, '-'));

  const RecordLayout row("1X,A8,3F10.3");
  write(out, row, std::string_view("ALPHA   "), 1.0f, 0.95f, 1.234567f);
  EXPECT_EQ(out.output.back(), " ALPHA        1.000      .950     1.235");

  const RecordLayout quotes("' It''s',I3");
  write(out, quotes, 5);
  EXPECT_EQ(out.output.back(), " It's  5");

  // Twelve values a record, then reversion: 24 values make two records.
  out.output.clear();
  const RecordLayout hours("1X,12F6.3");
  Writer w(out, hours);
  for (int h = 1; h <= 24; ++h) w(static_cast<float>(h));
  w.finish();
  ASSERT_EQ(out.output.size(), 2u);
  EXPECT_EQ(out.output[0].substr(0, 13), "  1.000 2.000");
  EXPECT_EQ(out.output[1].substr(0, 13), " 13.00014.000");
}

TEST(Write, TraversalStopsAtAFieldWithNoItem) {
  MemoryChannel out;
  // Pending blanks before the stopping field are dropped; texts before it go out.
  write(out, RecordLayout("I3,5X,I3"), 7);
  EXPECT_EQ(out.output.back(), "  7");
  write(out, RecordLayout("I3,' units',5X,I3"), 7);
  EXPECT_EQ(out.output.back(), "  7 units");
  // A write with no items writes the texts, records split by '/'.
  out.output.clear();
  write(out, RecordLayout("' Invalid filename, please try again.',/,' '"));
  ASSERT_EQ(out.output.size(), 2u);
  EXPECT_EQ(out.output[0], " Invalid filename, please try again.");
  EXPECT_EQ(out.output[1], " ");
  // "/,/" after a text: the record and two empty ones.
  out.output.clear();
  write(out, RecordLayout("'1',5X,'TITLE',/,/"));
  EXPECT_EQ(out.output, (std::vector<std::string>{"1     TITLE", "", ""}));
}

TEST(Write, ReversionGoesToTheLastTopLevelGroupWithItsCount) {
  MemoryChannel out;
  const RecordLayout layout("A1,I5,T7,2(1X,F10.0)");
  write(out, layout, std::string_view("X"), 12, 1.0f, 2.0f, 3.0f, 4.0f, 5.0f);
  ASSERT_EQ(out.output.size(), 3u);
  EXPECT_EQ(out.output[0], "X   12         1.         2.");
  EXPECT_EQ(out.output[1], "         3.         4.");
  EXPECT_EQ(out.output[2], "         5.");
}

TEST(Write, ScaleFactorAppliesToFollowingFEditsOnly) {
  MemoryChannel out;
  const RecordLayout layout("1X,2I4,-3P,F10.1,0P,F7.1");
  write(out, layout, 3, 40, 1234.56, 27.5f);
  EXPECT_EQ(out.output.back(), "    3  40       1.2   27.5");
  // The scale factor does not carry over to the next transfer.
  write(out, RecordLayout("F10.1"), 1234.5f);
  EXPECT_EQ(out.output.back(), "    1234.5");
}

TEST(Write, EmptyRecordAndTextWords) {
  MemoryChannel out;
  write(out, RecordLayout("/"));
  EXPECT_EQ(out.output, (std::vector<std::string>{"", ""}));
  out.output.clear();
  const std::array<TextWord, 2> title{TextWord::of("ABCD"), TextWord::of("EF")};
  write(out, RecordLayout("1X,2A4"), title);
  EXPECT_EQ(out.output.back(), " ABCDEF  ");
}

}  // namespace
}  // namespace recio
