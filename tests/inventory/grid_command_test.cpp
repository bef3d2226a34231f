// inventory grid as a user runs it, on the example region and on a region
// made by genregion: the grid adds up to emisinv's report, cell by cell to
// its grid tables, and its file is read by xarray, gdalinfo and ncdump.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "emisinv/region.h"
#include "emisinv/reports.h"
#include "emisinv/run_state.h"
#include "emisinv/vmt_pass.h"
#include "memory_channel.h"
#include "recio/recio.h"
#include "scratch.h"
#include "vmt_bytes.h"
#include "vmtrecord/vmt_record.h"

namespace {

using test_support::MemoryChannel;
using test_support::RunResult;
using test_support::Scratch;

const std::string kInventory = INVENTORY_BIN;
const std::string kNetinv = NETINV_BIN;
const std::string kEmisinv = EMISINV_BIN;
const std::string kGenregion = GENREGION_BIN;
const std::filesystem::path kRegion = EXAMPLE_REGION;

// emisinv's own run of the region, in this process: its sums, its listing
// as the program prints it, and the same listing's two grid tables.
struct EmisinvRun {
  emisinv::RunState state;
  std::string listing;
  std::string grid_tables;
};

void run_emisinv_here(const Scratch& s, const std::string& vmt, EmisinvRun& run) {
  recio::TextFile& seasonal = *recio::open_text(s.path("seasonal"), recio::OpenMode::existing);
  recio::TextFile* files[emisinv::kAreas + 1] = {};
  emisinv::FactorFiles factor_files{};
  for (int a = 1; a <= emisinv::kAreas; ++a) {
    files[a] = &*recio::open_text(s.path(region::builtin().area_file[a].view()),
                                  recio::OpenMode::existing);
    factor_files[a] = files[a];
  }
  recio::RecordFile& records = *recio::open_records(s.path(vmt), recio::OpenMode::existing);
  MemoryChannel listing;
  emisinv::read_input_tables(seasonal, factor_files, listing, run.state);
  emisinv::run_vmt_pass(records, run.state.seasonal, run.state.factors, run.state.sums,
                        run.state.flags, listing);
  emisinv::print_reports(listing, run.state.sums, run.state.factors, emisinv::kSuppressGridVmt,
                         emisinv::kSuppressGridPollutants);
  run.listing = listing.written();
  MemoryChannel grid;
  emisinv::print_grid_vmt_table(grid, run.state.sums);
  emisinv::print_grid_pollutant_table(grid, run.state.sums);
  run.grid_tables = grid.written();
  recio::close(records);
  recio::close(seasonal);
  for (int a = 1; a <= emisinv::kAreas; ++a) recio::close(*files[a]);
}

RunResult check_with_python(const Scratch& s, const std::string& json) {
  s.write("expect.json", json);
  return s.run("/usr/bin/python3", {GRID_CHECK, "expect.json"});
}

struct Region {
  const char* name;
  const char* genregion_options;  // nullptr: the example region
  friend void PrintTo(const Region& r, std::ostream* os) { *os << r.name; }
};

class GridOnRegion : public testing::TestWithParam<Region> {
 protected:
  void lay_out(const Scratch& s) {
    if (!GetParam().genregion_options) {
      s.copy_from(kRegion.string());
    } else {
      std::vector<std::string> args = {"--out", s.dir()};
      std::string word;
      for (const char* c = GetParam().genregion_options;; ++c) {
        if (*c == ' ' || *c == '\0') {
          if (!word.empty()) args.push_back(word);
          word.clear();
          if (*c == '\0') break;
        } else {
          word += *c;
        }
      }
      const auto r = s.run(kGenregion, args);
      ASSERT_EQ(r.status, 0) << r.out << r.err;
    }
    const RunResult net = s.run(kNetinv, {}, "TRNPLN.IN\nregion.vmt\n");
    ASSERT_EQ(net.status, 0) << net.out << net.err;
    const RunResult emis = s.run(kEmisinv, {}, "region.vmt\nREPORT.PRT\n");
    ASSERT_EQ(emis.status, 0) << emis.out << emis.err;
    console_ = emis.out;
  }

