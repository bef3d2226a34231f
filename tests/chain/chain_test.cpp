// netinv then emisinv on the example region, as a user runs them: the VMT
// file that netinv writes is read whole by emisinv, and the county totals of
// the report are the decoded records of the counted state.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "emisinv/region.h"
#include "emisinv/run_state.h"
#include "emisinv/seasonal.h"
#include "emisinv/vmt_pass.h"
#include "memory_channel.h"
#include "run_support.h"

namespace emisinv_test {
namespace {

using test_support::MemoryChannel;

const std::string kNetinv = NETINV_PATH;
const std::string kEmisinv = EMISINV_PATH;
const std::string kGenregion = GENREGION_PATH;
const std::filesystem::path kRegion = EXAMPLE_REGION;

// Where a run's input files come from: the bundled example region (made
// by genregion with its defaults when it is not bundled), or genregion
// with options.
struct Region {
  const char* name;
  const char* genregion_options;  // nullptr: the example region
};

// Every record of a VMT file.
std::vector<vmtrecord::VmtRecord> records_of(const std::string& file) {
  std::vector<vmtrecord::VmtRecord> all;
  recio::RecordFile& f = *recio::open_records(file, recio::OpenMode::existing);
  vmtrecord::VmtRecord r;
  while (vmtrecord::read(f, r) == recio::Status::ok) all.push_back(r);
  recio::close(f);
  return all;
}

// The TOTAL column (VMT in thousands) of the fourteen county rows and the
// total row of the county VMT table.
std::vector<double> printed_county_totals(const std::string& report) {
  std::vector<double> totals;
  std::size_t at = report.find("COUNTY VMT AND AVERAGE");
  if (at == std::string::npos) return totals;
  at = report.find(std::string(78, '-'), at);
  at = report.find("\r\n", at) + 2;
  for (int k = 1; k <= emisinv::kCountyTotal; ++k) {
    if (k == emisinv::kCountyTotal) at = report.find("\r\n", at) + 2;  // the two blanks
    const std::string row = report.substr(at, report.find("\r\n", at) - at);
    EXPECT_EQ(row.substr(1, 8), k == emisinv::kCountyTotal
                                    ? emisinv::kTotalLabel
                                    : region::view(region::builtin().county_label[k]));
    totals.push_back(std::atof(row.substr(60, 10).c_str()));
    at = report.find("\r\n", at) + 2;
  }
  return totals;
}

class Chain : public testing::TestWithParam<Region> {
 protected:
  // Fills the scratch directory with the region's input files.
  void lay_out(const Scratch& scratch) const {
    const Region& region = GetParam();
    if (!region.genregion_options && std::filesystem::exists(kRegion / "TRNPLN.IN")) {
      scratch.copy_from(kRegion.string());
      return;
    }
    const std::string command = "'" + kGenregion + "' " +
                                (region.genregion_options ? region.genregion_options : "") +
                                " --out '" + scratch.dir() + "' > /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
  }
};

TEST_P(Chain, NetinvThenEmisinv) {
  Scratch scratch;
  lay_out(scratch);
  ASSERT_TRUE(scratch.exists("TRNPLN.IN"));
  std::filesystem::remove(scratch.path("chain.vmt"));

  const RunResult net = scratch.run(kNetinv, {}, "TRNPLN.IN\nchain.vmt\n");
  ASSERT_EQ(net.status, 0) << net.out << net.err;
  EXPECT_EQ(net.out.find(" No "), std::string::npos) << net.out;
  EXPECT_EQ(net.out.find("Already Exists"), std::string::npos) << net.out;
  const std::vector<vmtrecord::VmtRecord> records = records_of(scratch.path("chain.vmt"));
  ASSERT_FALSE(records.empty());

  const RunResult emis = scratch.run(kEmisinv, {}, "chain.vmt\nchain.prt\n");
  ASSERT_EQ(emis.status, 0) << emis.out << emis.err;
  EXPECT_TRUE(emis.out.ends_with("\r\nStop - Program terminated.\r\n\r\n")) << emis.out;
  const std::string report = scratch.read("chain.prt");
  EXPECT_EQ(report.find("IN VMT DATA"), std::string::npos);
  EXPECT_EQ(report.find("MISSING EMISSIONS FACTOR"), std::string::npos);

  // The seasonal factors of the region, as the program holds them.
  auto run = std::make_unique<emisinv::RunState>();
  {
    recio::TextFile& seasonal =
        *recio::open_text(scratch.path("seasonal"), recio::OpenMode::existing);
    MemoryChannel listing;
    emisinv::read_seasonal(seasonal, listing, run->seasonal, run->flags);
    recio::close(seasonal);
  }

  // Each county's adjusted VMT, summed from the decoded records: state 2
  // only, county 10 left out.
  std::vector<double> county(emisinv::kCountyTotal + 1, 0.0);
  float tvmt = 0.0f;
  for (const vmtrecord::VmtRecord& r : records) {
    const vmtrecord::VmtFields f = vmtrecord::decode(r);
    ASSERT_GE(f.county, 1);
    ASSERT_LE(f.county, emisinv::kCounties);
    ASSERT_GE(f.fclass, 1);
    ASSERT_LE(f.fclass, emisinv::kClasses);
    if (f.state != 2 || f.county == 10) continue;
    const float v = run->seasonal.factor[f.county][f.fclass] * f.vmt;
    county[f.county] += v;
    county[emisinv::kCountyTotal] += v;
    tvmt += v;
  }
  EXPECT_GT(county[emisinv::kCountyTotal], 0.0);
  EXPECT_EQ(county[10], 0.0);

  // The pass itself gives exactly these sums.
  {
    MemoryChannel lines;
    for (const vmtrecord::VmtRecord& r : records)
      emisinv::add_record(r, run->seasonal, run->factors, run->sums, run->flags, lines);
    EXPECT_EQ(lines.written(), "");
    for (int k = 1; k <= emisinv::kCountyTotal; ++k)
      EXPECT_EQ(run->sums.county_vmt[k][emisinv::kTotalSlot], county[k]) << k;
  }

  // And the printed table shows them, in thousands to one decimal.
  const std::vector<double> printed = printed_county_totals(report);
  ASSERT_EQ(printed.size(), static_cast<std::size_t>(emisinv::kCountyTotal));
  for (int k = 1; k <= emisinv::kCountyTotal; ++k)
    EXPECT_NEAR(printed[k - 1], county[k] / 1000.0, 0.05 + 1e-9)
        << region::view(region::builtin().county_label[k]);

  // Only state 2 carries VMT: its row is the TOTAL row.
  std::size_t row = report.find(std::string(78, '-'), report.find("STATE VMT AND AVERAGE"));
  std::vector<std::string> state_rows;
  for (int i = 0; i < 6; ++i) {
    row = report.find("\r\n", row) + 2;
    state_rows.push_back(report.substr(row, report.find("\r\n", row) - row));
  }
  ASSERT_EQ(state_rows[1].substr(0, 9), " NEW JRSY");
  EXPECT_EQ(state_rows[1].substr(9), state_rows[5].substr(9));
  EXPECT_EQ(state_rows[0].substr(9), state_rows[2].substr(9));
  EXPECT_EQ(state_rows[0].find_first_not_of(" .0", 9), std::string::npos) << state_rows[0];

  const std::size_t at = emis.out.find(" TVMT=");
  ASSERT_NE(at, std::string::npos);
  // TVMT is single precision: seven significant digits are printed.
  EXPECT_NEAR(std::atof(emis.out.substr(at + 6, 10).c_str()), tvmt, 0.5 + tvmt * 1e-6);
}

INSTANTIATE_TEST_SUITE_P(Regions, Chain,
                         testing::Values(Region{"example", nullptr},
                                         Region{"larger", "--nodes 3000 --links 9000 --seed 11"}),
                         [](const testing::TestParamInfo<Region>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace emisinv_test
