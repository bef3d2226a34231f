// The table's fields against the library's own formatting: integers as
// std::to_chars writes them, real values as llround's hundredths with two
// places (beyond 2^53 / 100, and for inf and nan, std::to_chars' shortest
// form). The writers themselves are swept in tests/number_text.
#include "inventory/links_table.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "links_support.h"
#include "outputs/output_file.h"

namespace links_test {
namespace {

using inventory::LinkRow;

// std::to_chars writes no terminator, so the string runs up to the end it returns. Any 64-bit
// value fits the buffer: the longest takes 20 characters with its sign.
std::string int_text(long long v) {
  char b[32];
  return std::string(b, std::to_chars(b, b + sizeof b, v).ptr);
}

std::string hundredths_text(std::int64_t h) {
  std::uint64_t v = static_cast<std::uint64_t>(h);
  std::string s;
  if (h < 0) {
    s = "-";
    // Negated as unsigned, because the smallest int64 has no positive int64 counterpart: its
    // magnitude 2^63 fits here and gives "-92233720368547758.08".
    v = 0 - v;
  }
  char b[32];
  s.append(b, std::to_chars(b, b + sizeof b, v / 100).ptr);
  s += '.';
  // The two places are taken digit by digit so that zeros stay: 12345 gives "123", then 4 and 5,
  // and 5 gives "0.05".
  s += static_cast<char>('0' + v / 10 % 10);
  s += static_cast<char>('0' + v % 10);
  return s;
}

std::string real_text(double v) {
  // Written as a negated "less than" so that nan, which fails every comparison, takes this branch
  // along with inf. Below 9.0e13 the hundredths stay under 9.0e15, just inside 2^53.
  if (!(std::fabs(v) < 9.0e13)) {
    char b[64];
    return std::string(b, std::to_chars(b, b + sizeof b, v).ptr);
  }
  // llround takes halves away from zero: 16000.125 becomes 1600012.5, then 1600013, and reads
  // "16000.13". The sign comes from the integer, so -0.005f, slightly nearer zero than -0.005,
  // rounds to 0 and reads "0.00" without a minus.
  return hundredths_text(std::llround(v * 100.0));
}

// Rows with the extremes of each field, written and read back.
TEST(LinksTable, RowsHoldEachFieldAsTheLibraryWritesIt) {
  std::vector<LinkRow> rows(4);
  rows[0].record = std::numeric_limits<int>::max();
  rows[0].anode = -32768;
  rows[0].bnode = 32767;
  rows[0].facility_read = -9;
  rows[0].stored = true;
  rows[0].derived = true;
  rows[0].facility = 5;
  // Beyond the 9.0e13 limit, so this field checks the shortest form, while vehicle_hours at 8.5e13
  // stays just below it and keeps two places.
  rows[0].capacity = 1e20f;
  rows[0].volume = -0.005f;
  rows[0].factored_volume = 16000.125f;
  rows[0].county = -128;
  rows[0].state = 127;
  rows[0].fclass = 3;
  rows[0].distance = std::numeric_limits<float>::infinity();
  rows[0].segments = 98;
  rows[0].cells_outside = -1;
  rows[0].records = std::numeric_limits<int>::min();
  rows[0].pvmt = std::numeric_limits<std::int64_t>::min();
  rows[0].vehicle_hours = 8.5e13;
  rows[0].status = inventory::RowStatus::stopped;
  rows[0].reason = inventory::RowReason::too_many_grid_lines;
  rows[1].record = 0;
  rows[1].status = inventory::RowStatus::not_stored;
  // Copied once row 0 is complete. With derived then cleared and stored still set, this row shows
  // that the two flags blank different columns.
  rows[2] = rows[0];
  rows[2].derived = false;
  rows[2].vehicle_hours = std::numeric_limits<double>::quiet_NaN();
  rows[2].pvmt = 0;
  rows[3].record = -7;
  rows[3].stored = true;
  rows[3].status = inventory::RowStatus::accepted;
  rows[3].reason = inventory::RowReason::none;

  Scratch s;
  outputs::OutputFile out;
  std::string why;
  ASSERT_TRUE(out.open(s.path("rows.csv"), why)) << why;
  inventory::write_links_csv(out, rows);
  ASSERT_TRUE(out.finish(why)) << why;
  ASSERT_TRUE(out.place(why)) << why;
  const Table table = parse_csv(s.read("rows.csv"));
  // Must hold before the loop, which indexes the table by the row's number.
  ASSERT_EQ(table.rows.size(), rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const LinkRow& r = rows[i];
    const auto& t = table.rows[i];
    // A column that depends on a flag must be empty when the flag is off, whatever value the row
    // holds.
    const auto opt = [](bool have, std::string text) { return have ? text : std::string(); };
    // at() throws for a name the header lacks, so a renamed or dropped column fails the test
    // instead of comparing as empty.
    EXPECT_EQ(t.at("record"), int_text(r.record)) << i;
    EXPECT_EQ(t.at("anode"), int_text(r.anode)) << i;
    EXPECT_EQ(t.at("bnode"), int_text(r.bnode)) << i;
    EXPECT_EQ(t.at("facility_read"), int_text(r.facility_read)) << i;
    EXPECT_EQ(t.at("facility"), opt(r.stored, int_text(r.facility))) << i;
    EXPECT_EQ(t.at("capacity"), opt(r.stored, real_text(r.capacity))) << i;
    EXPECT_EQ(t.at("volume"), real_text(r.volume)) << i;
    EXPECT_EQ(t.at("factored_volume"), opt(r.derived, real_text(r.factored_volume))) << i;
    EXPECT_EQ(t.at("county"), opt(r.derived, int_text(r.county))) << i;
    EXPECT_EQ(t.at("state"), opt(r.derived, int_text(r.state))) << i;
    EXPECT_EQ(t.at("class"), opt(r.derived, int_text(r.fclass))) << i;
    EXPECT_EQ(t.at("distance"), real_text(r.distance)) << i;
    EXPECT_EQ(t.at("status"), inventory::status_token(r.status)) << i;
    EXPECT_EQ(t.at("reason"), inventory::reason_token(r.reason)) << i;
    EXPECT_EQ(t.at("segments"), opt(r.stored, int_text(r.segments))) << i;
    EXPECT_EQ(t.at("cells_outside"), opt(r.stored, int_text(r.cells_outside))) << i;
    EXPECT_EQ(t.at("records"), opt(r.stored, int_text(r.records))) << i;
    // pvmt already counts hundredths, so it is formatted as an integer; passing through a double
    // would lose digits at row 0's extreme value.
    EXPECT_EQ(t.at("daily_vmt"), opt(r.stored, hundredths_text(r.pvmt))) << i;
    EXPECT_EQ(t.at("daily_vehicle_hours"), opt(r.stored, real_text(r.vehicle_hours))) << i;
  }
}

}  // namespace
}  // namespace links_test
