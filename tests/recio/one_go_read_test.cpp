// A record whose fields stand at the columns of the layout's input plan is
// read in one go while its fields are plain; every other record, and the
// rest of a record after its first field that is not plain, field by field.
// Both ways must store the same values, bit for bit, and end the same way.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "memory_channel.h"
#include "recio/transfer.h"

namespace recio {
namespace {

using Kind = LayoutElement::Kind;
using FixedColumns = Reader::FixedColumns;

// What a read stored, item by item, with the way the transfer ended.
struct Outcome {
  std::vector<std::uint64_t> items;  // integers, the bits of reals, text as bytes
  Status status = Status::ok;
  bool in_one_go = false;

  bool operator==(const Outcome&) const = default;
};

std::string shown(const Outcome& o) {
  std::string s = o.status == Status::ok ? "ok" : "end of file";
  s += o.in_one_go ? ", in one go:" : ", field by field:";
  for (std::uint64_t v : o.items) s += ' ' + std::to_string(v);
  return s;
}

// Reads one record under `layout`, an item of the plan's kind for each of
// its steps: integers as std::int16_t or std::int32_t, reals as float or
// double, text into four characters.
Outcome read_record(const RecordLayout& layout, const std::string& record, FixedColumns fixed,
                    bool wide_items) {
  test_support::MemoryChannel in({record});
  Reader r(in, layout, fixed);
  Outcome o;
  for (const InputStep& s : layout.input_plan()) {
    if (s.kind == Kind::integer && wide_items) {
      std::int32_t v = -99;
      r(v);
      o.items.push_back(static_cast<std::uint64_t>(v));
    } else if (s.kind == Kind::integer) {
      std::int16_t v = -99;
      r(v);
      o.items.push_back(static_cast<std::uint64_t>(v));
    } else if (s.kind == Kind::real && wide_items) {
      double v = -99;
      r(v);
      o.items.push_back(std::bit_cast<std::uint64_t>(v));
    } else if (s.kind == Kind::real) {
      float v = -99;
      r(v);
      o.items.push_back(std::bit_cast<std::uint32_t>(v));
    } else {
      TextWord v = TextWord::of("????");
      r(v);
      o.items.push_back(std::bit_cast<std::uint32_t>(v.chars));
    }
  }
  o.in_one_go = r.in_one_go();
  o.status = r.finish();
  return o;
}

// Both ways, with both sets of items; true when the record went in one go.
bool expect_same_both_ways(const RecordLayout& layout, const std::string& record,
                           const std::string& where) {
  bool one_go = false;
  for (const bool wide : {false, true}) {
    const Outcome fast = read_record(layout, record, FixedColumns::in_one_go, wide);
    Outcome slow = read_record(layout, record, FixedColumns::field_by_field, wide);
    EXPECT_FALSE(slow.in_one_go) << where;
    slow.in_one_go = fast.in_one_go;
    EXPECT_EQ(fast, slow) << where << "\n  in one go: " << shown(fast)
                          << "\n  field by field: " << shown(slow);
    one_go = fast.in_one_go;
  }
  return one_go;
}

const char* const kLink = "2I5,I1,F4.2,1X,F4.2,6X,I2,I2,I2,2F6.0";
const char* const kNode = "A1,I5,T7,2(1X,F10.0)";

// A link record with its fields right-justified at their columns.
std::string link(const char* a, const char* b, const char* area, const char* distance,
                 const char* speed, const char* facility, const char* lanes, const char* zone,
                 const char* capacity, const char* volume) {
  char r[64];
  std::snprintf(r, sizeof r, "%5s%5s%1s%4s %4s      %2s%2s%2s%6s%6s", a, b, area, distance, speed,
                facility, lanes, zone, capacity, volume);
  return r;
}

std::string node(const char* number, const char* x, const char* y) {
  char r[64];
  std::snprintf(r, sizeof r, "N%5s %10s %10s", number, x, y);
  return r;
}

TEST(OneGoRead, RecordsOfEveryShapeReadAsFieldByField) {
  const std::string plain = link("1", "23", "1", "155", "66", "1", "3", "2", "1800", "12000");
  const struct {
    const char* layout;
    std::string record;
    bool in_one_go;  // every field plain and at its column
  } cases[] = {
      {kLink, plain, true},
      {kLink, plain + " and more after", true},
      {kLink, plain + "\x1A", true},  // the end-of-file mark past the fields
      {kLink, link("1", "2", "3", "12.5", "2.66", "-1", "-3", "+2", "-1800.", "+12000"), false},
      {kLink, link("-1", "+2", "", "-5", "-6", "-1", "-3", "+2", "-1800", "+12000"), true},
      {kLink, link("-", "+", "", "-", "-", "-", "-", "-", "-", "+"), true},  // signs alone
      {kLink, link("1    ", "2    ", "3", "1   ", "1   ", "1 ", "2 ", "3 ", "1     ", "2     "),
       false},  // left-justified
      {kLink, link("1", "2", "1", "1", "2", "1", "1", "1", "18,00", "12000"), false},  // a comma
      {kLink, link("1", "2 3", "1", "1", "1", "1", "1", "1", "1 800", "12000"), false},
      {kLink,
       link("5", "6", "1", "1", "1", "1", "1", "1",
            "18\x1A"
            "0",
            "12000"),
       false},
      {kLink, link("5", "6", "1", "1", "1", "1", "1", "1", "99999", "999999"), true},
      {kLink, "\t" + plain.substr(1), false},
      {kLink, "1,2,3,.5,.25,1,2,3,4,5", false},  // commas in a short record
      {kLink, plain.substr(0, 43), false},       // short by one column
      {kLink, "    3    4", false},
      {kLink, "", false},
      {kLink, std::string(44, ' '), true},
      {kLink, "12345123451123412345678901212121234561234567", true},  // digits in every column
      {kNode, node("1", "123456", "654321"), true},
      {kNode, node("2", "-123.5", "+77"), false},
      {kNode, node("3", "12345678", "1234567"), true},    // eight digits
      {kNode, node("4", "123456789", "1234567"), false},  // nine: by the full editor
      {kNode, node("5", "1234567", "-1234567"), true},
      {kNode, "N3,1.5,2.25", false},
      {kNode, "N    4", false},
      {"I1,1X,I1,1X,4F6.0", "2 5      1     2     3     4", true},
      {"I1,1X,I1,1X,24F6.0",
       "2 5     1.     2     3     4     5     6     7     8     9    10    11    12    13    14"
       "    15    16    17    18    19    20    21    22    23    24",
       false},
      {"20A4,T1,I1,1X,I1", "1 2 a title of the run" + std::string(58, ' '), true},
      {"10X,I4,9X,F10.0,6X,F10.0,6X,F10.0",
       "          1990                 15             225               3", true},
      {"10X,I4,9X,F10.0,6X,F10.0,6X,F10.0",
       "          1990                1.5            2.25             0.3", false},
      {"I5,5X,3F10.0", "    7              9      -100        12", true},
      {"I2,F4.1", "12 345  ", true},
      {"I2,F4.1", "12 345", false},  // under the eight columns the read takes
  };
  for (const auto& c : cases) {
    const RecordLayout layout(c.layout);
    const std::string where = std::string(c.layout) + " \"" + c.record + '"';
    EXPECT_EQ(expect_same_both_ways(layout, c.record, where), c.in_one_go) << where;
  }
}

// Random records of plain and other numbers at the layouts' columns, cut
// short now and then (commas, which move the fields after them, are in the
// table above).
TEST(OneGoRead, RandomRecordsReadAsFieldByField) {
  const RecordLayout layouts[] = {RecordLayout(kLink), RecordLayout(kNode),
                                  RecordLayout("I1,1X,I1,1X,6F6.0"),
                                  RecordLayout("I8,F11.2,F12.2,F12.2")};
  std::mt19937 random(20261221);
  auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  int in_one_go = 0;
  for (int round = 0; round < 4000; ++round) {
    const RecordLayout& layout = layouts[round % std::size(layouts)];
    std::string record(layout.one_go_length() + static_cast<std::size_t>(pick(3)), ' ');
    for (const InputStep& s : layout.input_plan()) {
      const std::size_t width = static_cast<std::size_t>(s.width);
      if (s.kind == Kind::text) {
        record[s.column] = "NAZ "[pick(4)];
        continue;
      }
      // A right-justified number of up to four digits (in range of any
      // integer item), now and then with a sign or a point, or moved left.
      std::string number;
      for (int k = pick(5); k > 0; --k) number += static_cast<char>('0' + pick(10));
      if (s.kind == Kind::real && pick(6) == 0)
        number.insert(static_cast<std::size_t>(pick(static_cast<int>(number.size()) + 1)), 1, '.');
      if (pick(5) == 0) number.insert(0, 1, pick(2) == 0 ? '-' : '+');
      if (number.size() > width) number.erase(0, number.size() - width);
      std::size_t at = s.column + width - number.size();
      if (pick(10) == 0) at = s.column;
      record.replace(at, number.size(), number);
    }
    if (pick(8) == 0)
      record.resize(static_cast<std::size_t>(pick(static_cast<int>(record.size()))));
    if (expect_same_both_ways(layout, record, '"' + record + '"')) ++in_one_go;
    if (::testing::Test::HasFailure()) return;
  }
  EXPECT_GT(in_one_go, 400);  // the one-go read ran
}

// Layouts whose records are always read field by field.
TEST(OneGoRead, LayoutsThatAreNotPlainFallBack) {
  const struct {
    const char* layout;
    const char* record;
  } cases[] = {
      {"I5,/,I5", "    1"},                              // a slash: no plan
      {"I20", "                   7"},                   // wider than the eight-column read
      {"2I10,F10.0", "         1         2       3.5"},  // ten wide near the start
      {"1025('x'),I5", "   12"},                         // too long to plan
  };
  for (const auto& c : cases) {
    const RecordLayout layout(c.layout);
    EXPECT_EQ(layout.one_go_length(), SIZE_MAX) << c.layout;
    test_support::MemoryChannel in({c.record, "    2"});
    Reader r(in, layout);
    std::int32_t first = 0;
    r(first);
    EXPECT_FALSE(r.in_one_go()) << c.layout;
    EXPECT_EQ(r.finish(), Status::ok) << c.layout;
    EXPECT_NE(first, 0) << c.layout;
  }
}

// A channel that numbers its records, as a text file does.
class NumberedChannel final : public TextChannel {
 public:
  explicit NumberedChannel(std::vector<std::string> records) : records_(std::move(records)) {}
  Status next_record(std::string_view& record) override {
    if (next_ == records_.size()) return Status::end_of_file;
    record = records_[next_++];
    return Status::ok;
  }
  void put_record(std::string_view) override {}
  std::string_view name() const override { return "CARDS"; }
  long record_number() const override { return static_cast<long>(next_); }

