// The VMT pass over a file, which takes the records a block at a time out
// of the read buffer, against the same records added one by one: every sum
// the same to the bit, the same lines in the same order, and the same grid
// tables printed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "emisinv/region.h"
#include "emisinv/reports.h"
#include "fixtures.h"
#include "memory_channel.h"
#include "scratch.h"
#include "vmt_bytes.h"

namespace emisinv_test {
namespace {

using test_support::MemoryChannel;
using vmtrecord::VmtRecord;

// Factors that differ by speed, pollutant, area and class, so that a wrong
// speed row, area or class shows in the sums; speed 20 has none.
void load_varied_factors(emisinv::EmissionFactors& factors) {
  std::vector<std::unique_ptr<MemoryChannel>> channel(emisinv::kAreas + 1);
  emisinv::FactorFiles files{};
  for (int a = 1; a <= emisinv::kAreas; ++a) {
    std::string text;
    for (int c = 1; c <= 3; ++c) {
      text += "AREA " + std::to_string(a) + " CLASS " + std::to_string(c) + "\n   MPH\n";
      for (int s = 1; s <= emisinv::kTopSpeed; ++s) {
        const double base = s == 20 ? 0.0 : 1.0 + 0.37 * s + 0.011 * a * c;
        text += factor_line(s, 10.0 * base, 1.3 * base, 2.9 * base / c) + "\n";
      }
    }
    channel[a] = std::make_unique<MemoryChannel>(text);
    files[a] = channel[a].get();
  }
  emisinv::load_emission_factors(files, factors);
}

// Seasonal factors off 1.0, one of them 0.0 (a bad factor that the pass
// still applies).
void load_varied_seasonal(emisinv::RunState& run) {
  MemoryChannel seasonal(
      "    6          1.10      0.90      1.03\n"
      "    7          0.87      1.13      0.00\n"
      "    8          1.01      0.99      1.07\n");
  MemoryChannel listing;
  emisinv::read_seasonal(seasonal, listing, run.seasonal, run.flags);
}

std::int16_t codes(int county, int state, int fclass) {
  return static_cast<std::int16_t>(1000 * county + 100 * state + 10 * fclass + 1);
}

// Records as netinv writes them, link by link: each link of one class code
// and one to four cells, hour by hour; with links of other states, of the
// excluded county, of zero and negative VMT, speeds on the test limits and,
// now and then, a record with a bad field.
std::vector<VmtRecord> varied_records(unsigned seed, int links) {
  std::mt19937 random(seed);
  const auto pick = [&](int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(random);
  };
  std::vector<VmtRecord> records;
  for (int l = 0; l < links; ++l) {
    const int kind = pick(0, 9);
    int county = pick(6, 9), state = 2;
    if (kind == 0) state = pick(0, 1) == 0 ? 1 : 3;  // another state
    if (kind == 1) county = 10;                      // the excluded county
    if (kind == 2) county = pick(1, 5), state = 1;
    const std::int16_t pcodes = codes(county, state, pick(1, 3));
    const int cells = pick(1, 4);
    std::int16_t grid[4];
    for (auto& g : grid) g = static_cast<std::int16_t>(100 * pick(1, 33) + pick(1, 41));
    const int links_alike = pick(0, 3) == 0 ? 2 : 1;  // a link of the same codes after it
    for (int again = 0; again < links_alike; ++again)
      for (std::int16_t h = 1; h <= 24; ++h)
        for (int k = 0; k < cells; ++k) {
          VmtRecord r{grid[k], pcodes, pick(1, 400000), static_cast<std::int16_t>(pick(300, 5500)),
                      h};
          switch (pick(0, 60)) {
            case 0:
              r.pvmt = 0;
              break;
            case 1:
              r.pvmt = -pick(1, 5000);
              break;
            case 2:
              r.psped = 300;
              break;
            case 3:
              r.psped = 5500;
              break;
            case 4:
              r.psped = 2000;
              break;  // no factors at 20 mph
            case 5:
              r.psped = static_cast<std::int16_t>(pick(-50, 299)), r.pvmt = 0;
              break;
            case 6:
              r.psped = 5449;
              break;
            default:
              break;
          }
          if (pick(0, 400) == 0) {
            switch (pick(0, 7)) {
              case 0:
                r.pgrid = 3342;
                break;
              case 1:
                r.pgrid = 100;
                break;
              case 2:
                r.pgrid = -101;
                break;
              case 3:
                r.pcodes = codes(15, 2, 1);
                break;
              case 4:
                r.pcodes = codes(7, 5, 2);
                break;
              case 5:
                r.pcodes = codes(7, 2, 4);
                break;
              case 6:
                r.psped = 5501;
                break;
              case 7:
                r.psped = 299;
                break;
            }
          }
          records.push_back(r);
        }
  }
  return records;
}

// Every call an observer gets, as bytes: the record, the faults, the
// figures.
class CallLog final : public emisinv::RecordObserver {
 public:
  void on_record(const VmtRecord& record, unsigned faults,
                 const emisinv::RecordFigures& added) override {
    std::string call(sizeof record + sizeof faults + sizeof added, '\0');
    std::memcpy(call.data(), &record, sizeof record);
    std::memcpy(call.data() + sizeof record, &faults, sizeof faults);
    std::memcpy(call.data() + sizeof record + sizeof faults, &added, sizeof added);
    calls.push_back(call);
  }
  std::vector<std::string> calls;
};

class BlockPass : public testing::Test {
 protected:
  std::unique_ptr<emisinv::RunState> by_file = std::make_unique<emisinv::RunState>();
  std::unique_ptr<emisinv::RunState> one_by_one = std::make_unique<emisinv::RunState>();
  test_support::Scratch scratch;
  MemoryChannel file_lines, record_lines;

