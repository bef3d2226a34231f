// inventory grid's outputs read by the clients a user reads them with, on a
// small region (the example region's factor files and a VMT file of a few
// records): CDO and xarray read the hours with and without --date, and the
// CSV's seven-digit values add up to emisinv's county and state sums.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "emisinv/region.h"
#include "emisinv/run_state.h"
#include "emisinv/vmt_pass.h"
#include "memory_channel.h"
#include "recio/recio.h"
#include "scratch.h"
#include "vmt_bytes.h"
#include "vmtrecord/vmt_record.h"

namespace {

using test_support::RunResult;
using test_support::Scratch;

const std::string kInventory = INVENTORY_BIN;
const std::string kCdo = "/usr/bin/cdo";

// Counted travel (state 2) in two counties, each in a cell of its own:
// CAMDEN (7) in cell (19, 17) in hours 8 and 18, MERCER (9) in cell
// (25, 30) in hour 8. 16.65 miles is 16.649999618530273 in single precision.
const std::vector<vmtrecord::VmtRecord> kRecords = {
    {1917, 7215, 1665, 4500, 8},
    {1917, 7225, 123456, 2346, 18},
    {2530, 9213, 98765, 3000, 8},
};
struct CountyCell {
  int county, east, north;
};
constexpr CountyCell kCountyCells[] = {{7, 19, 17}, {9, 25, 30}};

void lay_out(const Scratch& s) {
  s.copy_from(EXAMPLE_REGION);
  s.write("small.vmt", test_support::vmt_file(kRecords));
  s.write("seasonal", "");  // every seasonal factor 1.000
}

// emisinv's VMT pass over the small region, in this process.
std::unique_ptr<emisinv::RunState> emisinv_sums(const Scratch& s) {
  auto run = std::make_unique<emisinv::RunState>();
  recio::TextFile& seasonal = *recio::open_text(s.path("seasonal"), recio::OpenMode::existing);
  recio::TextFile* files[emisinv::kAreas + 1] = {};
  emisinv::FactorFiles factor_files{};
  for (int a = 1; a <= emisinv::kAreas; ++a) {
    files[a] = &*recio::open_text(s.path(region::builtin().area_file[a].view()),
                                  recio::OpenMode::existing);
    factor_files[a] = files[a];
  }
  recio::RecordFile& vmt = *recio::open_records(s.path("small.vmt"), recio::OpenMode::existing);
  test_support::MemoryChannel listing;
  emisinv::read_input_tables(seasonal, factor_files, listing, *run);
  emisinv::run_vmt_pass(vmt, run->seasonal, run->factors, run->sums, run->flags, listing);
  recio::close(vmt);
  recio::close(seasonal);
  for (int a = 1; a <= emisinv::kAreas; ++a) recio::close(*files[a]);
  return run;
}

std::vector<std::string> split(const std::string& text, char at) {
  std::vector<std::string> parts;
  std::string part;
  std::istringstream in(text);
  while (std::getline(in, part, at)) parts.push_back(part);
  return parts;
}

bool close_to(double a, double b, double relative) {
  return std::fabs(a - b) <= relative * std::max(std::fabs(a), std::fabs(b));
}

// `cdo infon -fldsum`: each hour's domain total of one variable, by the
// date and time CDO gives the step.
std::map<std::string, double> cdo_hourly_totals(const Scratch& s, const std::string& variable) {
  const RunResult r =
      s.run(kCdo, {"-s", "infon", "-fldsum", "-selname," + variable, s.path("grid.nc")});
  EXPECT_EQ(r.status, 0) << r.err;
  std::map<std::string, double> totals;
  for (const std::string& line : split(r.out, '\n')) {
    // "     8 : 2000-01-01 08:00:00       0        1       0 :     1004.3   : VMT"
    const std::vector<std::string> fields = split(line, ':');
    if (fields.size() < 5 || fields[0].find('-') != std::string::npos) continue;
    std::istringstream step(fields[1] + ":" + fields[2] + ":" + fields[3]);
    std::string date, time;
    step >> date >> time;
    totals[date + " " + time] = std::strtod(fields[4].c_str(), nullptr);
  }
  return totals;
}

struct Day {
  const char* date;      // --date, or nullptr
  const char* shown;     // the day the clients show
  const char* next_day;  // the day of hour 24
  friend void PrintTo(const Day& d, std::ostream* os) { *os << (d.date ? d.date : "no date"); }
};

class GridClients : public testing::TestWithParam<Day> {};

TEST_P(GridClients, CdoAndXarrayReadTheHours) {
  Scratch s;
  lay_out(s);
  const Day day = GetParam();
  std::vector<std::string> args = {"grid", s.dir(), "--vmt", "small.vmt"};
  if (day.date) args.insert(args.end(), {"--date", day.date});
  const RunResult grid = s.run(kInventory, args);
  ASSERT_EQ(grid.status, 0) << grid.err;

  const RunResult info = s.run(kCdo, {"sinfon", s.path("grid.nc")});
  ASSERT_EQ(info.status, 0) << info.err;
  const std::string shown = day.shown;
  for (const std::string& line :
       {"RefTime =  " + shown + " 00:00:00  Units = hours  Calendar = standard",
        std::string("24 steps"), shown + " 01:00:00", shown + " 23:00:00",
        std::string(day.next_day) + " 00:00:00"})
    EXPECT_NE(info.out.find(line), std::string::npos) << line << "\n" << info.out;
  for (const std::string& text : {info.out, info.err}) {
    EXPECT_EQ(text.find("Unsupported"), std::string::npos) << text;
    EXPECT_EQ(text.find("0000-00-00"), std::string::npos) << text;
  }

  // Each hour's domain total at its date and time: hour 8 holds CAMDEN's
  // 16.65 and MERCER's 987.65 miles, hour 18 CAMDEN's 1234.56.
  const std::map<std::string, double> vmt = cdo_hourly_totals(s, "VMT");
  ASSERT_EQ(vmt.size(), 24u);
  for (const auto& [when, total] : vmt) {
    const double want = when == shown + " 08:00:00"   ? 1004.3
                        : when == shown + " 18:00:00" ? 1234.56
                                                      : 0.0;
    EXPECT_TRUE(close_to(total, want, 1e-4)) << when << ": " << total;
  }

  s.write("expect.json", std::string(R"({"nc": ")") + s.path("grid.nc") +
                             R"(", "by_class": false, "crs": false, "date": )" +
                             (day.date ? '"' + std::string(day.date) + '"' : "null") + "}");
  const RunResult checked = s.run("/usr/bin/python3", {GRID_CHECK, "expect.json"});
  EXPECT_EQ(checked.status, 0) << checked.out << checked.err;
}

