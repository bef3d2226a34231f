/*
 * Tests how seasonal VMT factors are read, checked, stored and listed, without running the
 * program. The fixture feeds text through a memory channel to read_seasonal and returns what was
 * written, while the stored factors and the data error flag stay in the run state for the test to
 * inspect. Expected listings consist of any error lines followed by the full county table. Factors
 * are indexed by county and class from 1, and a county without a record keeps 1.0.
 */
#include <gtest/gtest.h>

#include "emisinv/region.h"
#include "fixtures.h"
#include "memory_channel.h"

namespace emisinv_test {
namespace {

using test_support::MemoryChannel;

class Seasonal : public testing::Test {
 protected:
  // The state outlives a call of run(), so factors and flags carry over to a second call within
  // the same test.
  std::unique_ptr<emisinv::RunState> state = std::make_unique<emisinv::RunState>();

  // The listing for the given "seasonal" file.
  std::string run(std::string_view file) {
    MemoryChannel in(file, "seasonal");
    MemoryChannel out;
    emisinv::read_seasonal(in, out, state->seasonal, state->flags);
    return out.written();
  }
};

// A seasonal record: county in columns 1-5, the three factors in 11-40.
std::string record(std::string_view county, std::string_view f1, std::string_view f2,
                   std::string_view f3) {
  // Fields are right-justified by padding on the left. A county longer than 5 characters or a
  // factor longer than 10 would make the unsigned padding width wrap.
  std::string r = pad("", 5 - county.size()) + std::string(county) + pad("", 5);
  for (std::string_view f : {f1, f2, f3}) r += pad("", 10 - f.size()) + std::string(f);
  return r + "\n";
}

std::string table(const std::vector<std::string>& rows) {
  std::vector<std::string> lines = {"1     SEASONAL VMT FACTORS BY COUNTY AND FUNCTIONAL CLASS", "",
                                    "", "   COUNTY    FREEWAY   ARTERIAL    LOCAL  ", ""};
  lines.insert(lines.end(), rows.begin(), rows.end());
  return records(lines);
}

// The vector counts from 0 while counties count from 1, so the row of county 7 is rows[6].
std::vector<std::string> rows_of_one() {
  std::vector<std::string> rows;
  for (int k = 1; k <= emisinv::kCounties; ++k)
    rows.push_back(" " + std::string(region::view(region::builtin().county_label[k])) +
                   "     1.000     1.000     1.000");
  return rows;
}

TEST_F(Seasonal, EmptyFilePrintsFourteenRowsOfOne) {
  EXPECT_EQ(run(""), table(rows_of_one()));
  EXPECT_FALSE(state->flags.data_error);
  // This is the last cell of the table, which shows that the ones reach the final county and
  // class.
  EXPECT_EQ(state->seasonal.factor[14][3], 1.0f);
}

TEST_F(Seasonal, StoresFactorsAndPrintsThem) {
  std::vector<std::string> rows = rows_of_one();
  rows[6] = "   CAMDEN      .950     1.100      .850";
  EXPECT_EQ(run(record("7", ".95", "1.1", "0.85")), table(rows));
  EXPECT_EQ(state->seasonal.factor[7][1], 0.95f);
  EXPECT_EQ(state->seasonal.factor[7][3], 0.85f);
  EXPECT_EQ(state->seasonal.factor[6][1], 1.0f);
  EXPECT_FALSE(state->flags.data_error);
}

// The two results are separate because a factor can set the flag without being listed: 0.84 is an
// error with no line, whereas 1.16 is an error with one.
struct RangeCase {
  const char* field;  // the ARTERIAL field as written
  bool listed;        // " BAD SEASONAL VMT FACTOR" line
  bool error;         // data error flag
};

class SeasonalRange : public Seasonal, public testing::WithParamInterface<RangeCase> {};

TEST_P(SeasonalRange, ListsAndCountsAsTheRangeSays) {
  const RangeCase& c = GetParam();
  const std::string listing = run(record("3", "1.0", c.field, "1.0"));
  // The county is 3 and the class 2, and the line must open the listing, ahead of the table.
  const bool listed = listing.find(" BAD SEASONAL VMT FACTOR    3    2") == 0;
  EXPECT_EQ(listed, c.listed) << listing;
  EXPECT_EQ(state->flags.data_error, c.error);
}

// Both limits, 0.85 and 1.15, are accepted. A blank field reads as zero and is listed like 0.0.
INSTANTIATE_TEST_SUITE_P(
    Edges, SeasonalRange,
    testing::Values(RangeCase{"0.85", false, false}, RangeCase{"1.15", false, false},
                    RangeCase{"1.0", false, false}, RangeCase{"0.5", false, true},
                    RangeCase{"0.84", false, true}, RangeCase{"-1.0", false, true},
                    RangeCase{"", true, true}, RangeCase{"0.0", true, true},
                    RangeCase{"1.16", true, true}, RangeCase{"2", true, true}),
    [](const testing::TestParamInfo<RangeCase>& info) {
      return "case" + std::to_string(info.index);
    });

TEST_F(Seasonal, BadFactorLineShowsCountyClassAndFactor) {
  const std::string listing = run(record("12", "1.2", "", "1.0"));
  EXPECT_EQ(listing.substr(0, listing.find("1     SEASONAL")),
            records({" BAD SEASONAL VMT FACTOR   12    1     1.200",
                     " BAD SEASONAL VMT FACTOR   12    2      .000"}));
}

TEST_F(Seasonal, SecondRecordOfACountyReplacesTheFirstAndItsErrorStays) {
  // The first record sets the flag with 0.5. The valid second record replaces the factors but must
  // not clear the flag.
  run(record("2", "0.5", "0.5", "0.5") + record("2", "0.9", "1.0", "1.1"));
  EXPECT_EQ(state->seasonal.factor[2][1], 0.9f);
  EXPECT_EQ(state->seasonal.factor[2][3], 1.1f);
  EXPECT_TRUE(state->flags.data_error);
}

TEST_F(Seasonal, CountyWithoutARowIsListedAndCountedAndNotStored) {
  for (const char* county : {"0", "15", "-3", ""}) {
    // A new state for each county is needed because the flag, once set, would make the later
    // checks pass by themselves.
    state = std::make_unique<emisinv::RunState>();
    const std::string listing = run(record(county, "0.9", "1.0", "1.1"));
    char line[80];
    // atoi gives 0 for the empty county, which matches the expected reading of a blank field as 0.
    std::snprintf(line, sizeof line, " BAD SEASONAL COUNTY CODE%5d      .900     1.000     1.100",
                  std::atoi(county));
    EXPECT_EQ(listing, records({line}) + table(rows_of_one())) << county;
    EXPECT_TRUE(state->flags.data_error) << county;
  }
}

TEST_F(Seasonal, ColumnsSixToTenAndAfterFortyAreNotRead) {
  // The X characters directly after the county and the text after column 40 would spoil the
  // numbers if the field limits were off by one.
  run("    4XXXXX      0.90      0.95      1.05JUNK\n");
  EXPECT_EQ(state->seasonal.factor[4][1], 0.90f);
  EXPECT_EQ(state->seasonal.factor[4][3], 1.05f);
  EXPECT_FALSE(state->flags.data_error);
}

}  // namespace
}  // namespace emisinv_test
