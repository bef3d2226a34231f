/*
 * Tests the pass that checks a VMT record and adds its miles, hours and kilograms to the grid,
 * county and state sums. The fixture loads known emission factors first, then hands records one at
 * a time to add_record, which returns its error lines through a memory channel and changes the
 * shared run state. Column 4 of the VMT and hours sums holds all classes together, and the last
 * county and state rows hold totals. Further tests compare the figures passed to an observer with
 * the sums and with record_figures, and check how speeds map to factor rows.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <vector>

#include "emisinv/region.h"
#include "fixtures.h"
#include "memory_channel.h"

namespace emisinv_test {
namespace {

using test_support::MemoryChannel;
using vmtrecord::VmtRecord;

// Loads the five areas with CO 10.0, NMHC 1.0 and NOX 2.0 g/mile at every
// speed, except that speed 10 has no factors at all.
void load_factors(emisinv::EmissionFactors& factors) {
  // The unique pointers own the channels and files holds plain pointers to them, so the array must
  // live until the factors are loaded. Areas count from 1; entry 0 stays null.
  std::array<std::unique_ptr<MemoryChannel>, emisinv::kAreas + 1> channel;
  emisinv::FactorFiles files{};
  for (int a = 1; a <= emisinv::kAreas; ++a) {
    // The 10 mph line is replaced in three passes, one for each functional class, so that no class
    // keeps a factor at that speed.
    std::string text = factor_file("AREA");
    for (int c = 0; c < 3; ++c)
      text = replaced(text, factor_line(10, 10.0, 1.0, 2.0), factor_line(10, 0.0, 0.0, 0.0));
    channel[a] = std::make_unique<MemoryChannel>(text);
    files[a] = channel[a].get();
  }
  emisinv::load_emission_factors(files, factors);
}

class VmtPass : public testing::Test {
 protected:
  std::unique_ptr<emisinv::RunState> state = std::make_unique<emisinv::RunState>();
  // Seasonal factors are left at their initial 1.0, so miles go in unadjusted unless a test reads
  // a seasonal file.
  void SetUp() override { load_factors(state->factors); }
  // Lines written for the record.
  std::string add(const VmtRecord& r) {
    // The channel is new for each call, so the result holds this record's lines alone, while sums
    // and flags keep building up.
    MemoryChannel out;
    emisinv::add_record(r, state->seasonal, state->factors, state->sums, state->flags, out);
    return out.written();
  }
  // This reference needs state to be initialized first, which the order of the members ensures. It
  // would dangle if a test replaced state.
  const emisinv::Sums& s = state->sums;
};

TEST_F(VmtPass, SingleRecordAddsItsMilesHoursAndKilogramsEverywhere) {
  // County 7, state 2, FREEWAY, 1234.56 miles at 45.0 mph.
  EXPECT_EQ(add({1917, 7215, 123456, 4500, 8}), "");
  // The expected values are computed in float with the same operations as the pass, so they can be
  // compared exactly; the two EXPECT_NEAR lines tie them to hand-worked figures.
  const float v = 1234.56f;
  const float h = v / 45.0f;
  EXPECT_NEAR(h, 27.4347f, 0.0001f);
  const float co = 10.0f * v / 1000.0f;
  EXPECT_NEAR(co, 12.3456f, 0.00001f);

  EXPECT_EQ(s.grid_vmt[19][17][1], v);
  EXPECT_EQ(s.grid_vmt[19][17][4], v);
  EXPECT_EQ(s.grid_hours[19][17][1], h);
  EXPECT_EQ(s.grid_kg[19][17][1], co);
  // The county sums are kept in double while the figures of a record are float, so each is
  // computed in float and only then widened.
  for (int k : {7, emisinv::kCountyTotal}) {
    EXPECT_EQ(s.county_vmt[k][1], double{v});
    EXPECT_EQ(s.county_vmt[k][4], double{v});
    EXPECT_EQ(s.county_hours[k][4], double{h});
    EXPECT_EQ(s.county_kg[k][1], double{co});
    EXPECT_EQ(s.county_kg[k][2], double{1.0f * v / 1000.0f});
    EXPECT_EQ(s.county_kg[k][3], double{2.0f * v / 1000.0f});
  }
  for (int st : {2, emisinv::kStateTotal}) {
    EXPECT_EQ(s.state_vmt[st][1], double{v});
    EXPECT_EQ(s.state_hours[st][1], double{h});
    EXPECT_EQ(s.state_kg[st][1], double{co});
  }
  EXPECT_EQ(s.county_vmt[7][2], 0.0);
  EXPECT_EQ(s.tvmt, v);
  EXPECT_FALSE(state->flags.data_error);
}

TEST_F(VmtPass, SeasonalFactorAdjustsTheVmt) {
  MemoryChannel seasonal("    7          1.10      0.90      1.00\n");
  MemoryChannel out;
  emisinv::read_seasonal(seasonal, out, state->seasonal, state->flags);
  // The factor for class 2 is 0.90, giving 900 miles and, at 40 mph, 22.5 hours. Using another
  // class's factor would give 1100 or 1000 miles.
  add({1917, 7225, 100000, 4000, 1});  // ARTERIAL, 1000 miles
  const float v = 0.9f * 1000.0f;
  EXPECT_EQ(s.county_vmt[7][2], double{v});
  EXPECT_EQ(s.county_hours[7][2], double{v / 40.0f});
  EXPECT_EQ(s.tvmt, v);
}

// A case can have no lines and still not be counted: the record is valid but belongs to a state or
// county left out of the sums.
struct RecordCase {
  const char* what;
  VmtRecord record;
  std::vector<const char*> lines;  // texts of the lines, in order
  bool counted;                    // adds to the sums
};

class VmtRecordCases : public VmtPass, public testing::WithParamInterface<RecordCase> {};

TEST_P(VmtRecordCases, TestsAndAccumulates) {
  const RecordCase& c = GetParam();
  const std::string written = add(c.record);
  std::string texts;
  // Keeps each line up to the end of IN VMT DATA, which is 11 characters long, and drops the
  // figures. The step past \r\n relies on every line having that ending: after the last one it
  // lands on the size of the text and the loop stops.
  for (std::size_t at = 0; at < written.size(); at = written.find("\r\n", at) + 2)
    texts += written.substr(at, written.find("IN VMT DATA", at) + 11 - at) + "|";
  std::string expected;
  for (const char* l : c.lines) expected += std::string(l) + "|";
  EXPECT_EQ(texts, expected);
  EXPECT_EQ(state->flags.data_error, !c.lines.empty());
  EXPECT_EQ(s.state_vmt[emisinv::kStateTotal][4] != 0.0, c.counted);
  // TVMT is checked only for clean records that don't count, because a faulty record may still add
  // to it.
  if (c.lines.empty() && !c.counted) {
    EXPECT_EQ(s.tvmt, 0.0f);
  }
}

constexpr const char* kCounty = "  BAD COUNTY DESIGNATION IN VMT DATA";
constexpr const char* kX = "  BAD X GRID DESIGNATION IN VMT DATA";
constexpr const char* kY = "  BAD Y GRID DESIGNATION IN VMT DATA";
constexpr const char* kState = "  BAD STATE DESIGNATION IN VMT DATA";
constexpr const char* kClass = "  BAD FUNCTIONAL CLASS IN VMT DATA";
constexpr const char* kSpeed = "  BAD OPERATING SPEED IN VMT DATA";

// Grid numbers split into hundreds and remainder: 3341 and 101 are the accepted corners, while 100
// fails in the second part and 17 in the first. Codes split likewise, 2231 being county 2, state
// 2, class 3. The upper speed limit applies even to records of another state, but the lower one
// only when there are miles to count, so 2.99 passes with zero VMT and 2.0 passes in state 1. The
// case with six faults fixes the order of the lines.
INSTANTIATE_TEST_SUITE_P(
    Edges, VmtRecordCases,
    testing::Values(RecordCase{"speed 3.0", {1917, 7215, 1000, 300, 1}, {}, true},
                    RecordCase{"speed 55.0", {1917, 7215, 1000, 5500, 1}, {}, true},
                    RecordCase{"speed 55.01", {1917, 7215, 1000, 5501, 1}, {kSpeed}, false},
                    RecordCase{"speed 55.01 no VMT", {1917, 7115, 1000, 5501, 1}, {kSpeed}, false},
                    RecordCase{"speed 2.99", {1917, 7215, 1000, 299, 1}, {kSpeed}, false},
                    RecordCase{"speed 2.99 no VMT", {1917, 7215, 0, 299, 1}, {}, false},
                    RecordCase{"speed 2.0 other state", {1917, 7115, 1000, 200, 1}, {}, false},
                    RecordCase{"state 3", {1917, 7315, 1000, 4000, 1}, {}, false},
                    RecordCase{"county 10", {1917, 10215, 1000, 4000, 1}, {}, false},
                    RecordCase{"grid 3341", {3341, 7215, 1000, 4000, 1}, {}, true},
                    RecordCase{"grid 101", {101, 7215, 1000, 4000, 1}, {}, true},
                    RecordCase{"grid 3342", {3342, 7215, 1000, 4000, 1}, {kY}, false},
                    RecordCase{"grid 100", {100, 7215, 1000, 4000, 1}, {kY}, false},
                    RecordCase{"grid 3401", {3401, 7215, 1000, 4000, 1}, {kX}, false},
                    RecordCase{"grid 17", {17, 7215, 1000, 4000, 1}, {kX}, false},
                    RecordCase{"grid -101", {-101, 7215, 1000, 4000, 1}, {kX, kY}, false},
                    RecordCase{"codes 2231", {1917, 2231, 1000, 4000, 1}, {}, true},
                    RecordCase{"county 15", {1917, 15231, 1000, 4000, 1}, {kCounty}, false},
                    RecordCase{"county 0", {1917, 231, 1000, 4000, 1}, {kCounty}, false},
                    RecordCase{"state 5", {1917, 7531, 1000, 4000, 1}, {kState}, false},
                    RecordCase{"state 0", {1917, 7031, 1000, 4000, 1}, {kState}, false},
                    RecordCase{"class 0", {1917, 7205, 1000, 4000, 1}, {kClass}, false},
                    RecordCase{"class 4", {1917, 7245, 1000, 4000, 1}, {kClass}, false},
                    RecordCase{"all six",
                               {3442, 15951, 1000, 6000, 1},
                               {kCounty, kX, kY, kState, kClass, kSpeed},
                               false},
                    RecordCase{"three", {3442, 15231, 1000, 4000, 1}, {kCounty, kX, kY}, false}),
    [](const testing::TestParamInfo<RecordCase>& info) {
      // Spaces, points and minus signs are not allowed in test names, so they become underscores.
      std::string name;
      for (const char* p = info.param.what; *p; ++p)
        name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
      return name;
    });

TEST_F(VmtPass, BadRecordLineShowsTheFieldsAndTheVmtBeforeTheSeasonalFactor) {
  MemoryChannel seasonal("    7          1.10      0.90      1.00\n");
  MemoryChannel out;
  emisinv::read_seasonal(seasonal, out, state->seasonal, state->flags);
  // The line shows 1234.56 as recorded, not the 1358.02 that the factor of 1.10 makes of it.
  EXPECT_EQ(add({3442, 7215, 123456, 6000, 1}),
            records({"  BAD X GRID DESIGNATION IN VMT DATA   34   42    7    2    1   1234.56"
                     "     60.00",
                     "  BAD Y GRID DESIGNATION IN VMT DATA   34   42    7    2    1   1234.56"
                     "     60.00",
                     "  BAD OPERATING SPEED IN VMT DATA   34   42    7    2    1   1234.56"
                     "     60.00"}));
  // A failing record with its county and class in range still adds to TVMT.
  EXPECT_EQ(s.tvmt, 1.1f * 1234.56f);
  EXPECT_EQ(s.county_vmt[emisinv::kCountyTotal][4], 0.0);
}

// The record holds 1234.56 miles, but state 1 is not counted, so its VMT is already zero when the
// error lines are written.
TEST_F(VmtPass, VmtOfOtherStatesShowsAsZeroInTheLine) {
  EXPECT_EQ(add({3442, 7115, 123456, 4000, 1}),
            records({"  BAD X GRID DESIGNATION IN VMT DATA   34   42    7    1    1       .00"
                     "     40.00",
                     "  BAD Y GRID DESIGNATION IN VMT DATA   34   42    7    1    1       .00"
                     "     40.00"}));
}

TEST_F(VmtPass, FailingRecordWithoutCountyOrClassAddsNothingToTvmt) {
  // The first record has no valid county and the second, with 9 as its class, no valid class.
  // Either gap leaves no seasonal factor to look up.
  add({1917, 15215, 1000, 4000, 1});
  add({1917, 7295, 1000, 4000, 1});
  EXPECT_EQ(s.tvmt, 0.0f);
  EXPECT_TRUE(state->flags.data_error);
}

// 1234.56 less 234.56 leaves 1000 miles and 10 kg of CO. The comparisons allow a small tolerance
// because neither value is exact in float.
TEST_F(VmtPass, NegativeVmtSubtracts) {
  add({1917, 7215, 123456, 4500, 1});
  add({1917, 7215, -23456, 4500, 1});
  EXPECT_NEAR(s.county_vmt[7][1], 1000.0, 0.001);
  EXPECT_NEAR(s.county_kg[7][1], 10.0, 0.0001);
  EXPECT_NEAR(s.state_hours[2][4], 1000.0 / 45.0, 0.001);
  EXPECT_NEAR(s.grid_vmt[19][17][4], 1000.0f, 0.001f);
}

// Dividing zero miles by zero speed would give NaN, which would then spoil every sum it was added
// to, so the hours must come out as zero.
TEST_F(VmtPass, ZeroVmtAtZeroSpeedAddsZeroHours) {
  EXPECT_EQ(add({1917, 7215, 0, 0, 1}), "");
  EXPECT_EQ(s.county_hours[7][1], 0.0);
  EXPECT_EQ(s.grid_hours[19][17][4], 0.0f);
  EXPECT_EQ(s.tvmt, 0.0f);
  EXPECT_FALSE(state->flags.data_error);
}

TEST_F(VmtPass, SpeedRowBelowOneHasNoFactorAndNoEmissions) {
  // Speeds are in hundredths: 0, 0.20 and 0.49 mph round to row 0, and the negative ones fall
  // below it. There is no factor row there, so the kilograms must stay zero rather than come from
  // outside the table.
  for (std::int16_t speed : {0, 20, 49, -500, -32767}) {
    EXPECT_EQ(add({1917, 7215, 0, speed, 1}), "") << speed;
    EXPECT_EQ(s.county_kg[7][1], 0.0) << speed;
    EXPECT_FALSE(std::isnan(s.county_hours[7][1]));
  }
  EXPECT_FALSE(state->flags.data_error);
}

TEST_F(VmtPass, RecordAtASpeedWithoutFactorsHasVmtButNoEmissions) {
  // 1000 hundredths is 10 mph, the speed whose factors load_factors set to zero.
  add({1917, 7215, 100000, 1000, 1});  // speed row 10
  EXPECT_EQ(s.county_vmt[7][1], 1000.0);
  EXPECT_EQ(s.county_kg[7][1], 0.0);
}

// What the pass tells its observer, summed in the order and precision of
// the sums.
struct Summing : emisinv::RecordObserver {
  // Pollutants count from 1, so kg[0] is unused. The two vectors get one entry for each call and
  // stay in step with each other.
  double county_vmt = 0, county_hours = 0, county_kg[emisinv::kPollutants + 1] = {};
  std::vector<unsigned> faults;
  std::vector<emisinv::RecordFigures> added;
  void on_record(const VmtRecord&, unsigned f, const emisinv::RecordFigures& a) override {
    faults.push_back(f);
    added.push_back(a);
    county_vmt += a.vmt;
    county_hours += a.hours;
    for (int p = 1; p <= emisinv::kPollutants; ++p) county_kg[p] += a.kg[p];
  }
};

// Compares exactly and leaves out kg[0], which is not a pollutant.
bool same(const emisinv::RecordFigures& a, const emisinv::RecordFigures& b) {
  return a.vmt == b.vmt && a.hours == b.hours && a.kg[1] == b.kg[1] && a.kg[2] == b.kg[2] &&
         a.kg[3] == b.kg[3];
}

TEST_F(VmtPass, RecordFiguresAreWhatThePassAdds) {
  MemoryChannel seasonal(
      "    7          1.10      0.90      1.00\n    8          0.95      1.05      0.90\n");
  MemoryChannel out;
  emisinv::read_seasonal(seasonal, out, state->seasonal, state->flags);
  // The records mix counted ones from two counties, one of another state, one with a bad grid and
  // one with zero miles, so that each way through the pass reaches the observer.
  const std::vector<VmtRecord> records = {
      {1917, 7215, 123456, 4500, 1}, {1917, 7225, 98765, 2349, 2}, {2005, 8235, 55555, 3050, 3},
      {1917, 7115, 100000, 4000, 4},  // another state: counted for nothing
      {3442, 7215, 1000, 4000, 5},    // off the grid
      {1917, 8225, 400000, 5449, 6}, {1917, 7215, 0, 4000, 7}};
  Summing seen;
  for (const VmtRecord& r : records)
    emisinv::add_record(r, state->seasonal, state->factors, state->sums, state->flags, out, &seen);

  // The observer must be called for records that add nothing too; the index i below pairs its
  // entries with the records.
  ASSERT_EQ(seen.added.size(), records.size());
  // Exact equality holds only if the observer adds the same float figures in the same order into a
  // double, as the pass does. Rounding a figure or reordering the additions could break it.
  EXPECT_EQ(seen.county_vmt, s.county_vmt[emisinv::kCountyTotal][4]);
  EXPECT_EQ(seen.county_hours, s.county_hours[emisinv::kCountyTotal][4]);
  for (int p = 1; p <= emisinv::kPollutants; ++p)
    EXPECT_EQ(seen.county_kg[p], s.county_kg[emisinv::kCountyTotal][p]) << p;
  EXPECT_GT(seen.county_kg[1], 0.0);

  for (std::size_t i = 0; i < records.size(); ++i) {
    const vmtrecord::VmtFields f = vmtrecord::decode(records[i]);
    EXPECT_EQ(seen.faults[i], vmtrecord::emission_faults(f)) << i;
    // Clean, counted records must match the figures worked out separately; the rest must have been
    // reported with all figures zero.
    if (seen.faults[i] == 0 && vmtrecord::counted(f.county, f.state))
      EXPECT_TRUE(same(emisinv::record_figures(f, state->seasonal, state->factors), seen.added[i]))
          << i;
    else
      EXPECT_TRUE(same(seen.added[i], {})) << i;
  }
  EXPECT_EQ(seen.faults[4], vmtrecord::bad_east | vmtrecord::bad_north);

  // Travel of another state has figures of its own, from its county's
  // seasonal factor and area.
  const emisinv::RecordFigures other =
      emisinv::record_figures(vmtrecord::decode(records[3]), state->seasonal, state->factors);
  // The record's 1000 miles in county 7 take the freeway factor of 1.10, giving 1100 miles, 27.5
  // hours and 11 kg of CO, although the pass added none of it.
  EXPECT_EQ(other.vmt, 1.10f * 1000.0f);
  EXPECT_EQ(other.hours, other.vmt / 40.0f);
  EXPECT_EQ(other.kg[1], 10.0f * other.vmt / 1000.0f);
  // A county or class outside the tables has none.
  EXPECT_TRUE(same(emisinv::record_figures(vmtrecord::decode({1917, 15215, 1000, 4000, 1}),
                                           state->seasonal, state->factors),
                   {}));
}

struct RowCase {
  float speed;
  int row;
};
class SpeedRow : public testing::TestWithParam<RowCase> {};
// Halves round up: 54.50 gives 55, 54.49 gives 54 and 2.5 gives 3. Speeds above 55 share the last
// row. The result may be below 1, as with 0.49 giving 0, and -4.0 gives -3, as adding a half and
// cutting off the fraction does, so callers must check it before indexing.
TEST_P(SpeedRow, NearestWholeMphCappedAtFiftyFive) {
  EXPECT_EQ(emisinv::speed_row(GetParam().speed), GetParam().row) << GetParam().speed;
}
INSTANTIATE_TEST_SUITE_P(Edges, SpeedRow,
                         testing::Values(RowCase{5450 / 100.0f, 55}, RowCase{5449 / 100.0f, 54},
                                         RowCase{3.0f, 3}, RowCase{2.5f, 3}, RowCase{2.49f, 2},
                                         RowCase{55.0f, 55}, RowCase{80.0f, 55}, RowCase{0.49f, 0},
                                         RowCase{-4.0f, -3}),
                         [](const testing::TestParamInfo<RowCase>& info) {
                           // Speeds such as -4.0 would not make valid test names, so the index is
                           // used.
                           return "case" + std::to_string(info.index);
                         });

TEST_F(VmtPass, RecordsOfOneCellAddUp) {
  add({1917, 7215, 100000, 5000, 1});
  // The digits 7325 are county 7, state 3, class 2. This state is valid but not counted, so its
  // 1000 miles must be absent from the grid and from its own state row.
  add({1917, 7325, 100000, 5000, 2});  // other state: nothing
  add({1917, 8235, 300000, 3000, 3});  // same cell, other county, LOCAL
  EXPECT_EQ(s.grid_vmt[19][17][4], 4000.0f);
  // 1000 miles at 50 mph take 20 hours and 3000 at 30 mph take 100. The cell adds hours record by
  // record and doesn't derive them from an averaged speed.
  EXPECT_EQ(s.grid_hours[19][17][4], 20.0f + 100.0f);
  EXPECT_EQ(s.county_vmt[8][3], 3000.0);
  EXPECT_EQ(s.county_vmt[emisinv::kCountyTotal][4], 4000.0);
  EXPECT_EQ(s.state_vmt[3][4], 0.0);
  EXPECT_EQ(s.tvmt, 4000.0f);
}

}  // namespace
}  // namespace emisinv_test