  std::string console_;  // emisinv's, with its TVMT line
};

TEST_P(GridOnRegion, AddsUpToTheReportAndItsGridTables) {
  Scratch s;
  lay_out(s);
  if (HasFatalFailure()) return;
  auto emis = std::make_unique<EmisinvRun>();
  run_emisinv_here(s, "region.vmt", *emis);
  // The run in this process is the program's run.
  ASSERT_EQ(emis->listing, s.read("REPORT.PRT"));
  s.write("GRID.PRT", emis->grid_tables);

  const RunResult grid =
      s.run(kInventory, {"grid", s.dir(), "--csv", s.path("grid.csv"), "--by-class", "--date",
                         "2026-07-15", "--crs", "EPSG:26918", "--map", s.path("nox.svg")});
  ASSERT_EQ(grid.status, 0) << grid.out << grid.err;
  EXPECT_EQ(grid.err, "");

  const emisinv::Sums& sums = emis->state.sums;
  const int st = 2, all_slot = emisinv::kTotalSlot;
  char totals[512];
  std::snprintf(totals, sizeof totals,
                R"({"VMT": %.17g, "VHT": %.17g, "CO": %.17g, "NMHC": %.17g, "NOX": %.17g})",
                sums.state_vmt[st][all_slot], sums.state_hours[st][all_slot], sums.state_kg[st][1],
                sums.state_kg[st][2], sums.state_kg[st][3]);
  // Only the counted state carries travel: its totals are the report's.
  EXPECT_EQ(sums.state_vmt[st][all_slot], sums.state_vmt[emisinv::kStateTotal][all_slot]);
  EXPECT_GT(sums.state_vmt[st][all_slot], 0.0);
  // The file's values are the grid's double sums in single precision, each
  // within 2^-24 of its own, all of one sign: their totals are the report's
  // state totals to 2^-24 (and the order of the double additions). The
  // CSV's, to 7 significant digits, to 5e-7.
  const RunResult checked = check_with_python(
      s, std::string(R"({"nc": ")") + s.path("grid.nc") +
             R"(", "by_class": true, "date": "2026-07-15", "crs": true, "totals": )" + totals +
             R"(, "totals_rel": 6e-8, "csv_rel": 5e-7, "grid_report": ")" + s.path("GRID.PRT") +
             R"(", "csv": ")" + s.path("grid.csv") + R"("})");
  EXPECT_EQ(checked.status, 0) << checked.out << checked.err;
  std::printf("%s", checked.out.c_str());  // the reconciliation figures

  // The TVMT line is no total of the report's: the same adjusted VMT added
  // in single precision, a running sum that drifts further from the state
  // total than the grid's figures.
  // The record "  TVMT=" shows as " TVMT=" (its first character is carriage
  // control), the sum to 7 significant digits.
  const std::size_t at = console_.find(" TVMT=");
  ASSERT_NE(at, std::string::npos) << console_;
  const double shown = std::atof(console_.c_str() + at + 6);
  EXPECT_LE(std::fabs(shown - sums.tvmt), 0.5 * std::pow(10.0, std::floor(std::log10(shown)) - 6))
      << console_;
  const double state = sums.state_vmt[st][all_slot];
  EXPECT_GT(std::fabs(sums.tvmt - state), 6e-8 * state) << sums.tvmt << " against " << state;
  if (!GetParam().genregion_options) {  // the figures docs/grid.md quotes
    EXPECT_EQ(sums.tvmt, 8426269.0f);
    EXPECT_EQ(std::round(state * 10) / 10, 8426275.4);
  }

  // GDAL finds the grid's place and CRS; ncdump shows the CF attributes.
  const RunResult gdal = s.run("/usr/bin/gdalinfo", {"NETCDF:" + s.path("grid.nc") + ":NOX"});
  ASSERT_EQ(gdal.status, 0) << gdal.err;
  for (const char* line :
       {"Size is 33, 41", "Origin = (390.000000000000000,4500.000000000000000)",
        "Pixel Size = (5.000000000000000,-5.000000000000000)", "PROJCRS[\"NAD83 / UTM zone 18N\"",
        "LENGTHUNIT[\"kilometre\",1000", "Band 24 ", "NETCDF_DIM_time=24"})
    EXPECT_NE(gdal.out.find(line), std::string::npos) << line << "\n" << gdal.out;
  const RunResult dump = s.run("/usr/bin/ncdump", {"-h", s.path("grid.nc")});
  ASSERT_EQ(dump.status, 0) << dump.err;
  for (const char* line :
       {":Conventions = \"CF-1.10\" ;", "float NOX(time, y, x) ;", "NOX:units = \"kg\" ;",
        "NOX:cell_methods = \"time: sum\" ;", "NOX:grid_mapping = \"crs\" ;",
        "float NOX_by_class(time, class, y, x) ;",
        "x:standard_name = \"projection_x_coordinate\" ;", "y:bounds = \"y_bnds\" ;",
        "time:units = \"hours since 2026-07-15 00:00:00\" ;",
        "crs:grid_mapping_name = \"transverse_mercator\" ;",
        ":input_sha256 = ", ":travel = \"counted\" ;"})
    EXPECT_NE(dump.out.find(line), std::string::npos) << line << "\n" << dump.out;
  EXPECT_NE(s.read("nox.svg").find("<svg"), std::string::npos);

  // Every record of the domain with its own figures: more than the report.
  const RunResult all =
      s.run(kInventory, {"grid", s.dir(), "--all-states", "-o", s.path("all.nc")});
  ASSERT_EQ(all.status, 0) << all.err;
  double want[5] = {0, 0, 0, 0, 0};
  recio::RecordFile& file = *recio::open_records(s.path("region.vmt"), recio::OpenMode::existing);
  for (vmtrecord::VmtRecord r; vmtrecord::read(file, r) == recio::Status::ok;) {
    const vmtrecord::VmtFields f = vmtrecord::decode(r);
    ASSERT_EQ(vmtrecord::emission_faults(f), 0u);
    const emisinv::RecordFigures fig =
        emisinv::record_figures(f, emis->state.seasonal, emis->state.factors);
    const float each[5] = {fig.vmt, fig.hours, fig.kg[1], fig.kg[2], fig.kg[3]};
    for (int q = 0; q < 5; ++q) want[q] += each[q];
  }
  recio::close(file);
  EXPECT_GT(want[0], sums.state_vmt[st][all_slot]);
  std::snprintf(totals, sizeof totals,
                R"({"VMT": %.17g, "VHT": %.17g, "CO": %.17g, "NMHC": %.17g, "NOX": %.17g})",
                want[0], want[1], want[2], want[3], want[4]);
  const RunResult all_checked = check_with_python(
      s, std::string(R"({"nc": ")") + s.path("all.nc") +
             R"(", "by_class": false, "date": null, "crs": false, "totals": )" + totals + "}");
  EXPECT_EQ(all_checked.status, 0) << all_checked.out << all_checked.err;
}

