// Exact figures through the real binary: values where single precision
// prints or adds wrong, and a region at the table limits whose summary must
// equal the exact sums of its CSV columns.
#include <gtest/gtest.h>

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "scratch.h"
#include "test_records.h"

namespace {

using test_support::Scratch;
using vmtfile_test::Rec;

const std::string kVmtfile = VMTFILE_BIN;

bool has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// County 2: PVMT 13207332 (132073.32, which single precision shows as
// 132073.31); county 3: ten records of 6500008 (650000.80, single-precision
// sums give 650000.78); county 4: 4569293 at 21.07 mph (2168.6251
// vehicle-hours, single precision 2168.62).
std::vector<Rec> awkward_records() {
  std::vector<Rec> records = {{101, 2211, 13207332, 4000, 1}};
  for (int i = 0; i < 10; ++i) records.push_back({102, 3211, 6500008, 4000, 2});
  records.push_back({103, 4211, 4569293, 2107, 3});
  return records;
}

// The same four figures are followed through csv, summary text, summary JSON and check, since each
// prints or adds in its own place.
TEST(Exact, FiguresWhereSinglePrecisionFails) {
  Scratch s;
  s.write("awkward.vmt", vmtfile_test::vmt_file(awkward_records()));
  const auto csv = s.run(kVmtfile, {"csv", "awkward.vmt"});
  ASSERT_EQ(csv.status, 0) << csv.err;
  // The leading line break and the trailing one pin a whole row: record 1, cell 101 as 1,1, the
  // digits of 2211 one by one, then VMT, speed and hour.
  EXPECT_TRUE(has(csv.out, "\r\n1,1,1,2,2,1,1,132073.32,40.00,1\r\n")) << csv.out;
  EXPECT_TRUE(has(csv.out, "\r\n12,1,3,4,2,1,1,45692.93,21.07,3\r\n")) << csv.out;

  const auto text = s.run(kVmtfile, {"summary", "awkward.vmt"});
  ASSERT_EQ(text.status, 0) << text.err;
  // The blanks on both sides make the figure match as a whole column, not as the tail or start of
  // a longer number.
  EXPECT_TRUE(has(text.out, " 132073.32 ")) << text.out;
  EXPECT_TRUE(has(text.out, " 650000.80 ")) << text.out;
  EXPECT_TRUE(has(text.out, " 2168.6251 ")) << text.out;
  EXPECT_TRUE(has(text.out, " 827767.05 ")) << "the total, 132073.32 + 650000.80 + 45692.93";

  const auto json = s.run(kVmtfile, {"summary", "awkward.vmt", "--format", "json"});
  ASSERT_EQ(json.status, 0) << json.err;
  const nlohmann::json j = nlohmann::json::parse(json.out);
  // Stops the test before the indexing below could reach past a shorter array.
  ASSERT_EQ(j["counties"].size(), 3u);
  EXPECT_EQ(j["counties"][0]["all"]["vmt_hundredths"], 13207332);
  EXPECT_EQ(j["counties"][1]["all"]["vmt_hundredths"], 65000080);
  EXPECT_EQ(j["counties"][1]["all"]["vmt"], 650000.80);
  // Both operands are in hundredths, so the scale cancels: 4569293 / 2107 is 2168.6251 hours. It
  // is a quotient, hence a tolerance and not equality.
  EXPECT_NEAR(j["counties"][2]["all"]["vehicle_hours"].get<double>(), 4569293.0 / 2107.0, 1e-9);
  EXPECT_EQ(j["total"]["vmt_hundredths"], 82776705);

  // check shows the stored figures too.
  s.write("slow.vmt", vmtfile_test::vmt_file({{101, 2211, 13207332, 250, 1}}));
  // Status 1 goes with a finding here: speed 250 is 2.50 mph, under the 3.00 limit, on a record
  // that has VMT.
  const auto check = s.run(kVmtfile, {"check", "slow.vmt"});
  EXPECT_EQ(check.status, 1);
  EXPECT_TRUE(has(check.out, "record 1: speed 2.50 below 3.00 with VMT 132073.32")) << check.out;
}

// Hundredths from a two-decimal figure of the CSV.
std::int64_t hundredths(std::string_view figure) {
  // Skips the point and reads the digits as one integer, so 45692.93 gives 4569293 with no
  // rounding. This needs exactly two decimals: 40.0 would give 400.
  std::int64_t v = 0;
  bool negative = false;
  for (const char c : figure) {
    if (c == '-') negative = true;
    if (c >= '0' && c <= '9') v = v * 10 + (c - '0');
  }
  return negative ? -v : v;
}

TEST(Exact, RegionAtTheTableLimitsSumsToItsCsv) {
  Scratch s;
  ASSERT_EQ(
      s.run(GENREGION_BIN, {"--nodes", "15000", "--links", "42000", "--seed", "7", "--out", "."})
          .status,
      0);
  // The third argument is standard input: the two lines name the generated TRNPLN.IN and the VMT
  // file that the commands below read.
  const auto netinv = s.run(NETINV_BIN, {}, "TRNPLN.IN\nregion.vmt\n");
  ASSERT_EQ(netinv.status, 0) << netinv.out << netinv.err;
  ASSERT_EQ(s.run(kVmtfile, {"csv", "region.vmt", "-o", "region.csv"}).status, 0);
  const std::string csv = s.read("region.csv");
  std::int64_t vmt = 0;
  double hours = 0.0;
  std::uint64_t records = 0;
  // Columns 8 and 9 of each row after the header.
  for (std::size_t at = csv.find('\n') + 1; at < csv.size();) {
    const std::size_t end = csv.find('\n', at);
    std::string_view row(csv.data() + at, end - at);
    std::size_t field = 0, from = 0;
    std::string_view f[10];
    // Runs one step past the last character so that the final field, which no comma follows, is
    // closed too.
    for (std::size_t i = 0; i <= row.size(); ++i)
      if (i == row.size() || row[i] == ',') {
        f[field++] = row.substr(from, i - from);
        from = i + 1;
      }
    const std::int64_t v = hundredths(f[7]), speed = hundredths(f[8]);
    vmt += v;
    // Hundredths cancel here as well: 13207332 at 4000 gives 3301.833 hours. A record with zero
    // speed adds VMT but no hours, which also avoids dividing by zero.
    if (speed > 0) hours += static_cast<double>(v) / static_cast<double>(speed);
    ++records;
    at = end + 1;
  }
  const auto summary = s.run(kVmtfile, {"summary", "region.vmt", "--format", "json"});
  ASSERT_EQ(summary.status, 0) << summary.err;
  const nlohmann::json total = nlohmann::json::parse(summary.out)["total"];
  EXPECT_EQ(total["records"].get<std::uint64_t>(), records);
  EXPECT_EQ(total["vmt_hundredths"].get<std::int64_t>(), vmt);
  // The counts and hundredths above are integers and must agree exactly; sums of over a million
  // quotients may round differently, so hours get a small tolerance.
  EXPECT_NEAR(total["vehicle_hours"].get<double>(), hours, 0.005);
  // Without this a tiny or empty region would pass, its sums agreeing trivially.
  EXPECT_GT(records, 1000000u) << "the region fills the tables";
}
}  // namespace
