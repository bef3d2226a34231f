/*
 * Checks how fields of fixed-width records become values, from single fields up to whole records.
 * Tables first pin down read_integer and read_real; ScanCheck then takes those two as the
 * reference for the one-pass scanners in detail, so its verdict is only as good as the tables. The
 * later tests read records from a MemoryChannel under a RecordLayout, either with one read() call
 * or with a Reader that is given items in steps and then asked for its status by finish().
 */
#include "recio/edit_input.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <string>

#include "memory_channel.h"
#include "recio/field_scan.h"
#include "recio/transfer.h"

namespace recio {
namespace {

using test_support::MemoryChannel;

// Blanks and tabs are skipped wherever they stand, so "1 2" is 12, and a field with no digits,
// even a lone sign, is 0. Both limits are inclusive and symmetric, which is why -32768 is out of
// range. The end-of-text mark gives end_of_file even after good digits.
TEST(ReadInteger, Fields) {
  struct {
    const char* field;
    std::int64_t low, high;
    FieldResult result;
    std::int64_t value;
  } cases[] = {
      {"   -7", -32767, 32767, FieldResult::ok, -7},
      {"  0 7", -32767, 32767, FieldResult::ok, 7},
      {"1 2", -32767, 32767, FieldResult::ok, 12},
      {"     ", -32767, 32767, FieldResult::ok, 0},
      {"", -32767, 32767, FieldResult::ok, 0},
      {"\t+5\t", -32767, 32767, FieldResult::ok, 5},
      {"  7.0", -32767, 32767, FieldResult::invalid, 0},
      {"  1-2", -32767, 32767, FieldResult::invalid, 0},
      {"   A1", -32767, 32767, FieldResult::invalid, 0},
      {"32767", -32767, 32767, FieldResult::ok, 32767},
      {"-32767", -32767, 32767, FieldResult::ok, -32767},
      {"-32768", -32767, 32767, FieldResult::out_of_range, 0},
      {"32768", -32767, 32767, FieldResult::out_of_range, 0},
      {"2147483647", -2147483647, 2147483647, FieldResult::ok, 2147483647},
      {"-2147483648", -2147483647, 2147483647, FieldResult::out_of_range, 0},
      {"99999999999999999999999", -2147483647, 2147483647, FieldResult::out_of_range, 0},
      {"  1\x1A", -32767, 32767, FieldResult::end_of_file, 0},
      // Either side of the one-pass reading of blanks, a sign and digits.
      {"-", -32767, 32767, FieldResult::ok, 0},
      {"  -  5", -32767, 32767, FieldResult::ok, -5},
      {"000000000000000042", -32767, 32767, FieldResult::ok, 42},
      {"0000000000000000042", -32767, 32767, FieldResult::ok, 42},
      {"999999999999999999", -2147483647, 2147483647, FieldResult::out_of_range, 0},
      {"  12\x1A", -32767, 32767, FieldResult::end_of_file, 0},
  };
  for (const auto& c : cases) {
    std::int64_t v = 0;
    EXPECT_EQ(read_integer(c.field, c.low, c.high, v), c.result) << '"' << c.field << '"';
    if (c.result == FieldResult::ok) {
      EXPECT_EQ(v, c.value) << c.field;
    }
  }
}

// The digits argument places a decimal point only where the field has none: "0125" with 2 is 1.25,
// but " 1.5" with 2 stays 1.5. An exponent applies on top, so "12E1" with 2 is 0.12 times 10, or
// 1.2. The exponent letter may be left out, as in "1.5-3", but its digits may not. Too small a
// value becomes 0, while too large a one is out_of_range.
TEST(ReadReal, Fields) {
  struct {
    const char* field;
    int digits;
    FieldResult result;
    float value;
  } cases[] = {
      {"     125.5", 0, FieldResult::ok, 125.5f},
      {"0125", 2, FieldResult::ok, 1.25f},
      {"125", 2, FieldResult::ok, 1.25f},
      {"  -5", 2, FieldResult::ok, -0.05f},
      {"  12E1", 2, FieldResult::ok, 1.2f},
      {" 1.5", 2, FieldResult::ok, 1.5f},
      {"1.5-3", 0, FieldResult::ok, 0.0015f},
      {"1.5d+2", 0, FieldResult::ok, 150.0f},
      {"1.5e 2", 0, FieldResult::ok, 150.0f},
      {"      ", 0, FieldResult::ok, 0.0f},
      {"1 2 . 5", 0, FieldResult::ok, 12.5f},
      {"0.1", 0, FieldResult::ok, 0.1f},
      {"3.4028235E38", 0, FieldResult::ok, 3.4028235e38f},
      {"3.5E38", 0, FieldResult::out_of_range, 0},
      {"1E-60", 0, FieldResult::ok, 0.0f},
      {"1.2.3", 0, FieldResult::invalid, 0},
      {"12A", 0, FieldResult::invalid, 0},
      {"1.5E", 0, FieldResult::invalid, 0},
      {"1.5E2.", 0, FieldResult::invalid, 0},
      {" 1.\x1A", 0, FieldResult::end_of_file, 0},
      // Six significant digits and seven, leading zeros not counted.
      {"000123456", 0, FieldResult::ok, 123456.0f},
      {"1234567", 0, FieldResult::ok, 1234567.0f},
      {"0.0000012345", 0, FieldResult::ok, 0.0000012345f},
      {"12345678", 3, FieldResult::ok, 12345.678f},
  };
  for (const auto& c : cases) {
    // Starts at a value no case expects, so an ok result that stored nothing would not pass for a
    // zero.
    float v = -1;
    EXPECT_EQ(read_real(c.field, c.digits, v), c.result) << '"' << c.field << '"';
    if (c.result == FieldResult::ok) {
      EXPECT_EQ(v, c.value) << c.field;
    }
  }
}

TEST(ReadReal, RoundsOnceToTheNearestSingle) {
  // Halfway between two floats and a hair above it: double rounding would
  // pick the even neighbour for both.
  float v = 0;
  // Above 2^24 = 16777216 floats are 2 apart, so 16777217 is an exact tie and goes to the even
  // neighbour, 16777216.
  ASSERT_EQ(read_real("16777217", 0, v), FieldResult::ok);
  EXPECT_EQ(v, 16777216.0f);
  // Doubles near this value are about 3.7e-9 apart, so going through a double would lose the extra
  // 1e-9, leave the tie and give 16777216.
  ASSERT_EQ(read_real("16777217.000000001", 0, v), FieldResult::ok);
  EXPECT_EQ(v, 16777218.0f);
}

// The one-pass reading of a field in its record against the general
// editors given the field as a read cuts it: at its width, the end of the
// record and the first comma. The record sits in a heap block of its own
// size, so that a read past its end is caught by the address sanitizer.
class ScanCheck {
 public:
  void check(const std::string& text, std::size_t column, std::size_t width, int digits) {
    std::unique_ptr<char[]> block(new char[text.size() + 1]);
    std::memcpy(block.get(), text.data(), text.size());
    const std::string_view record(block.get(), text.size());
    // Callers may pass a column past the end. Without this limit the subtraction below would wrap
    // and substr would throw.
    column = std::min(column, record.size());
    const std::size_t room = std::min(width, record.size() - column);
    std::string_view f = record.substr(column, room);
    std::size_t taken = f.size();
    // The comma is not part of the field but counts as used. For "  12,34" at column 0, width 7,
    // the field is "  12" and taken is 5, so the next field would start at "34".
    if (const std::size_t comma = f.find(','); comma != std::string_view::npos) {
      f = f.substr(0, comma);
      taken = comma + 1;
    }
    const std::string where = '"' + text + "\" column " + std::to_string(column) + " width " +
                              std::to_string(width) + " digits " + std::to_string(digits);
    for (const std::int64_t high : {std::int64_t{32767}, std::int64_t{2147483647}}) {
      std::int64_t expected = 0, got = -99;
      const FieldResult r = read_integer(f, -high, high, expected);
      // A negative return means the scanner declines the field and leaves it to the general
      // editor. That is allowed for any field, so only accepted ones are compared; a declined one
      // must leave got at its marker, -99.
      const std::ptrdiff_t used = detail::scan_integer(record, column, room, -high, high, got);
      if (used >= 0) {
        ++fast_;
        ASSERT_EQ(r, FieldResult::ok) << where;
        ASSERT_EQ(got, expected) << where;
        ASSERT_EQ(static_cast<std::size_t>(used), taken) << where;
      } else {
        ASSERT_EQ(got, -99) << where;  // left alone
      }
    }
    real<float, std::uint32_t>(record, column, room, f, taken, digits, where);
    real<double, std::uint64_t>(record, column, room, f, taken, digits, where);
  }
  long fast() const { return fast_; }

