#include "emisinv/reports.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>

#include "emisinv/region.h"
#include "fixtures.h"
#include "memory_channel.h"

namespace emisinv_test {
namespace {

using test_support::MemoryChannel;

class Reports : public testing::Test {
 protected:
  std::unique_ptr<emisinv::RunState> state = std::make_unique<emisinv::RunState>();
  void SetUp() override {
    std::array<std::unique_ptr<MemoryChannel>, emisinv::kAreas + 1> channel;
    emisinv::FactorFiles files{};
    for (int a = 1; a <= emisinv::kAreas; ++a) {
      // Speed 20 has no factors, so travel at 20 mph has no emissions.
      std::string text = factor_file("AREA " + std::to_string(a));
      for (int c = 0; c < 3; ++c)
        text = replaced(text, factor_line(20, 10.0, 1.0, 2.0), factor_line(20, 0.0, 0.0, 0.0));
      channel[a] = std::make_unique<MemoryChannel>(text);
      files[a] = channel[a].get();
    }
    emisinv::load_emission_factors(files, state->factors);
  }
  void add(const vmtrecord::VmtRecord& r) {
    MemoryChannel lines;
    emisinv::add_record(r, state->seasonal, state->factors, state->sums, state->flags, lines);
    ASSERT_EQ(lines.written(), "");
  }
  // What a table of the sums prints.
  std::string print(void (*table)(recio::TextChannel&, const emisinv::Sums&)) {
    MemoryChannel out;
    table(out, state->sums);
    return out.written();
  }
  std::string print(void (*table)(recio::TextChannel&, const emisinv::Sums&,
                                  const region::Region&)) {
    MemoryChannel out;
    table(out, state->sums, region::builtin());
    return out.written();
  }
  std::string print_reports(bool suppress_grid_vmt, bool suppress_grid_pollutants) {
    MemoryChannel out;
    emisinv::print_reports(out, state->sums, state->factors, suppress_grid_vmt,
                           suppress_grid_pollutants);
    return out.written();
  }
};

const std::vector<std::string> kGridVmtHeading = {
    "           ]----FREEWAY----]-----ARTERIAL---]------LOCAL-----]-----TOTAL------]",
    "   UAM 5K     VEH.    AVG.     VEH.    AVG.     VEH.    AVG.     VEH.    AVG.",
    "    GRID     MILES   SPEED    MILES   SPEED    MILES   SPEED    MILES   SPEED",
    "    E   N    (000)   (MPH)    (000)   (MPH)    (000)   (MPH)    (000)   (MPH)",
    " " + std::string(78, '-'),
    "",
    ""};

const std::vector<std::string> kGridPollutantHeading = {
    "           GRID TOTALS BY POLLUTANT",
    "",
    "",
    "    UAM 5K   ]-----DAILY KILOGRAMS-----]",
    "     GRID" + std::string(34, ' '),
    "     E  N       CO      NMHC       NOX      ",
    "   " + std::string(37, '-') + "  ",
    "  "};

TEST_F(Reports, GridVmtTableShowsCellsWithTraffic) {
  add({1917, 7215, 123456, 4500, 1});
  add({1917, 7235, 200000, 2000, 1});
  add({2001, 7225, 50000, 3000, 1});
  std::vector<std::string> lines = kGridVmtHeading;
  lines.push_back("   19  17       1.2   45.0        .0     .0       2.0   20.0       3.2   25.4");
  lines.push_back("   20   1        .0     .0        .5   30.0        .0     .0        .5   30.0");
  EXPECT_EQ(print(emisinv::print_grid_vmt_table), records(lines));
}

TEST_F(Reports, GridPollutantTableSkipsCellsWithoutTotalVmt) {
  add({1917, 7215, 123456, 4500, 1});
  add({2001, 7225, 50000, 2000, 1});   // VMT but no emissions at 20 mph
  add({2102, 7215, 100000, 4000, 1});  // emissions but no total VMT
  add({2102, 7225, -100000, 2000, 1});
  std::vector<std::string> lines = kGridPollutantHeading;
  lines.push_back("    19 17      12.3       1.2       2.5");
  lines.push_back("    20  1        .0        .0        .0");
  EXPECT_EQ(print(emisinv::print_grid_pollutant_table), records(lines));
}

TEST_F(Reports, GridTablesWithoutTrafficWriteNothing) {
  add({1917, 7115, 123456, 4500, 1});
  EXPECT_EQ(print(emisinv::print_grid_vmt_table), "");
  EXPECT_EQ(print(emisinv::print_grid_pollutant_table), "");
}

TEST_F(Reports, HeadingBlockComesBackBeforeRowFortySeven) {
  for (std::int16_t n = 1; n <= 41; ++n)
    add({static_cast<std::int16_t>(100 + n), 7215, 1000, 4000, 1});
  for (std::int16_t n = 1; n <= 6; ++n)
    add({static_cast<std::int16_t>(200 + n), 7215, 1000, 4000, 1});
  for (auto print_table : {emisinv::print_grid_vmt_table, emisinv::print_grid_pollutant_table}) {
    const std::vector<std::string>& heading =
        print_table == emisinv::print_grid_vmt_table ? kGridVmtHeading : kGridPollutantHeading;
    const std::string text = print(print_table);
    const std::string block = records(heading);
    ASSERT_EQ(text.find(block), 0u);
    const std::size_t second = text.find(block, 1);
    ASSERT_NE(second, std::string::npos);
    EXPECT_EQ(text.find(block, second + 1), std::string::npos);
    // 46 rows lie between the two blocks, then the last row, cell (2, 6).
    std::size_t rows = 0;
    for (std::size_t at = block.size(); at < second; at = text.find("\r\n", at) + 2) ++rows;
    EXPECT_EQ(rows, 46u);
    const std::string rest = text.substr(second + block.size());
    EXPECT_EQ(std::count(rest.begin(), rest.end(), '\n'), 1);
    EXPECT_TRUE(rest.find("    2   6") == 0 || rest.find("     2  6") == 0) << rest;
  }
}

TEST_F(Reports, SwitchesSetPrintNoGridTable) {
  add({1917, 7215, 123456, 4500, 1});
  const std::string normal =
      print_reports(emisinv::kSuppressGridVmt, emisinv::kSuppressGridPollutants);
  EXPECT_EQ(normal.find("UAM 5K"), std::string::npos);
  EXPECT_EQ(normal.find("1PHILA. ;"), 0u);
  const std::string both = print_reports(false, false);
  EXPECT_EQ(both.find(records(kGridVmtHeading)), 0u);
  const std::size_t pollutants = both.find(records(kGridPollutantHeading));
  ASSERT_NE(pollutants, std::string::npos);
  EXPECT_EQ(both.substr(both.find("1PHILA. ;")), normal);
  EXPECT_LT(pollutants, both.find("1PHILA. ;"));
}

TEST_F(Reports, CountyTableWithoutTrafficPrintsZeros) {
  std::vector<std::string> rows;
  for (int k = 1; k <= emisinv::kCounties; ++k)
    rows.push_back(zero_vmt_row(region::view(region::builtin().county_label[k])));
  rows.push_back("  ");
  rows.push_back(zero_vmt_row("   TOTAL"));
  EXPECT_EQ(print(emisinv::print_county_vmt_table), records(vmt_table(true, rows)));
}

TEST_F(Reports, AverageSpeedOfASlot) {
  EXPECT_EQ(emisinv::average_speed(0.0, 5.0), 0.0f);
  EXPECT_EQ(emisinv::average_speed(5.0, 0.0), 0.0f);
  EXPECT_EQ(emisinv::average_speed(0.0f, 0.0f), 0.0f);
  EXPECT_EQ(emisinv::average_speed(100.0, 3.0), static_cast<float>(100.0 / 3.0));
  EXPECT_EQ(emisinv::average_speed(100.0f, 3.0f), 100.0f / 3.0f);
  // Divided in double, the quotient kept as single precision.
  const double vmt = 16777217.0, hours = 1.0;
  EXPECT_EQ(emisinv::average_speed(vmt, hours), static_cast<float>(vmt));
}

}  // namespace
}  // namespace emisinv_test
