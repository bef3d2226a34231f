// A control-card file of crafted links, one for each status and reason:
// inventory links names each, and agrees with netinv on the same inputs.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "links_support.h"

namespace links_test {
namespace {

std::string node(int n, long x, long y) {
  char line[64];
  std::snprintf(line, sizeof line, "N%5d %10ld %10ld\n", n, x, y);
  return line;
}

std::string link(int a, int b, int area, int facility, int lanes, int zone, int volume) {
  char line[80];
  std::snprintf(line, sizeof line, "%5d%5d%1d0100 3000      %2d%2d%2d%6d%6d\n", a, b, area,
                facility, lanes, zone, 16000, volume);
  return line;
}

struct Expected {
  const char* status;
  const char* reason;
  const char* records;  // "" when not stored
};

TEST(LinksReasons, EachCraftedLinkGetsItsReason) {
  Scratch s;
  copy_region(s, EXAMPLE_REGION);
  // 1701 and 1702 lie in cell (19, 17); 1801 is 130 grid lines east, 1800
  // too far for any grid, 1802 in east column 37, beyond the tables; 1999
  // has no card. 2001 to 2008 bring four counties into cell (12, 30).
  std::string cards =
      "$CRAFTED LINKS\n" + node(100, 30000, 72000) + node(1701, 30000, 72000) +
      node(1702, 30100, 72050) + node(1800, 1000000000, 72000) + node(1801, 70000, 72000) +
      node(1802, 35574, 72000) + node(2001, 27700, 75950) + node(2002, 27750, 75960) +
      node(2003, 27760, 76000) + node(2004, 27800, 76010) + node(2005, 27820, 76050) +
      node(2006, 27850, 76060) + node(2007, 27100, 76000) + node(2008, 27760, 76000) + "$LINKS\n";
  const int first = 17;                           // line number of the first link record
  cards += link(1701, 1702, 1, 3, 2, 40, 10000);  // accepted
  cards += link(1701, 1702, 1, 7, 2, 40, 10000);  // dropped
  cards += link(1701, 1702, 1, 3, 0, 40, 10000);  // no lanes
  cards += link(1701, 1702, 1, 3, 2, 40, 0);      // no volume
  cards += link(1701, 1702, 1, 0, 2, 40, 10000);  // facility 0
  cards += link(100, 1701, 1, 5, 2, 40, 10000);   // facility 5 from node 100
  cards += link(1701, 1702, 7, 3, 2, 40, 10000);  // area type 7
  cards += link(1701, 1702, 1, 3, 2, 73, 10000);  // zone 73
  cards += link(1701, 1999, 1, 3, 2, 40, 10000);  // no card for 1999
  cards += link(1701, 1801, 1, 3, 2, 40, 10000);  // 130 grid lines
  cards += link(1701, 1800, 1, 3, 2, 40, 10000);  // far off the grid
  cards += link(1701, 1802, 1, 3, 2, 40, 10000);  // two cells outside the tables
  cards += link(1701, 1702, 1, 8, 2, 40, 10000);  // facility 8, used as 5
  cards += link(2001, 2002, 1, 3, 2, 40, 10000);  // county 1 in (12, 30)
  cards += link(2003, 2004, 1, 3, 2, 1, 10000);   // county 5
  cards += link(2005, 2006, 1, 3, 2, 13, 10000);  // county 3
  cards += link(2007, 2008, 1, 3, 2, 19, 10000);  // county 2: two cells, then (12, 30)
  cards += link(1701, 1702, 1, 9, 2, 40, 10000);  // dropped
  s.write("region/TRNPLN.IN", cards);

  const Expected expected[] = {
      {"accepted", "", "24"},
      {"dropped", "", ""},
      {"bypassed", "no_lanes", "0"},
      {"bypassed", "no_volume", "0"},
      {"bypassed", "facility_range", "0"},
      {"bypassed", "centroid_connector", "0"},
      {"bypassed", "area_type_range", "0"},
      {"bypassed", "zone_range", "0"},
      {"bypassed", "node_without_card", "0"},
      {"bypassed", "too_many_grid_lines", "0"},
      {"bypassed", "far_off_grid", "0"},
      {"accepted", "", "456"},  // 19 segments, east 19 to 37
      {"accepted", "", "24"},
      {"accepted", "", "24"},
      {"accepted", "", "24"},
      {"accepted", "", "24"},
      {"stopped", "fourth_county", "2"},  // hour 1 in (10, 30) and (11, 30)
      {"dropped", "", ""},
  };

  const auto r = run_links(s, {"region", "-o", "links.csv"});
  ASSERT_EQ(r.status, 0) << r.err;
  const Table table = parse_csv(s.read("links.csv"));
  ASSERT_EQ(table.rows.size(), std::size(expected));
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    const auto& row = table.rows[i];
    SCOPED_TRACE("row " + std::to_string(i + 1));
    EXPECT_EQ(row.at("record"), std::to_string(first + static_cast<int>(i)));
    EXPECT_EQ(row.at("status"), expected[i].status);
    EXPECT_EQ(row.at("reason"), expected[i].reason);
    EXPECT_EQ(row.at("records"), expected[i].records);
  }
  // As read and as used.
  const auto& fac8 = table.rows[12];
  EXPECT_EQ(fac8.at("facility_read"), "8");
  EXPECT_EQ(fac8.at("facility"), "5");
  EXPECT_EQ(fac8.at("class"), "3");
  EXPECT_EQ(table.rows[0].at("capacity"), "800.00");  // 16000 / (2 lanes x 10)
  EXPECT_EQ(table.rows[0].at("volume"), "10000.00");
  EXPECT_EQ(table.rows[0].at("distance"), "1.00");
  EXPECT_EQ(table.rows[0].at("county"), "1");  // zone 40
  EXPECT_EQ(table.rows[0].at("state"), "1");
  EXPECT_EQ(table.rows[0].at("segments"), "1");
  EXPECT_EQ(table.rows[11].at("segments"), "19");
  EXPECT_EQ(table.rows[11].at("cells_outside"), "2");
  EXPECT_EQ(table.rows[1].at("facility"), "");  // never stored
  EXPECT_EQ(table.rows[1].at("capacity"), "");
  EXPECT_EQ(table.rows[1].at("daily_vmt"), "");
  EXPECT_EQ(table.rows[2].at("capacity"), "16000.00");  // lanes 0: the field unchanged
  EXPECT_EQ(table.rows[2].at("factored_volume"), "");   // failed a screening test
  EXPECT_EQ(table.rows[8].at("county"), "1");           // passed the screening
  EXPECT_EQ(table.rows[8].at("daily_vmt"), "0.00");

  expect_table_agrees(table, run_netinv(s));
}

}  // namespace
}  // namespace links_test
