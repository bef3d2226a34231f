// What inventory run and inventory links tell beyond the programs' status:
// the problem lines of the listing and the report counted by kind, --strict
// failing on them, and the off-network travel that the grid cannot take.
// Small regions of crafted control cards, through the real binaries.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <nlohmann/json.hpp>
#include <regex>
#include <string>
#include <vector>

#include "scratch.h"

namespace {

using nlohmann::json;
using test_support::Scratch;

std::string node(int n, long x, long y) {
  char line[64];
  std::snprintf(line, sizeof line, "N%5d %10ld %10ld\n", n, x, y);
  return line;
}

// A one-mile link; facility 1 is a freeway, 3 an arterial; zone 40 is in
// county 1, 1 in county 5, 13 in county 3, 19 in county 2.
std::string link(int a, int b, int facility, int zone, int volume) {
  char line[80];
  std::snprintf(line, sizeof line, "%5d%5d%1d0100 3000      %2d%2d%2d%6d%6d\n", a, b, 1, facility,
                2, zone, 16000, volume);
  return line;
}

std::string offnet(int county, const char* thousands) {
  char line[64];
  std::snprintf(line, sizeof line, "%5d     %10s\n", county, thousands);
  return line;
}

// Replaces the text at a column (from 1) of a record (from 1) of a file.
void edit(const Scratch& s, const std::string& name, int record, int column,
          const std::string& text) {
  std::string bytes = s.read(name);
  std::size_t at = 0;
  for (int r = 1; r < record; ++r) at = bytes.find('\n', at) + 1;
  bytes.replace(at + static_cast<std::size_t>(column - 1), text.size(), text);
  s.write(name, bytes);
}

// 1701 and 1702 lie in cell (19, 17); 1711 is nine miles east of 1701, four
// cells on; 1803 and 1804 in east column 34, inside netinv's cell tables
// but beyond the 33 x 41 grid. 2001 to 2008 bring four counties into cell
// (12, 30).
const std::string kNodes =
    node(1701, 30000, 72000) + node(1702, 30100, 72050) + node(1711, 30900, 72000) +
    node(1803, 34642, 72000) + node(1804, 34700, 72050) + node(2001, 27700, 75950) +
    node(2002, 27750, 75960) + node(2003, 27760, 76000) + node(2004, 27800, 76010) +
    node(2005, 27820, 76050) + node(2006, 27850, 76060) + node(2007, 27100, 76000) +
    node(2008, 27760, 76000);

void cards(const Scratch& s, const std::string& links, const std::string& more_nodes = "") {
  s.write("TRNPLN.IN", "$CRAFTED\n" + kNodes + more_nodes + "$LINKS\n" + links);
}

struct Case {
  const char* name;
  std::function<void(const Scratch&)> make;  // changes the example region
  int status;                                // of inventory run
  const char* step_line;                     // a line inventory run shows
  const char* problems;                      // run.json's, as JSON
  const char* warnings;
};

const Case kCases[] = {
    {"example region", [](const Scratch&) {}, 0,
     "netinv   status 0 +[0-9.]+ s  700 links read, 8 bypassed", "[]", "[]"},
    {"three listing problems",
     [](const Scratch& s) {
       cards(s, link(1701, 1702, 3, 40, 10000) + link(2003, 9999, 3, 40, 10000),
             node(16000, 30000, 72000));
       s.write("ZFACT", s.read("ZFACT") + " 1600    1.0000\n");
       s.write("OFFNET", offnet(1, "300.0"));
     },
     0, "netinv   status 0 +[0-9.]+ s  2 links read, 1 bypassed, 3 problem lines in INVENT.PRT",
     R"([{"step": "netinv", "kind": "zfact_bad_zone_key", "count": 1,
          "first_lines": ["   ZFACT RECORD IGNORED - BAD ZONE KEY       1600"]},
         {"step": "netinv", "kind": "node_card_bad_number", "count": 1,
          "first_lines": ["   NODE CARD IGNORED - NODE NUMBER OUT OF RANGE      16000"]},
         {"step": "netinv", "kind": "link_bypassed_node_without_card", "count": 1,
          "first_lines": ["   LINK BYPASSED - NODE WITHOUT NODE CARD  2003  9999"]}])",
     "[]"},
    {"seven bad zone keys: five first lines",
     [](const Scratch& s) {
       std::string zfact = s.read("ZFACT");
       for (int key = 1501; key <= 1507; ++key) zfact += std::to_string(key) + "    1.0000\n";
       s.write("ZFACT", zfact);
     },
     0, "netinv   status 0 +[0-9.]+ s  700 links read, 8 bypassed, 7 problem lines in INVENT.PRT",
     R"([{"step": "netinv", "kind": "zfact_bad_zone_key", "count": 7,
          "first_lines": ["   ZFACT RECORD IGNORED - BAD ZONE KEY       1501",
                          "   ZFACT RECORD IGNORED - BAD ZONE KEY       1502",
                          "   ZFACT RECORD IGNORED - BAD ZONE KEY       1503",
                          "   ZFACT RECORD IGNORED - BAD ZONE KEY       1504",
                          "   ZFACT RECORD IGNORED - BAD ZONE KEY       1505"]}])",
     "[]"},
    // County 2's link is stopped in (12, 30) after two cells: its
    // off-network total goes wholly to those two, in the one hour the
    // stopped link has.
    {"a link stopped at a fourth county",
     [](const Scratch& s) {
       cards(s, link(2001, 2002, 3, 40, 10000) + link(2003, 2004, 3, 1, 10000) +
                    link(2005, 2006, 3, 13, 10000) + link(2007, 2008, 3, 19, 10000));
       s.write("OFFNET",
               offnet(1, "100.0") + offnet(2, "200.0") + offnet(3, "300.0") + offnet(5, "500.0"));
     },
     0, "netinv   status 0 +[0-9.]+ s  4 links read, 0 bypassed, 1 problem line in INVENT.PRT",
     R"([{"step": "netinv", "kind": "link_stopped_fourth_county", "count": 1,
          "first_lines": ["   ERROR  GRID     12    30  HAS MORE THAN THREE COUNTIES    1    5    3    2"]}])",
     "[]"},
    // Four cells of freeway: 96 off-network records of 0 VMT. County 12
    // has no link at all: no record.
    {"a county with only a freeway",
     [](const Scratch& s) {
       cards(s, link(1701, 1711, 1, 40, 10000));
       s.write("OFFNET", offnet(1, "300.0") + offnet(12, "25.0"));
     },
     0, "netinv   status 0 +[0-9.]+ s  1 links read, 0 bypassed", "[]",
     R"([{"kind": "offnetwork_not_placed", "county": 1, "daily_vmt": 300000.0},
         {"kind": "offnetwork_not_placed", "county": 12, "daily_vmt": 25000.0}])"},
    // A quarter of county 1's arterial travel lies in (19, 17), three
    // quarters in east column 34, whose link records the check refuses.
    {"a county placed in part",
     [](const Scratch& s) {
       cards(s, link(1701, 1702, 3, 40, 10000) + link(1803, 1804, 3, 40, 30000));
       s.write("OFFNET", offnet(1, "300.0"));
     },
     1, "check    status 1 +[0-9.]+ s  failed", "[]",
     R"([{"kind": "offnetwork_partly_placed", "county": 1, "daily_vmt": 300000.0,
          "placed_vmt": 75000.03}])"},
    {"a bad seasonal factor", [](const Scratch& s) { edit(s, "seasonal", 1, 11, "      1.30"); },
     33, "emisinv  status 33 +[0-9.]+ s  failed",
     R"([{"step": "emisinv", "kind": "seasonal_bad_factor", "count": 1,
          "first_lines": [" BAD SEASONAL VMT FACTOR    1    1     1.300"]},
         {"step": "emisinv", "kind": "stopped_vmt_data_errors", "count": 1,
          "first_lines": [" EXECUTION TERMINATED BECAUSE OF VMT DATA ERRORS"]}])",
     "[]"},
    {"a missing emission factor",
     [](const Scratch& s) { edit(s, "jersey.fac", 5, 24, "     0.000"); }, 13,
     "emisinv  status 13 +[0-9.]+ s  failed",
     R"([{"step": "emisinv", "kind": "emission_factor_missing", "count": 1,
          "first_lines": [" MISSING EMISSIONS FACTOR         3         1       .00"]},
         {"step": "emisinv", "kind": "stopped_emission_factor_errors", "count": 1,
          "first_lines": [" EXECUTION TERMINATED BECAUSE OF EMISSIONS FACTOR ERRORS"]}])",
     "[]"},
};