  void SetUp() override {
    for (emisinv::RunState* run : {by_file.get(), one_by_one.get()}) {
      load_varied_factors(run->factors);
      load_varied_seasonal(*run);
    }
  }

  CallLog* file_log = nullptr;
  CallLog* record_log = nullptr;

  // The records through the file and one by one.
  void pass(const std::vector<VmtRecord>& records) {
    scratch.write("vmt.dat", test_support::vmt_file(records));
    recio::RecordFile& file =
        *recio::open_records(scratch.path("vmt.dat"), recio::OpenMode::existing);
    emisinv::run_vmt_pass(file, by_file->seasonal, by_file->factors, by_file->sums, by_file->flags,
                          file_lines, file_log);
    recio::close(file);
    for (const VmtRecord& r : records)
      emisinv::add_record(r, one_by_one->seasonal, one_by_one->factors, one_by_one->sums,
                          one_by_one->flags, record_lines, record_log);
  }

  void expect_same_sums() {
    const emisinv::Sums& a = by_file->sums;
    const emisinv::Sums& b = one_by_one->sums;
    const auto same = [](const auto& x, const auto& y) {
      static_assert(sizeof x == sizeof y);
      return std::memcmp(&x, &y, sizeof x) == 0;
    };
    EXPECT_TRUE(same(a.grid_vmt, b.grid_vmt));
    EXPECT_TRUE(same(a.grid_hours, b.grid_hours));
    EXPECT_TRUE(same(a.grid_kg, b.grid_kg));
    EXPECT_TRUE(same(a.county_vmt, b.county_vmt));
    EXPECT_TRUE(same(a.county_hours, b.county_hours));
    EXPECT_TRUE(same(a.county_kg, b.county_kg));
    EXPECT_TRUE(same(a.state_vmt, b.state_vmt));
    EXPECT_TRUE(same(a.state_hours, b.state_hours));
    EXPECT_TRUE(same(a.state_kg, b.state_kg));
    EXPECT_TRUE(same(a.tvmt, b.tvmt)) << a.tvmt << " " << b.tvmt;
    EXPECT_EQ(by_file->flags.data_error, one_by_one->flags.data_error);
    EXPECT_EQ(file_lines.written(), record_lines.written());
  }