INSTANTIATE_TEST_SUITE_P(
    Regions, GridOnRegion,
    testing::Values(Region{"example", nullptr},
                    Region{"generated", "--nodes 3000 --links 9000 --seed 11"}),
    [](const testing::TestParamInfo<Region>& info) { return std::string(info.param.name); });

// The example region's factor files with a VMT file of the test's records.
void lay_out_small(const Scratch& s, const std::vector<vmtrecord::VmtRecord>& records) {
  s.copy_from(kRegion.string());
  s.write("small.vmt", test_support::vmt_file(records));
}

// One record goes to its own cell, hour and class with exactly the figures
// emisinv's record function gives it; a record of another state only with
// --all-states.
TEST(Grid, RecordLandsInItsCellHourAndClass) {
  Scratch s;
  // Cell (19, 17), county 7, state 2, class 2, 1234.56 miles at 23.46 mph,
  // hour 8; and the same travel in county 3 (state 1), class 1, hour 24.
  const vmtrecord::VmtRecord counted{1917, 7225, 123456, 2346, 8};
  const vmtrecord::VmtRecord other{3341, 3113, 50000, 4500, 24};
  lay_out_small(s, {counted, other});
  auto emis = std::make_unique<EmisinvRun>();
  run_emisinv_here(s, "small.vmt", *emis);
  const auto& st = emis->state;
  const auto figures = [&](const vmtrecord::VmtRecord& r, int e, int n, int h, int c) {
    const emisinv::RecordFigures f =
        emisinv::record_figures(vmtrecord::decode(r), st.seasonal, st.factors);
    char row[256];
    std::snprintf(row, sizeof row, "[%d, %d, %d, %d, %.9g, %.9g, %.9g, %.9g, %.9g]", e, n, h, c,
                  f.vmt, f.hours, f.kg[1], f.kg[2], f.kg[3]);
    return std::string(row);
  };
  const std::string zero_other = "[33, 41, 24, 0, 0, 0, 0, 0, 0]";

  for (const bool all_states : {false, true}) {
    std::vector<std::string> args = {"grid", s.dir(), "--vmt", "small.vmt", "--by-class"};
    if (all_states) args.push_back("--all-states");
    if (all_states) args.insert(args.end(), {"--map", s.path("map.svg")});
    const RunResult r = s.run(kInventory, args);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string cells = figures(counted, 19, 17, 8, 0) + ", " +
                              figures(counted, 19, 17, 8, 2) + ", " +
                              (all_states ? figures(other, 33, 41, 24, 1) : zero_other);
    const RunResult checked = check_with_python(
        s, R"({"nc": ")" + s.path("grid.nc") +
               R"(", "by_class": true, "date": null, "crs": false, "cells": [)" + cells + "]}");
    EXPECT_EQ(checked.status, 0) << all_states << checked.out << checked.err;
    const RunResult dump = s.run("/usr/bin/ncdump", {"-h", s.path("grid.nc")});
    EXPECT_NE(dump.out.find(all_states ? ":travel = \"all_states\"" : ":travel = \"counted\""),
              std::string::npos);
  }
}