bool has_line(const std::string& text, const std::string& pattern) {
  return std::regex_search(text, std::regex("(^|\n)" + pattern + "\n"));
}

TEST(RunProblems, RunRecordCountsProblemLinesByKindAndTellsOffNetworkTravelNotPlaced) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Scratch s;
    s.copy_from(EXAMPLE_REGION);
    c.make(s);
    const auto r = s.run(INVENTORY_BIN, {"run"});
    EXPECT_EQ(r.status, c.status) << r.out << r.err;
    EXPECT_TRUE(has_line(r.out, c.step_line)) << r.out;
    const json record = json::parse(s.read("run.json"));
    EXPECT_EQ(record["problems"], json::parse(c.problems));
    EXPECT_EQ(record["warnings"], json::parse(c.warnings));
    EXPECT_EQ(record["options"]["strict"], false);
    // The listing's problem lines, all kinds.
    std::size_t listed = 0;
    for (const json& p : record["problems"])
      if (p["step"] == "netinv") listed += p["count"].get<std::size_t>();
    EXPECT_EQ(record["steps"][0]["figures"]["listing_problem_lines"], listed);
  }
}

TEST(RunProblems, StrictFailsAtTheFirstStepWithAProblemLine) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Scratch s;
    s.copy_from(EXAMPLE_REGION);
    c.make(s);
    const auto r = s.run(INVENTORY_BIN, {"run", "--strict"});
    const json record = json::parse(s.read("run.json"));
    EXPECT_EQ(record["options"]["strict"], true);
    const json problems = json::parse(c.problems);
    if (c.status != 0 || problems.empty()) {
      // A failed step keeps its failure and status; no problem, no failure.
      EXPECT_EQ(r.status, c.status) << r.err;
      EXPECT_EQ(r.err.find("--strict"), std::string::npos) << r.err;
      continue;
    }
    EXPECT_EQ(r.status, 1) << r.out << r.err;
    EXPECT_EQ(record["result"], "failed");
    EXPECT_EQ(record["failed_step"], problems[0]["step"]);
    EXPECT_EQ(record["exit_status"], 1);
    EXPECT_TRUE(has_line(r.err,
                         "inventory run: failed at netinv \\(--strict\\): [0-9]+ problem "
                         "lines? in INVENT.PRT"))
        << r.err;
    EXPECT_TRUE(has_line(r.out, "failed; in .*")) << r.out;
    // Every step ran and every output is whole: only the verdict differs.
    ASSERT_EQ(record["steps"].size(), 3u);
    for (const json& step : record["steps"]) EXPECT_EQ(step["succeeded"], true);
    for (const json& out : record["outputs"]) EXPECT_EQ(out["complete"], true) << out;
  }
}