  // Every table, the grid tables included.
  static std::string printed(const emisinv::RunState& run) {
    MemoryChannel out;
    emisinv::print_reports(out, run.sums, run.factors, false, false);
    return out.written();
  }
};

TEST_F(BlockPass, ManyBlocksWithBadRecordsAddUpAsRecordByRecord) {
  // About 30000 records: many blocks and read buffers, records across a
  // buffer's end, and about 70 bad records among them.
  const std::vector<VmtRecord> records = varied_records(1, 400);
  ASSERT_GT(records.size(), 20000u);
  pass(records);
  expect_same_sums();
  EXPECT_NE(file_lines.written(), "");
  EXPECT_NE(by_file->sums.county_vmt[emisinv::kCountyTotal][4], 0.0);
  EXPECT_EQ(printed(*by_file), printed(*one_by_one));
}

TEST_F(BlockPass, CleanFilesOfOtherSeedsAddUpAsRecordByRecord) {
  for (unsigned seed : {2u, 3u, 4u}) {
    std::vector<VmtRecord> records = varied_records(seed, 150);
    std::erase_if(records, [](const VmtRecord& r) {
      return vmtrecord::emission_faults(vmtrecord::decode(r)) != 0;
    });
    pass(records);
    scratch.remove("vmt.dat");
  }
  expect_same_sums();
  EXPECT_EQ(file_lines.written(), "");
  EXPECT_EQ(printed(*by_file), printed(*one_by_one));
}

TEST_F(BlockPass, ObserverIsToldOfEveryRecordAsRecordByRecord) {
  CallLog by_file_calls, one_by_one_calls;
  file_log = &by_file_calls;
  record_log = &one_by_one_calls;
  const std::vector<VmtRecord> records = varied_records(6, 200);
  pass(records);
  expect_same_sums();
  ASSERT_EQ(by_file_calls.calls.size(), records.size());
  EXPECT_TRUE(by_file_calls.calls == one_by_one_calls.calls);
}

TEST_F(BlockPass, SumsThatDoNotStartAtZeroAreStillAddedToExactly) {
  // Totals that differ from the counted state's row before the pass.
  for (emisinv::RunState* run : {by_file.get(), one_by_one.get()}) {
    run->sums.state_vmt[2][1] = 0.1;
    run->sums.county_vmt[emisinv::kCountyTotal][4] = 0.3;
  }
  pass(varied_records(5, 60));
  expect_same_sums();
}

TEST_F(BlockPass, BadRecordAtEachPlaceOfARunIsFoundAsRecordByRecord) {
  // Runs of 21 and 41 records, counted and not, each with one bad field at
  // one place: the pass takes runs sixteen (uncounted, with AVX2), eight
  // and four records a step, then one.
  // The bad fields and the lines each gives in a counted and in an
  // uncounted run.
  struct Bad {
    std::int16_t pgrid, psped;
    int counted_lines, uncounted_lines;
  };
  const Bad bad[] = {{100, 4000, 1, 1},    {142, 4000, 1, 1},  {3342, 4000, 1, 1},
                     {3441, 4000, 1, 1},   {1200, 4000, 1, 1}, {-101, 4000, 2, 2},
                     {-32768, 4000, 2, 2}, {0, 4000, 2, 2},    {709, 5501, 1, 1},
                     {709, 299, 1, 0}};
  std::vector<VmtRecord> records;
  long lines_expected = 0;
  for (const bool counted : {true, false})
    for (const Bad& b : bad)
      for (const int length : {21, 41})
        for (int place = 0; place < length; ++place) {
          const std::int16_t pcodes = counted ? codes(7, 2, 2) : codes(3, 1, 1);
          for (int i = 0; i < length; ++i) {
            VmtRecord r{static_cast<std::int16_t>(1203 + i % 3), pcodes, 1000 + 7 * i, 3300, 9};
            if (i == place) r.pgrid = b.pgrid, r.psped = b.psped;
            records.push_back(r);
          }
          for (int i = 0; i < 5; ++i) records.push_back({2222, codes(8, 2, 3), 5000, 4500, 9});
          lines_expected += counted ? b.counted_lines : b.uncounted_lines;
        }
  pass(records);
  expect_same_sums();
  const std::string lines = file_lines.written();
  EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), lines_expected);
}

TEST_F(BlockPass, FileWithoutRecordsAddsNothing) {
  pass({});
  expect_same_sums();
  EXPECT_EQ(by_file->sums.tvmt, 0.0f);
}

}  // namespace
}  // namespace emisinv_test
