// inventory links on whole regions, against netinv run on the same inputs:
// the example region, and a generated one at the table limits.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "links_support.h"
#include "text_lines.h"

namespace links_test {
namespace {

const std::vector<std::string> kHeader = {"record",
                                          "anode",
                                          "bnode",
                                          "facility_read",
                                          "facility",
                                          "area_type",
                                          "zone",
                                          "lanes",
                                          "capacity",
                                          "volume",
                                          "factored_volume",
                                          "county",
                                          "state",
                                          "class",
                                          "distance",
                                          "status",
                                          "reason",
                                          "segments",
                                          "cells_outside",
                                          "records",
                                          "daily_vmt",
                                          "daily_vehicle_hours",
                                          "warning",
                                          "records_outside_reported_grid"};

std::vector<std::string> lines(const std::string& text) { return test_support::text_lines(text); }

// Names and contents of the region's files.
std::map<std::string, std::string> region_files(const Scratch& s) {
  std::map<std::string, std::string> files;
  for (const auto& e : std::filesystem::directory_iterator(s.path("region")))
    files[e.path().filename().string()] = test_support::slurp(e.path().string());
  return files;
}

// Runs inventory links on the scratch's region; checks the table against
// netinv and the control-card file, and that the region is left as it was.
Table check_region(const Scratch& s) {
  const auto before = region_files(s);
  const auto r = run_links(s, {"region", "-o", "links.csv"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(r.out.empty());
  EXPECT_NE(r.err.find("stored (RECORDS READ)"), std::string::npos) << r.err;
  EXPECT_TRUE(region_files(s) == before) << "inventory links changed the region's directory";

  const Table table = parse_csv(s.read("links.csv"));
  EXPECT_EQ(table.header, kHeader);
  expect_table_agrees(table, run_netinv(s));

  // Every record after the node block's separator has its row, in file
  // order, named by its line number, with the A node of that line.
  const auto cards = lines(s.read("region/TRNPLN.IN"));
  std::size_t first = 0;
  while (first < cards.size() && cards[first].rfind('N', 0) != 0) ++first;
  while (first < cards.size() && cards[first].rfind('N', 0) == 0) ++first;
  EXPECT_EQ(table.rows.size(), cards.size() - first - 1);
  for (std::size_t i = 0; i < table.rows.size() && first + 1 + i < cards.size(); ++i) {
    const auto& row = table.rows[i];
    const std::string& line = cards[first + 1 + i];
    if (row.at("record") != std::to_string(first + 2 + i) ||
        row.at("anode") != std::to_string(std::atoi(line.substr(0, 5).c_str()))) {
      ADD_FAILURE() << "row " << i + 1 << " names record " << row.at("record") << ", A node "
                    << row.at("anode") << "; line " << first + 2 + i << " is '" << line << "'";
      break;
    }
  }
  return table;
}

long count(const Table& t, const std::string& column, const std::string& value) {
  long n = 0;
  for (const auto& row : t.rows) n += row.at(column) == value;
  return n;
}

TEST(LinksRegion, ExampleRegionAgreesWithNetinv) {
  Scratch s;
  copy_region(s, EXAMPLE_REGION);
  const Table table = check_region(s);
  EXPECT_GT(count(table, "status", "accepted"), 600);
  EXPECT_GT(count(table, "status", "bypassed"), 0);
}

TEST(LinksRegion, GeneratedRegionAtTheLimitsAgreesWithNetinv) {
  Scratch s;
  const auto g = s.run(GENREGION_BIN, {"--nodes", "15000", "--links", "42000", "--seed", "7",
                                       "--out", s.path("region")});
  ASSERT_EQ(g.status, 0) << g.err;
  // genregion tells what it made: "... 42000 stored links (B of them bypassed), D dropped".
  const std::string made = g.out;
  long stored = 0, bypassed = 0, dropped = 0;
  ASSERT_EQ(std::sscanf(made.c_str() + made.find("nodes, ") + 7,
                        "%ld stored links (%ld of them bypassed), %ld dropped", &stored, &bypassed,
                        &dropped),
            3)
      << made;
  const Table table = check_region(s);
  EXPECT_EQ(stored, 42000);
  EXPECT_EQ(count(table, "status", "dropped"), dropped);
  EXPECT_EQ(count(table, "status", "bypassed"), bypassed);
  EXPECT_EQ(count(table, "status", "not_stored"), 0);

  // Beyond the full table netinv stops; inventory links reads on.
  s.write("region/TRNPLN.IN", s.read("region/TRNPLN.IN") +
                                  " 1701 170210100 3000       7 240 16000 10000\n"
                                  " 1701 170210100 3000       3 240 16000 10000\n");
  const auto r = run_links(s, {"region", "-o", "more.csv"});
  ASSERT_EQ(r.status, 0) << r.err;
  const Table more = parse_csv(s.read("more.csv"));
  ASSERT_EQ(more.rows.size(), table.rows.size() + 2);
  EXPECT_EQ(more.rows[more.rows.size() - 2].at("status"), "dropped");
  EXPECT_EQ(more.rows.back().at("status"), "not_stored");
  EXPECT_EQ(more.rows.back().at("facility"), "");
  EXPECT_EQ(more.rows.back().at("records"), "");
}

}  // namespace
}  // namespace links_test
