// vmtfile map end to end: the real binary on small VMT files, the SVG read
// back for its cells, colours and legend.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "scratch.h"
#include "test_records.h"
#include "text_split.h"
#include "vmtfile/colour_scale.h"
#include "xml_check.h"

namespace {

using test_support::Scratch;
using vmtfile_test::count;
using vmtfile_test::mixed_records;
using vmtfile_test::Rec;
using vmtfile_test::vmt_file;
using vmtfile_test::words;

const std::string kVmtfile = VMTFILE_BIN;

struct MapCase {
  const char* args;  // words after "map mixed.vmt -o map.svg"
  int hour;          // 0: all
  bool speed;
};

TEST(Map, WellFormedSvgWithOneRectPerCellWithTravel) {
  Scratch s;
  const auto records = mixed_records();
  s.write("mixed.vmt", vmt_file(records));
  const MapCase cases[] = {{"", 0, false},
                           {"--hour 8", 8, false},
                           {"--what speed", 0, true},
                           {"--what speed --hour 17", 17, true}};
  for (const MapCase& c : cases) {
    std::map<int, double> cell_vmt, cell_hours;
    for (const Rec& r : records) {
      const int e = r.pgrid / 100, n = r.pgrid % 100;
      if (e < 1 || e > 33 || n < 1 || n > 41 || (c.hour != 0 && r.ph != c.hour)) continue;
      cell_vmt[r.pgrid] += r.pvmt;
      if (r.psped > 0) cell_hours[r.pgrid] += static_cast<double>(r.pvmt) / r.psped;
    }
    // A cell with travel has VMT; its speed also needs vehicle-hours.
    std::size_t with_travel = 0;
    for (const auto& [cell, vmt] : cell_vmt)
      with_travel += vmt > 0.0 && (!c.speed || cell_hours[cell] > 0.0) ? 1 : 0;
    ASSERT_GT(with_travel, 10u);

    const auto r = s.run(kVmtfile, words(std::string("map mixed.vmt -o map.svg ") + c.args));
    ASSERT_EQ(r.status, 0) << c.args << r.err;
    const std::string svg = s.read("map.svg");
    EXPECT_EQ(vmtfile_test::xml_problem(svg), "") << c.args;
    EXPECT_EQ(count(svg, "<rect class=\"cell\""), with_travel) << c.args;
    EXPECT_EQ(count(svg, "class=\"legend-bar\""), 1u) << c.args;
    EXPECT_EQ(count(svg, "<stop "), 11u) << c.args;
    EXPECT_NE(svg.find(c.speed ? "Average speed" : "VMT by grid cell"), std::string::npos);
    EXPECT_NE(svg.find(c.hour ? "hour " + std::to_string(c.hour) : "daily"), std::string::npos);
    EXPECT_NE(svg.find("mixed.vmt</text>"), std::string::npos) << "the title names the file";
    EXPECT_NE(svg.find(">east index E<"), std::string::npos);
    EXPECT_NE(svg.find(">north index N<"), std::string::npos);
    EXPECT_NE(svg.find(">33</text>"), std::string::npos);
    EXPECT_NE(svg.find(">41</text>"), std::string::npos);
    if (!c.speed) {
      EXPECT_EQ(count(svg, "fill=\"#fde725\"><title>"), 1u) << "one busiest cell";
    }
  }
}

// The fills of the cells of a map, in the order of the file (east, then north).
std::vector<std::string> cell_fills(const std::string& svg) {
  std::vector<std::string> fills;
  for (auto at = svg.find("<rect class=\"cell\""); at != std::string::npos;
       at = svg.find("<rect class=\"cell\"", at + 1)) {
    const auto fill = svg.find("fill=\"", at) + 6;
    fills.push_back(svg.substr(fill, 7));
  }
  return fills;
}

std::string hex(const vmtfile::Rgb& c) {
  char text[8];
  std::snprintf(text, sizeof text, "#%02x%02x%02x", c.r, c.g, c.b);
  return text;
}

// Each scale puts cells chosen for it on the control points of the colours:
// equal steps (linear from 0), doubling values (log), any values in rank
// (quantile), changes of equal steps around 0 (a change map).
TEST(Map, EachScalePlacesTheCellsAsItSays) {
  struct Case {
    const char* scale;
    std::vector<std::int32_t> a, b;  // hundredths by cell (1, n); b only for a change map
    std::vector<std::string> fills;
  };
  std::vector<std::string> viridis, upper, diverging;
  for (const auto& c : vmtfile::kScale) viridis.push_back(hex(c));
  for (const auto& c : vmtfile::kDiverging) diverging.push_back(hex(c));
  upper.assign(viridis.begin() + 1, viridis.end());
  std::vector<std::int32_t> tens, doubling, ranked, base, changed;
  for (int i = 1; i <= 10; ++i) tens.push_back(1000 * i);
  for (int i = 0; i <= 10; ++i) doubling.push_back(100 << i);
  for (int i = 0; i <= 10; ++i) ranked.push_back(7 + i * i * i * 1000);
  for (int i = -5; i <= 5; ++i) {
    base.push_back(10000);
    changed.push_back(10000 + 100 * i);
  }
  const Case cases[] = {
      {"linear", tens, {}, upper},
      {"log", doubling, {}, viridis},
      {"quantile", ranked, {}, viridis},
      {"linear", base, changed, diverging},
  };
  for (const Case& c : cases) {
    auto file = [](const std::vector<std::int32_t>& vmt) {
      std::vector<Rec> records;
      for (std::size_t i = 0; i < vmt.size(); ++i)
        records.push_back({static_cast<std::int16_t>(101 + i), 1211, vmt[i], 3000, 1});
      return vmt_file(records);
    };
    Scratch s;
    s.write("a.vmt", file(c.a));
    s.write("b.vmt", file(c.b));
    std::vector<std::string> args = {"map", "a.vmt", "-o", "m.svg", "--scale", c.scale};
    if (!c.b.empty()) args = {"map", "--diff", "a.vmt", "b.vmt", "-o", "m.svg", "--scale", c.scale};
    const auto r = s.run(kVmtfile, args);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string svg = s.read("m.svg");
    EXPECT_EQ(cell_fills(svg), c.fills) << c.scale << (c.b.empty() ? "" : " change");
    EXPECT_EQ(vmtfile_test::xml_problem(svg), "");
  }
}

// The legend's ticks of a map, bottom to top: "y text" each.
std::vector<std::string> legend_ticks(const std::string& svg) {
  std::vector<std::string> ticks;
  const std::string mark = "stroke=\"#333333\"/><text x=\"652\" y=\"";
  for (auto at = svg.find(mark); at != std::string::npos; at = svg.find(mark, at + 1)) {
    const auto y = at + mark.size();
    const auto text = svg.find("\">", y) + 2;
    ticks.push_back(svg.substr(y, svg.find('"', y) - y) + " " +
                    svg.substr(text, svg.find('<', text) - text));
  }
  return ticks;
}

// A change map's legend reaches the largest fall at the bottom and the
// largest rise at the top, 0 in the middle, with no tick twice; when all
// changes go one way, its ticks cover that half.
TEST(Map, ChangeLegendReachesTheLargestFallAndRiseWithDistinctTicks) {
  struct Case {
    const char* scale;
    std::vector<std::int32_t> change;  // hundredths, cells (1, 1), (1, 2), ...
    std::vector<std::string> ticks;
  };
  const std::vector<std::int32_t> mixed = {-342, 559300, 559300};
  const Case cases[] = {
      {"quantile", mixed, {"414 -3.4", "254 0.0", "94 5593.0"}},
      {"linear", mixed, {"414 -3.4", "334 -1.7", "254 0.0", "174 2796.5", "94 5593.0"}},
      {"log", mixed, {"414 -3.42", "334 -0.10", "254 0.00", "174 171.36", "94 5593.00"}},
      {"linear", {-800, -400, 0}, {"414 -8.0", "374 -6.0", "334 -4.0", "294 -2.0", "254 0.0"}},
      {"quantile", {250, 250, 250}, {"254 0.0", "94 2.5"}},
      {"linear", {0, 0}, {"254 0.0"}},
  };
  for (const Case& c : cases) {
    std::vector<Rec> a, b;
    for (std::size_t i = 0; i < c.change.size(); ++i) {
      const auto cell = static_cast<std::int16_t>(101 + i);
      a.push_back({cell, 1211, 10000, 3000, 1});
      b.push_back({cell, 1211, 10000 + c.change[i], 3000, 1});
    }
    Scratch s;
    s.write("a.vmt", vmt_file(a));
    s.write("b.vmt", vmt_file(b));
    const auto r =
        s.run(kVmtfile, {"map", "--diff", "a.vmt", "b.vmt", "-o", "m.svg", "--scale", c.scale});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(legend_ticks(s.read("m.svg")), c.ticks) << c.scale << " " << c.change[0];
  }
}

TEST(Map, CountyBoundariesBetweenCellsOfDifferentMainCounties) {
  Scratch s;
  // Cell (5, 5) county 1; cell (6, 5) mostly county 2; cell (5, 6) county 1.
  s.write("c.vmt", vmt_file({{505, 1211, 5000, 3000, 1},
                             {605, 1211, 5000, 3000, 1},
                             {605, 2211, 9000, 3000, 1},
                             {506, 1211, 100, 3000, 1}}));
  ASSERT_EQ(s.run(kVmtfile, {"map", "c.vmt", "-o", "m.svg"}).status, 0);
  // The edge between east 5 and 6 in row 5: x = 60 + 5 x 16, y = 70 + (41 - 5) x 16.
  EXPECT_NE(s.read("m.svg").find("class=\"county-boundaries\" d=\"M140 646v16\""),
            std::string::npos)
      << s.read("m.svg");
}

TEST(Map, ExtentDataShowsTheCellsWithTravelAndAMargin) {
  Scratch s;
  s.write("d.vmt", vmt_file({{1010, 1211, 5000, 3000, 1}, {1214, 1211, 5000, 3000, 1}}));
  ASSERT_EQ(s.run(kVmtfile, {"map", "d.vmt", "-o", "full.svg"}).status, 0);
  ASSERT_EQ(s.run(kVmtfile, {"map", "d.vmt", "-o", "data.svg", "--extent", "data"}).status, 0);
  EXPECT_NE(
      s.read("full.svg").find("class=\"frame\" x=\"60\" y=\"70\" width=\"528\" height=\"656\""),
      std::string::npos);
  // East 8 to 14 and north 8 to 16, cells of 40 pixels.
  const std::string svg = s.read("data.svg");
  EXPECT_NE(svg.find("class=\"frame\" x=\"60\" y=\"70\" width=\"280\" height=\"360\""),
            std::string::npos)
      << svg;
  EXPECT_EQ(count(svg, "<rect class=\"cell\""), 2u);
  EXPECT_EQ(vmtfile_test::xml_problem(svg), "");
}

TEST(Map, FileNameWithMarkupStaysWellFormed) {
  Scratch s;
  s.write("a&b<c>.vmt", vmt_file({{1917, 7225, 123456, 2346, 8}}));
  const auto r = s.run(kVmtfile, {"map", "a&b<c>.vmt", "-o", "m.svg"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string svg = s.read("m.svg");
  EXPECT_EQ(vmtfile_test::xml_problem(svg), "");
  EXPECT_NE(svg.find("a&amp;b&lt;c&gt;.vmt"), std::string::npos);
  EXPECT_EQ(count(svg, "<rect class=\"cell\""), 1u);
}

TEST(Map, EmptyFileGivesAnEmptyGrid) {
  Scratch s;
  s.write("empty.vmt", "");
  ASSERT_EQ(s.run(kVmtfile, {"map", "empty.vmt", "-o", "m.svg"}).status, 0);
  const std::string svg = s.read("m.svg");
  EXPECT_EQ(vmtfile_test::xml_problem(svg), "");
  EXPECT_EQ(count(svg, "<rect class=\"cell\""), 0u);
  EXPECT_EQ(count(svg, "class=\"legend-bar\""), 1u);
}

}  // namespace