// A run that fails writes nothing and leaves an existing file as it was;
// emisinv's lines for the fault go to standard error.
struct Failure {
  const char* name;
  int status;
  const char* err;  // a line standard error must hold
};

TEST(Grid, FailureWritesNothing) {
  const vmtrecord::VmtRecord good{1917, 7225, 123456, 2346, 8};
  const vmtrecord::VmtRecord bad_east{3417, 7225, 100, 2346, 8};
  const Failure cases[] = {
      {"missing factors", 13, " MISSING EMISSIONS FACTOR"},
      {"bad record", 33, "  BAD X GRID DESIGNATION IN VMT DATA"},
      {"bad seasonal factor", 33, " BAD SEASONAL VMT FACTOR"},
      {"bad hour", 33, "HOUR 25 OUTSIDE 1-24"},
      {"missing VMT file", 2, "none.vmt"},  // refused before anything is read
  };
  for (const Failure& f : cases) {
    Scratch s;
    const std::string name = f.name;
    lay_out_small(s, {good, name == "bad record" ? bad_east
                            : name == "bad hour" ? vmtrecord::VmtRecord{1917, 7225, 100, 2346, 25}
                                                 : good});
    if (name == "missing factors") s.write("FAPA05ST.MD", "");
    if (name == "bad seasonal factor")
      s.write("seasonal", "    7          2.0       1.0       1.0\n");
    s.write("grid.nc", "old");
    const RunResult r = s.run(kInventory, {"grid", s.dir(), "--vmt",
                                           name == "missing VMT file" ? "none.vmt" : "small.vmt",
                                           "--csv", s.path("grid.csv")});
    EXPECT_EQ(r.status, f.status) << f.name << "\n" << r.err;
    EXPECT_NE(r.err.find(f.err), std::string::npos) << f.name << "\n" << r.err;
    EXPECT_EQ(r.out, "") << f.name;
    EXPECT_EQ(s.read("grid.nc"), "old") << f.name;
    EXPECT_FALSE(s.exists("grid.csv")) << f.name;
    std::vector<std::string> left = s.files();
    for (const std::string& file : left)
      EXPECT_EQ(file.find(".tmp-"), std::string::npos) << f.name << ": " << file;
  }
}

// Outputs replace what they name as the other commands' do: through a link
// the file it names, with that file's mode; a pipe is written, not replaced.
TEST(Grid, OutputsReplaceTheFileALinkNamesAndWriteAPipe) {
  Scratch s;
  lay_out_small(s, {vmtrecord::VmtRecord{1917, 7225, 123456, 2346, 8}});
  s.write("kept.nc", "old");
  s.set_mode("kept.nc", 0640);
  std::filesystem::create_symlink("kept.nc", s.path("grid.nc"));
  ASSERT_EQ(::mkfifo(s.path("pipe").c_str(), 0600), 0);
  const RunResult r = s.run(
      "/bin/sh", {"-c",
                  "timeout 60 cat pipe > piped.csv & \"$1\" grid . --vmt small.vmt --csv pipe; "
                  "status=$?; wait; exit $status",
                  "sh", kInventory});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(std::filesystem::is_symlink(s.path("grid.nc")));
  EXPECT_EQ(s.read("kept.nc").substr(1, 3), "HDF");
  struct stat st {};
  ASSERT_EQ(::stat(s.path("kept.nc").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(::lstat(s.path("pipe").c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  EXPECT_EQ(s.read("piped.csv").substr(0, 11), "east,north,");
  for (const std::string& file : s.files())
    EXPECT_EQ(file.find(".tmp-"), std::string::npos) << file;
}

TEST(Grid, WrongCommandLineIsStatusTwo) {
  const std::vector<std::vector<std::string>> lines = {
      {"grid", "--date", "2026-02-30"},
      {"grid", "--frobnicate"},
      {"grid", "a", "b"},
      {"grid", "--map", "m.svg", "--map-of", "SO2"},
      {"grid", "--map-of", "NOX:25"},
      {"grid", "--csv", "x.nc", "-o", "x.nc"},
      {"grid", "--vmt"}};
  for (const auto& args : lines) {
    Scratch s;
    const RunResult r = s.run(kInventory, args);
    EXPECT_EQ(r.status, 2) << args.back();
    EXPECT_NE(r.err.find("--help"), std::string::npos) << r.err;
    EXPECT_TRUE(s.files().empty());
  }
  Scratch s;
  const RunResult help = s.run(kInventory, {"grid", "--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("--all-states"), std::string::npos);
}

}  // namespace