 private:
  std::vector<std::string> records_;
  std::size_t next_ = 0;
};

TEST(OneGoRead, ABadFieldGivesTheSameMessageBothWays) {
  const struct {
    const char* layout;
    const char* record;
    const char* message;
  } cases[] = {
      {kLink, "    1    21 100  100       1 1 1  18x0 12000",
       "READ\\(CARDS\\).*record 2, columns 33-38: \"  18x0\""},
      {kLink, "    x    21 100  100       1 1 1  1800 12000", "record 2, columns 1-5: \"    x\""},
      // The comma ends the capacity early: the volume starts after it.
      {kLink, "    1    21 100  100       1 1 1 ,18x0 12000",
       "record 2, columns 35-40: \"18x0 1\""},
      {kLink, "    1    21 100  100       11x 1  1800 12000", "record 2, columns 29-30: \"1x\""},
      {kNode, "N    1     12.3.4      654321", "record 2, columns 8-17: \"    12.3.4\""},
      {"I5", "99999", "record 2, columns 1-5: \"99999\""},  // beyond a 16-bit item
  };
  for (const auto& c : cases) {
    const RecordLayout layout(c.layout);
    for (const FixedColumns fixed : {FixedColumns::in_one_go, FixedColumns::field_by_field}) {
      auto read_all = [&] {
        NumberedChannel in({"first record", c.record});
        std::string_view skipped;
        in.next_record(skipped);
        Reader r(in, layout, fixed);
        for (const InputStep& s : layout.input_plan()) {
          std::int16_t i = 0;
          float f = 0;
          TextWord t;
          if (s.kind == Kind::integer) r(i);
          if (s.kind == Kind::real) r(f);
          if (s.kind == Kind::text) r(t);
        }
        r.finish();
      };
      EXPECT_EXIT(read_all(), ::testing::ExitedWithCode(1), c.message) << c.layout << c.record;
    }
  }
}

}  // namespace
}  // namespace recio
