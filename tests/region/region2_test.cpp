// examples/region2, a region of its own REGION: genregion makes its inputs
// from that file, and the whole chain runs on it with its own counties,
// states, areas and grid; a label changed in its REGION changes only that
// county's rows; a broken one stops the run before anything is made.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "region/region_file.h"
#include "scratch.h"

namespace {

using test_support::RunResult;
using test_support::Scratch;

const std::string kRegion2 = REGION2_DIR;

// The lines of `text` from the one holding `heading` on, `count` of them,
// without their line ends.
std::vector<std::string> lines_after(const std::string& text, const std::string& heading, int skip,
                                     int count) {
  std::vector<std::string> out;
  std::size_t at = text.find(heading);
  if (at == std::string::npos) return out;
  for (int i = 0; i < skip; ++i) at = text.find("\r\n", at) + 2;
  for (int i = 0; i < count && at < text.size(); ++i) {
    const std::size_t end = text.find("\r\n", at);
    out.push_back(text.substr(at, end - at));
    at = end + 2;
  }
  return out;
}

TEST(Region2, GenregionMakesItsInputsFromItsRegion) {
  Scratch s;
  const RunResult made =
      s.run(GENREGION_BIN, {"--region", kRegion2 + "/REGION", "--out", s.dir()}, "");
  ASSERT_EQ(made.status, 0) << made.err;
  for (const std::string& name : s.files())
    EXPECT_EQ(s.read(name), test_support::slurp(kRegion2 + "/" + name)) << name;
  EXPECT_EQ(s.files().size(), 9u);  // REGION, four factor files, the cards, seasonal, two areas
}

TEST(Region2, TheChainRunsCleanWithTheRegionsTables) {
  Scratch s;
  s.copy_from(kRegion2);
  const RunResult r = s.run(INVENTORY_BIN, {"run"}, "");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_NE(r.out.find("emisinv  status 0"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("TVMT 17968720."), std::string::npos) << r.out;
  const std::string report = s.read("REPORT.PRT");
  EXPECT_EQ(lines_after(report, "COUNTY VMT AND AVERAGE", 7, 8),
            (std::vector<std::string>{
                "   HARBOR    3820.8   42.9    1264.6   20.9    1139.8   16.4    6225.2   28.4",
                "  BAYSIDE    4881.5   29.3     393.8   13.7    1033.2   11.3    6308.4   22.0",
                "   UPLAND    3518.1   38.2    1146.5   20.9     770.4   16.8    5435.0   28.2",
                "    RIDGE        .0     .0        .0     .0        .0     .0        .0     .0",
                "   VALLEY        .0     .0        .0     .0        .0     .0        .0     .0",
                "   FOREST        .0     .0        .0     .0        .0     .0        .0     .0",
                "  ",
                "    TOTAL   12220.3   35.2    2804.9   19.4    2943.4   14.3   17968.7   25.7",
            }));
  EXPECT_EQ(lines_after(report, "COUNTY TOTALS BY POLLUTANT", 6, 3),
            (std::vector<std::string>{"   HARBOR   78315.2    4844.4    9714.8",
                                      "  BAYSIDE   83259.1    5149.1    9768.1",
                                      "   UPLAND   65403.0    4045.9    8119.3"}));
  // Its two states and its two areas' title lines, nothing of the built-in region.
  EXPECT_NE(report.find("\r\n    COAST   12220.3"), std::string::npos);
  EXPECT_NE(report.find("\r\n   INLAND        .0"), std::string::npos);
  EXPECT_NE(report.find("\r\n1COAST  ; EMISSION FACTORS"), std::string::npos);
  EXPECT_NE(report.find("\r\n INLAND ; EMISSION FACTORS"), std::string::npos);
  EXPECT_EQ(report.find("PHILA"), std::string::npos);
  EXPECT_NE(s.read("run.json").find("\"REGION\""), std::string::npos);
}

TEST(Region2, ALabelChangedInItsRegionChangesOnlyThatCountysRows) {
  Scratch plain, changed;
  plain.copy_from(kRegion2);
  changed.copy_from(kRegion2);
  std::string text = plain.read("REGION");
  const std::string from = "\"  UPLAND\"", to = "\"HIGHLAND\"";
  text.replace(text.find(from), from.size(), to);
  changed.write("REGION", text);
  for (Scratch* s : {&plain, &changed}) ASSERT_EQ(s->run(INVENTORY_BIN, {"run"}, "").status, 0);
  EXPECT_EQ(changed.read("region.vmt"), plain.read("region.vmt"));
  // Past the echo of REGION, the report differs in the county's rows alone:
  // the seasonal table's and the two county tables'.
  const auto past_echo = [](const std::string& report) {
    return report.substr(report.find("SEASONAL VMT FACTORS"));
  };
  std::string report = past_echo(changed.read("REPORT.PRT"));
  int rows = 0;
  for (std::size_t at; (at = report.find("\r\n HIGHLAND")) != std::string::npos; ++rows)
    report.replace(at, 11, "\r\n   UPLAND");
  EXPECT_EQ(rows, 3);
  EXPECT_EQ(report, past_echo(plain.read("REPORT.PRT")));
}

TEST(Region2, ABrokenRegionStopsTheRunWithItsLinesAndNothingMade) {
  Scratch s;
  s.copy_from(kRegion2);
  std::string text = s.read("REGION");
  text.replace(text.find("  6     2      2     \"  FOREST\""), 31,
               "  6     3      2     \"  FOREST\"");
  s.write("REGION", text);
  const auto before = s.snapshot();
  const RunResult run = s.run(INVENTORY_BIN, {"run"}, "");
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(
      run.err.find("  REGION:27: county 6 names state 3, which the states table does not hold"),
      std::string::npos)
      << run.err;
  EXPECT_EQ(s.snapshot(), before);
  const RunResult netinv = s.run(NETINV_PATH, {}, "TRNPLN.IN\nregion.vmt\n");
  EXPECT_EQ(netinv.status, 1);
  EXPECT_NE(netinv.out.find("REGION:27: county 6 names state 3"), std::string::npos);
  EXPECT_EQ(s.snapshot(), before);
}

}  // namespace