INSTANTIATE_TEST_SUITE_P(Days, GridClients,
                         testing::Values(Day{nullptr, "2000-01-01", "2000-01-02"},
                                         Day{"2026-07-15", "2026-07-15", "2026-07-16"},
                                         Day{"2024-02-28", "2024-02-28", "2024-02-29"}),
                         [](const testing::TestParamInfo<Day>& info) {
                           return info.param.date ? "date_" + std::string(info.param.shown, 4)
                                                  : std::string("nominal_day");
                         });

// The CSV: seven significant digits, no single-precision noise, and each
// county's cell adds up to emisinv's double county sums, the whole table to
// its state sums.
TEST(GridCsv, SevenDigitValuesAddUpToTheCountyAndStateSums) {
  Scratch s;
  lay_out(s);
  const RunResult grid =
      s.run(kInventory, {"grid", s.dir(), "--vmt", "small.vmt", "--csv", s.path("grid.csv")});
  ASSERT_EQ(grid.status, 0) << grid.err;
  const std::vector<std::string> lines = split(s.read("grid.csv"), '\n');
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], "east,north,hour,vmt,vht,co_kg,nmhc_kg,nox_kg");
  EXPECT_EQ(lines[1].rfind("19,17,8,16.65,0.37,", 0), 0u) << lines[1];
  EXPECT_EQ(lines[2].rfind("19,17,18,1234.56,", 0), 0u) << lines[2];
  EXPECT_EQ(lines[3].rfind("25,30,8,987.65,32.92167,", 0), 0u) << lines[3];

  const auto run = emisinv_sums(s);
  ASSERT_FALSE(run->flags.data_error || run->flags.factor_error);
  const emisinv::Sums& sums = run->sums;
  const int all = emisinv::kTotalSlot;
  double table[5] = {0, 0, 0, 0, 0};
  for (const CountyCell& cc : kCountyCells) {
    double cell[5] = {0, 0, 0, 0, 0};
    for (std::size_t i = 1; i < lines.size(); ++i) {
      const std::vector<std::string> f = split(lines[i], ',');
      ASSERT_EQ(f.size(), 8u) << lines[i];
      for (std::size_t q = 3; q < f.size(); ++q) {
        std::string digits = f[q];
        std::erase(digits, '.');
        digits.erase(0, digits.find_first_not_of('0'));
        EXPECT_LE(digits.find_last_not_of('0') + 1, 7u) << f[q];
        if (std::stoi(f[0]) == cc.east && std::stoi(f[1]) == cc.north)
          cell[q - 3] += std::strtod(f[q].c_str(), nullptr);
      }
    }
    const double county[5] = {sums.county_vmt[cc.county][all], sums.county_hours[cc.county][all],
                              sums.county_kg[cc.county][1], sums.county_kg[cc.county][2],
                              sums.county_kg[cc.county][3]};
    for (int q = 0; q < 5; ++q) {
      EXPECT_GT(county[q], 0.0) << cc.county << " " << q;
      EXPECT_TRUE(close_to(cell[q], county[q], 1e-6))
          << "county " << cc.county << ", column " << q << ": " << cell[q] << " against "
          << county[q];
      table[q] += cell[q];
    }
  }
  const double state[5] = {sums.state_vmt[2][all], sums.state_hours[2][all], sums.state_kg[2][1],
                           sums.state_kg[2][2], sums.state_kg[2][3]};
  for (int q = 0; q < 5; ++q)
    EXPECT_TRUE(close_to(table[q], state[q], 1e-6)) << q << ": " << table[q] << " " << state[q];
}

}  // namespace