 private:
  // Bits must be an unsigned type of the same size as Real, as std::bit_cast requires.
  template <class Real, class Bits>
  void real(std::string_view record, std::size_t column, std::size_t room, std::string_view f,
            std::size_t taken, int digits, const std::string& where) {
    Real expected = 0, got = -99;
    const FieldResult r = read_real(f, digits, expected);
    const std::ptrdiff_t used = detail::scan_real(record, column, room, digits, got);
    if (used >= 0) {
      ++fast_;
      ASSERT_EQ(r, FieldResult::ok) << where;
      // Comparing bits also tells -0.0 from 0.0, which == would treat as equal.
      ASSERT_EQ(std::bit_cast<Bits>(got), std::bit_cast<Bits>(expected)) << where;
      ASSERT_EQ(static_cast<std::size_t>(used), taken) << where;
    } else {
      ASSERT_EQ(got, Real(-99)) << where;
    }
  }

  // Counts accepted scans. One check() adds at most four: two integer ranges, float and double.
  long fast_ = 0;
};

TEST(ScanField, AgreesWithTheFullEditors) {
  ScanCheck check;
  const struct {
    const char* record;
    // Columns count from 0. In the first record, column 11 and width 4 cut out "0116", which with
    // 2 digits reads as 1.16.
    std::size_t column, width;
    int digits;
  } cases[] = {
      {"129161291740116 5500       1 242 40000 25960", 10, 1, 0},
      {"129161291740116 5500       1 242 40000 25960", 11, 4, 2},
      {"129161291740116 5500       1 242 40000 25960", 38, 6, 0},
      {"N    1      25364      67991", 1, 5, 0},
      {"N    1      25364      67991", 7, 10, 0},
      {"  -", 0, 3, 0},
      {"       -", 0, 8, 2},
      {"  12,34", 0, 7, 1},
      {"-1234567", 0, 8, 0},
      {"  -1234567", 0, 10, 0},
      {"  12345678", 0, 10, 0},
      {"1 2345678", 0, 9, 0},
      {"99999999999999999", 0, 17, 0},
      {"123", 1, 5, 0},
      {"", 0, 5, 0},
      {"\t12", 0, 3, 0},
      {"   5", 0, 4, 12},
      {"   0", 0, 4, 30},
  };
  for (const auto& c : cases) check.check(c.record, c.column, c.width, c.digits);

  // The fixed seed gives the same sequence of numbers on each run, so a failing field can be met
  // again.
  std::mt19937_64 random(20261221);
  // Gives 0 to n - 1; n must be positive, hence the check for an empty number before a character
  // is replaced below.
  auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  const std::string others = "-+.,\tEdx\x1A";
  for (int round = 0; round < 200000; ++round) {
    std::string text;
    std::size_t column = 0, width = 0;
    if (round % 2 == 0) {
      // A right-justified number in a field of its own, among other columns.
      const int before = pick(12);
      for (int i = 0; i < before; ++i) text += static_cast<char>('0' + pick(10));
      width = 1 + static_cast<std::size_t>(pick(16));
      std::string number;
      const int count = pick(11);
      for (int i = 0; i < count; ++i) number += static_cast<char>('0' + pick(10));
      // One place more than there are digits, so the point can also go last, or stand alone when
      // there are no digits.
      if (pick(3) == 0)
        number.insert(static_cast<std::size_t>(pick(static_cast<int>(number.size()) + 1)), 1, '.');
      if (pick(4) == 0) number.insert(0, 1, pick(2) == 0 ? '-' : '+');
      if (pick(8) == 0 && !number.empty())
        number[static_cast<std::size_t>(pick(static_cast<int>(number.size())))] =
            others[static_cast<std::size_t>(pick(static_cast<int>(others.size())))];
      // A number too long for its field loses leading characters. This must come before the
      // padding, where width - number.size() would otherwise wrap.
      if (number.size() > width) number.erase(0, number.size() - width);
      column = text.size();
      text += std::string(width - number.size(), ' ') + number;
      // With nothing after it, the field ends exactly at the end of the record.
      const int after = pick(3) == 0 ? 0 : pick(12);
      for (int i = 0; i < after; ++i) text += static_cast<char>('0' + pick(10));
      // Cuts the record inside the field: at most width - 1 of its characters remain, and possibly
      // none.
      if (pick(6) == 0)
        text.resize(column + static_cast<std::size_t>(pick(static_cast<int>(width))));
    } else {
      const int size = pick(26);
      for (int i = 0; i < size; ++i) {
        const int kind = pick(10);
        text += kind < 3 ? ' '
                : kind < 8
                    ? static_cast<char>('0' + pick(10))
                    : others[static_cast<std::size_t>(pick(static_cast<int>(others.size())))];
      }
      // Can be up to size + 1, one past the end of the record, to try the limit on the column in
      // check().
      column = static_cast<std::size_t>(pick(size + 2));
      width = 1 + static_cast<std::size_t>(pick(20));
    }
    check.check(text, column, width, pick(4) == 0 ? pick(14) : pick(4));
    // A failed ASSERT returns only from the function it stands in, so the loop has to stop itself
    // or one fault could be reported over and over.
    if (::testing::Test::HasFatalFailure()) return;
  }
  // The random rounds alone make 800000 scans, four each, so the bar is about half. Without it,
  // scanners that declined every field would pass.
  EXPECT_GT(check.fast(), 400000);  // most fields take the one pass
}

// Text shorter than the array is put at the left and padded with blanks. A field wider than the
// array keeps its rightmost characters: six into four leaves "CDEF". A record that ends before the
// width counts as blanks, and a tab is kept as it is.
TEST(ReadText, Justification) {
  std::array<char, 4> word{};
  read_text("N", 1, word);
  EXPECT_EQ(std::string(word.data(), 4), "N   ");
  read_text("ABCDEF", 6, word);
  EXPECT_EQ(std::string(word.data(), 4), "CDEF");
  std::array<char, 28> name{};
  read_text("data.txt\t x", 28, name);
  EXPECT_EQ(std::string(name.data(), 28), "data.txt\t x" + std::string(17, ' '));
}

TEST(Read, RecordsUnderLayouts) {
  MemoryChannel in({"12,345", "N12345", "   -7  0 7     ", "1"});
  std::int32_t a = 0, b = 0;
  // The first field covers "12,", where the comma ends the number; the second starts right after
  // it at "345".
  ASSERT_EQ(read(in, RecordLayout("2I3"), a, b), Status::ok);
  EXPECT_EQ(a, 12);
  EXPECT_EQ(b, 345);
  TextWord code;
  // One column is used and the rest of "N12345" is dropped: the next read starts at the next
  // record.
  ASSERT_EQ(read(in, RecordLayout("A1"), code), Status::ok);
  EXPECT_EQ(code, TextWord::of("N"));
  std::int16_t x = 0, y = 0, z = 9;
  ASSERT_EQ(read(in, RecordLayout("3I5"), x, y, z), Status::ok);
  EXPECT_EQ(x, -7);
  EXPECT_EQ(y, 7);
  EXPECT_EQ(z, 0);
  // A short record reads as blanks.
  float f = 9, g = 9;
  ASSERT_EQ(read(in, RecordLayout("I1,F6.0,F6.0"), x, f, g), Status::ok);
  EXPECT_EQ(x, 1);
  EXPECT_EQ(f, 0.0f);
  EXPECT_EQ(g, 0.0f);
  EXPECT_EQ(read(in, RecordLayout("I1"), x), Status::end_of_file);
}

TEST(Read, TabMovesBackAndForwardWithinTheRecord) {
  const std::string title = "1 2    1.5" + std::string(70, ' ');
  MemoryChannel in({title});
  std::array<TextWord, 20> words;
  std::int16_t first = 0, second = 0;
  float value = 0;
  // 20A4 takes all 80 columns, then T1 goes back so that the same columns are read again as
  // numbers. The first F6.0 field is columns 5 to 10, "   1.5". The 23 repeats left over need no
  // items.
  const RecordLayout layout("20A4,T1,I1,1X,I1,1X,24F6.0");
  Reader r(in, layout);
  r(words)(first)(second)(value);
  ASSERT_EQ(r.finish(), Status::ok);
  EXPECT_EQ(std::string(words[0].chars.data(), 4), "1 2 ");
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 2);
  EXPECT_EQ(value, 1.5f);
}

TEST(Read, EmptyItemListSkipsOneRecordAndSlashNeedsARecord) {
  MemoryChannel in({"anything at all", "  42"});
  // With no items no field is edited, so text that is no integer is passed over without an error.
  EXPECT_EQ(read(in, RecordLayout("I5")), Status::ok);
  std::int32_t v = 0;
  EXPECT_EQ(read(in, RecordLayout("I5")), Status::ok);
  EXPECT_EQ(read(in, RecordLayout("I5"), v), Status::end_of_file);

  MemoryChannel two({"    1"});
  std::int32_t a = 0, b = 0;
  // The slash asks for a second record, and the channel has just one.
  EXPECT_EQ(read(two, RecordLayout("I5,/,I5"), a, b), Status::end_of_file);
  EXPECT_EQ(a, 1);  // stored before the end of file keeps its value
}

TEST(Read, ItemsInPiecesCarryThePosition) {
  std::string record = "2 5 ";
  for (int h = 1; h <= 24; ++h) {
    // "%6d" fills exactly six columns for 1 to 24, matching F6.0; the buffer holds these and the
    // closing null.
    char field[8];
    std::snprintf(field, sizeof field, "%6d", h);
    record += field;
  }
  MemoryChannel in({record, "3 1"});
  std::int16_t fcl = 0, at = 0;
  std::array<float, 24> pct{};
  const RecordLayout layout("I1,1X,I1,1X,24F6.0");
  Reader r(in, layout);
  r(fcl)(at);
  for (float& p : pct) r(p);
  ASSERT_EQ(r.finish(), Status::ok);
  EXPECT_EQ(fcl, 2);
  EXPECT_EQ(at, 5);
  EXPECT_EQ(pct[0], 1.0f);
  EXPECT_EQ(pct[23], 24.0f);
  // The 26 items came from separate calls, yet the second record is untouched: a call goes on
  // where the last one stopped.
  EXPECT_EQ(in.records_read(), 1u);
}

TEST(Read, ReversionReadsFurtherRecords) {
  MemoryChannel in({"A    1         1.         2.", "         3.         4."});
  TextWord a;
  std::int32_t n = 0;
  float v[4] = {};
  // One pass of the layout holds two of the four reals. For the rest, the group 2(1X,F10.0) is
  // used again from the first column of the next record, without A1, I5 and T7, so "3." and "4."
  // land in v[2] and v[3].
  ASSERT_EQ(read(in, RecordLayout("A1,I5,T7,2(1X,F10.0)"), a, n, v), Status::ok);
  EXPECT_EQ(n, 1);
  EXPECT_EQ(v[3], 4.0f);
}

TEST(Read, EndOfTextMarkInANumericFieldEndsTheFile) {
  MemoryChannel in({"   12\x1A"});
  std::int32_t a = 0, b = 0;
  // The mark is in column 6, outside the first field, so a is stored before the second field ends
  // the read.
  EXPECT_EQ(read(in, RecordLayout("2I5"), a, b), Status::end_of_file);
  EXPECT_EQ(a, 12);
}

}  // namespace
}  // namespace recio