// The counties' off-network records in the VMT file netinv writes, by hand.
struct OffnetRecords {
  long records = 0;
  long long pvmt = 0;
};
OffnetRecords offnet_records(const Scratch& s, int county, long link_records) {
  const std::string vmt = s.read("region.vmt");
  OffnetRecords found;
  const std::size_t records = (vmt.size() - 2) / 14;
  for (std::size_t r = static_cast<std::size_t>(link_records); r < records; ++r) {
    const auto* b = reinterpret_cast<const unsigned char*>(vmt.data()) + 2 + 14 * r;
    const int pcodes = static_cast<std::int16_t>(b[2] | b[3] << 8);
    const long long pvmt = static_cast<std::int32_t>(b[4] | b[5] << 8 | b[6] << 16 | b[7] << 24);
    if (pcodes / 1000 != county) continue;
    ++found.records;
    found.pvmt += pvmt;
  }
  return found;
}

TEST(RunProblems, LinksSummaryTellsTheSameAsTheRunAndNetinvsRecords) {
  struct Summary {
    const char* name;
    long link_records;               // netinv's link records, before the off-network ones
    OffnetRecords county_1;          // netinv's off-network records of county 1
    std::vector<std::string> lines;  // the summary's last
  };
  const Summary summaries[] = {
      {"example region",
       28368,
       {480, 93999930},
       {"off-network VMT: every county's OFFNET total placed"}},
      {"a county with only a freeway",
       96,
       {96, 0},
       {"off-network VMT not all placed     vehicle-miles         placed",
        "  county  1 not placed              300000.00           0.00",
        "  county 12 not placed               25000.00           0.00"}},
      {"a county placed in part",
       48,
       {24, 7500003},
       {"off-network VMT not all placed     vehicle-miles         placed",
        "  county  1 partly placed           300000.00       75000.03"}},
  };
  for (const Summary& want : summaries) {
    SCOPED_TRACE(want.name);
    const Case* c = nullptr;
    for (const Case& k : kCases)
      if (std::string(k.name) == want.name) c = &k;
    ASSERT_NE(c, nullptr);
    Scratch s;
    s.copy_from(EXAMPLE_REGION);
    c->make(s);
    const auto links = s.run(INVENTORY_BIN, {"links", ".", "-o", "/dev/null"});
    ASSERT_EQ(links.status, 0) << links.err;
    std::string tail;
    for (const std::string& line : want.lines) tail += line + "\n";
    EXPECT_TRUE(links.err.size() >= tail.size() &&
                links.err.compare(links.err.size() - tail.size(), tail.size(), tail) == 0)
        << links.err;
    ASSERT_EQ(s.run(NETINV_BIN, {}, "TRNPLN.IN\nregion.vmt\n").status, 0);
    const OffnetRecords got = offnet_records(s, 1, want.link_records);
    EXPECT_EQ(got.records, want.county_1.records);
    EXPECT_EQ(got.pvmt, want.county_1.pvmt);
  }
}

}  // namespace
