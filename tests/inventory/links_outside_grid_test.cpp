// Links whose records fall outside the 33 x 41 grid of the reports but
// inside netinv's 35 x 45 tables: netinv writes them without a word, and
// emisinv refuses them. inventory links warns of each, in the table, the
// features, the summary and the map; and the map frames a small region.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <regex>
#include <utility>
#include <vector>

#include "links_support.h"
#include "render.h"

namespace links_test {
namespace {

std::string node(int n, long x, long y) {
  char line[64];
  std::snprintf(line, sizeof line, "N%5d %10ld %10ld\n", n, x, y);
  return line;
}

std::string link(int a, int b, int facility) {
  char line[80];
  std::snprintf(line, sizeof line, "%5d%5d%1d0100 3000      %2d%2d%2d%6d%6d\n", a, b, 1, facility,
                2, 40, 16000, 10000);
  return line;
}

// Node coordinates are hundredths of a mile; a cell is 5 km: x 34300 lies
// in east 33, 34600 in east 34, 35574 in east 37 (beyond the tables); y
// 72000 in north 17, 79700 in north 42, 80700 in north 45.
const std::string kCards =
    "$OUTSIDE THE REPORTED GRID\n" + node(1701, 30000, 72000) + node(1702, 30100, 72050) +
    node(1703, 34300, 72000) + node(1704, 34600, 72000) + node(1705, 30000, 79700) +
    node(1706, 30100, 79750) + node(1707, 30000, 80700) + node(1802, 35574, 72000) + "$LINKS\n" +
    link(1701, 1702, 3) + link(1703, 1704, 1) + link(1705, 1706, 3) + link(1705, 1707, 6) +
    link(1701, 1802, 3) + link(1701, 1702, 7);

struct Expected {
  const char* cells_outside;
  const char* warning;
  const char* records_outside;  // "" when not stored
};

TEST(LinksOutsideGrid, EachLinkWithRecordsOutsideTheReportedGridIsWarnedOf) {
  Scratch s;
  copy_region(s, EXAMPLE_REGION);
  s.write("region/TRNPLN.IN", kCards);
  const auto r = run_links(s, {"region", "-o", "links.csv", "--map", "map.svg", "--geojson",
                               "links.geojson", "--crs", "EPSG:26918", "--summary", "summary.txt"});
  ASSERT_EQ(r.status, 0) << r.err;

  const Expected expected[] = {
      {"0", "", "0"},                        // (19, 17)
      {"0", "outside_reported_grid", "24"},  // (33, 17) and (34, 17)
      {"0", "outside_reported_grid", "24"},  // (19, 42)
      {"0", "outside_reported_grid", "96"},  // (19, 42) to (19, 45)
      {"2", "outside_reported_grid", "96"},  // east 19 to 37: 34 to 37 outside
      {"", "", ""},                          // dropped
  };
  const Table table = parse_csv(s.read("links.csv"));
  ASSERT_EQ(table.header.size(), 24u);
  EXPECT_EQ(table.header[22], "warning");
  EXPECT_EQ(table.header[23], "records_outside_reported_grid");
  ASSERT_EQ(table.rows.size(), std::size(expected));
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    SCOPED_TRACE("row " + std::to_string(i + 1));
    const auto& row = table.rows[i];
    EXPECT_EQ(row.at("status"), i + 1 < std::size(expected) ? "accepted" : "dropped");
    EXPECT_EQ(row.at("cells_outside"), expected[i].cells_outside);
    EXPECT_EQ(row.at("warning"), expected[i].warning);
    EXPECT_EQ(row.at("records_outside_reported_grid"), expected[i].records_outside);
  }
  // Each link's count is that of its own records in netinv's VMT file.
  expect_table_agrees(table, run_netinv(s));

  EXPECT_NE(s.read("summary.txt")
                .find("VMT records written by the links        648\n"
                      "  outside the 33 x 41 grid              240  (of 4 links; emisinv "
                      "refuses them)\n"),
            std::string::npos)
      << s.read("summary.txt");

  // The features carry the two columns.
  const auto features = nlohmann::json::parse(s.read("links.geojson"))["features"];
  ASSERT_EQ(features.size(), 5u);
  EXPECT_TRUE(features[0]["properties"]["warning"].is_null());
  EXPECT_EQ(features[0]["properties"]["records_outside_reported_grid"], 0);
  EXPECT_EQ(features[3]["properties"]["warning"], "outside_reported_grid");
  EXPECT_EQ(features[3]["properties"]["records_outside_reported_grid"], 96);

  // The map draws the three in their own layer, in the legend; the one
  // beyond the tables stays off-grid.
  const std::string svg = s.read("map.svg");
  const auto lines_in = [&svg](const std::string& layer) {
    const std::size_t at = svg.find("<path class=\"" + layer + "\"");
    if (at == std::string::npos) return 0L;
    const std::string path = svg.substr(at, svg.find("/>", at) - at);
    return static_cast<long>(std::count(path.begin(), path.end(), 'M'));
  };
  EXPECT_EQ(lines_in("outside-grid"), 3);
  EXPECT_EQ(lines_in("off-grid"), 1);
  EXPECT_EQ(lines_in("arterial"), 1);
  EXPECT_EQ(lines_in("freeway"), 0);
  EXPECT_NE(svg.find("stroke=\"#000000\" stroke-width=\"2.2\" stroke-dasharray=\"7 2 2 2\"/>"
                     "<text x=\"718.0\" y=\"176.0\">accepted, records outside the 33 x 41 "
                     "grid</text>"),
            std::string::npos);
}

// A colour as a reader with a colour-vision deficiency sees it (the
// simulation matrices of Machado, Oliveira and Fernandes 2009, severity 1,
// on linear sRGB), in CIELAB.
struct Lab {
  double l, a, b;
};

Lab seen(const std::string& hex, int deficiency) {
  static constexpr double kSimulation[4][3][3] = {
      {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
      {{0.152286, 1.052583, -0.204868},
       {0.114503, 0.786281, 0.099216},
       {-0.003882, -0.048116, 1.051998}},  // protanopia
      {{0.367322, 0.860646, -0.227968},
       {0.280085, 0.672501, 0.047413},
       {-0.011820, 0.042940, 0.968881}},  // deuteranopia
      {{1.255528, -0.076749, -0.178779},
       {-0.078411, 0.930809, 0.147602},
       {0.004733, 0.691367, 0.303900}},  // tritanopia
  };
  double rgb[3], out[3];
  for (int i = 0; i < 3; ++i) {
    const double c = std::stoi(hex.substr(1 + 2 * i, 2), nullptr, 16) / 255.0;
    rgb[i] = c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
  }
  for (int i = 0; i < 3; ++i) {
    const auto& m = kSimulation[deficiency][i];
    out[i] = std::clamp(m[0] * rgb[0] + m[1] * rgb[1] + m[2] * rgb[2], 0.0, 1.0);
  }
  const double x = (0.4124 * out[0] + 0.3576 * out[1] + 0.1805 * out[2]) / 0.95047;
  const double y = 0.2126 * out[0] + 0.7152 * out[1] + 0.0722 * out[2];
  const double z = (0.0193 * out[0] + 0.1192 * out[1] + 0.9505 * out[2]) / 1.08883;
  const auto f = [](double t) { return t > 0.008856 ? std::cbrt(t) : 7.787 * t + 16.0 / 116; };
  return {116 * f(y) - 16, 500 * (f(x) - f(y)), 200 * (f(y) - f(z))};
}

double apart(const Lab& p, const Lab& q) {
  return std::sqrt((p.l - q.l) * (p.l - q.l) + (p.a - q.a) * (p.a - q.a) +
                   (p.b - q.b) * (p.b - q.b));
}

// The warning's colour stays far from every other colour of the legend,
// the plot's background and the travel shading, for normal vision and for
// each of the three dichromacies (a CIELAB distance of 20 is unmistakable;
// 2 is the least a reader notices).
TEST(LinksOutsideGrid, TheWarningsColourStandsApartForEveryReader) {
  Scratch s;
  copy_region(s, EXAMPLE_REGION);
  s.write("region/TRNPLN.IN", kCards);
  ASSERT_EQ(run_links(s, {"region", "-o", "links.csv", "--map", "map.svg"}).status, 0);
  const std::string svg = s.read("map.svg");
  const std::string legend = svg.substr(svg.find("<g class=\"legend\""));
  const std::regex sample(R"re(stroke="(#[0-9a-f]{6})"[^>]*/><text[^>]*>([^<]+)</text>)re");
  std::string warning;
  std::vector<std::pair<std::string, std::string>> others = {{"#fbfbfb", "the plot"},
                                                             {"#ffe9a8", "travel"}};
  for (auto it = std::sregex_iterator(legend.begin(), legend.end(), sample);
       it != std::sregex_iterator(); ++it) {
    if ((*it)[2] == "accepted, records outside the 33 x 41 grid")
      warning = (*it)[1];
    else
      others.emplace_back((*it)[1], (*it)[2]);
  }
  ASSERT_FALSE(warning.empty()) << legend;
  ASSERT_GE(others.size(), 8u);
  for (int deficiency = 0; deficiency < 4; ++deficiency)
    for (const auto& [colour, what] : others)
      EXPECT_GT(apart(seen(warning, deficiency), seen(colour, deficiency)), 20.0)
          << warning << " against " << colour << " (" << what << "), deficiency " << deficiency;
}

// The pixel boxes of every line and mark drawn, and of the plot.
struct Box {
  double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
  void take(double x, double y) {
    x0 = std::min(x0, x);
    y0 = std::min(y0, y);
    x1 = std::max(x1, x);
    y1 = std::max(y1, y);
  }
};

Box drawn(const std::string& svg) {
  Box b;
  const std::size_t from = svg.find("<g class=\"links\"");
  const std::string links = svg.substr(from, svg.find("<g class=\"legend\"") - from);
  const std::regex point(R"([ML]([0-9.]+) ([0-9.]+))");
  for (auto it = std::sregex_iterator(links.begin(), links.end(), point);
       it != std::sregex_iterator(); ++it)
    b.take(std::stod((*it)[1]), std::stod((*it)[2]));
  const std::regex mark(R"re(<circle cx="([0-9.]+)" cy="([0-9.]+)")re");
  for (auto it = std::sregex_iterator(links.begin(), links.end(), mark);
       it != std::sregex_iterator(); ++it)
    b.take(std::stod((*it)[1]), std::stod((*it)[2]));
  return b;
}

Box plot(const std::string& svg) {
  std::smatch m;
  Box b;
  const std::regex frame(
      R"re(<rect class="frame" x="([0-9.]+)" y="([0-9.]+)" width="([0-9.]+)" height="([0-9.]+)")re");
  if (std::regex_search(svg, m, frame)) {
    b.x0 = std::stod(m[1]);
    b.y0 = std::stod(m[2]);
    b.x1 = b.x0 + std::stod(m[3]);
    b.y1 = b.y0 + std::stod(m[4]);
  }
  return b;
}

// A region of a few cells, as the walk-through of docs/inputs.md makes:
// lost in a corner of the full drawing, filling the plot with --extent data.
TEST(LinksOutsideGrid, ExtentDataFramesTheLinks) {
  Scratch s;
  copy_region(s, EXAMPLE_REGION);
  s.write("region/TRNPLN.IN",
          "$SMALL REGION\n" + node(101, 30100, 72100) + node(1701, 30000, 72000) +
              node(1702, 30500, 72000) + node(1703, 30500, 72600) + node(1704, 30000, 72600) +
              node(1705, 30250, 72300) + "$LINKS\n" + link(1701, 1702, 1) + link(1702, 1703, 3) +
              link(1703, 1704, 6) + link(1704, 1701, 3) + link(1705, 1999, 3) + link(101, 1705, 5));
  for (const char* extent : {"full", "data"}) {
    const std::string svg = std::string(extent) + ".svg";
    const auto r = run_links(s, {"region", "-o", "links.csv", "--map", svg, "--extent", extent});
    ASSERT_EQ(r.status, 0) << r.err;
    // The same counts either way: five links drawn, a known end marked.
    EXPECT_NE(r.err.find("map: 5 links drawn, 0 clipped to the margin, 1 known ends marked\n"),
              std::string::npos)
        << r.err;
  }
  const std::string full = s.read("full.svg"), data = s.read("data.svg");
  const Box full_links = drawn(full), data_links = drawn(data);
  const Box full_plot = plot(full), data_plot = plot(data);
  // Full: 16-pixel cells, the links in some 3 cells by 3.
  EXPECT_LT(full_links.x1 - full_links.x0, 3 * 16.0);
  EXPECT_LT(full_links.y1 - full_links.y0, 3 * 16.0);
  // Data: cells E 18-22 and N 16-20 (the links' 19-21 and 17-19 and one
  // around), 5 x 5 cells filling the plot's width as the full one is wide.
  EXPECT_NEAR(data_plot.x1 - data_plot.x0, full_plot.x1 - full_plot.x0, 0.1);
  EXPECT_NEAR(data_plot.y1 - data_plot.y0, data_plot.x1 - data_plot.x0, 0.1);
  const double cell = (data_plot.x1 - data_plot.x0) / 5;
  char width[80];
  std::snprintf(width, sizeof width, "width=\"%g\" height=\"%g\"/>", cell, cell);
  EXPECT_NE(data.find(width), std::string::npos) << width;  // a cell with travel
  // Every line and mark inside the plot, the links at least a cell from
  // its edges.
  EXPECT_GE(data_links.x0, data_plot.x0 + cell - 1);
  EXPECT_LE(data_links.x1, data_plot.x1 - cell + 1);
  EXPECT_GE(data_links.y0, data_plot.y0 + cell - 1);
  EXPECT_LE(data_links.y1, data_plot.y1 - cell + 1);
  // The same drawing, larger by the cells' ratio.
  EXPECT_NEAR((data_links.x1 - data_links.x0) / (full_links.x1 - full_links.x0), cell / 16,
              0.01 * cell / 16);
  EXPECT_NEAR((data_links.y1 - data_links.y0) / (full_links.y1 - full_links.y0), cell / 16,
              0.01 * cell / 16);
  // Each cell of the frame labelled.
  for (const char* label : {">18</text>", ">22</text>", ">16</text>", ">20</text>"})
    EXPECT_NE(data.find(label), std::string::npos) << label;

  // A user's browser shows it.
  ASSERT_TRUE(test_support::render_in_chromium(s, "data.svg", "data.png", 940, 900))
      << "chromium: " << s.read("chromium.log");
  EXPECT_GT(s.read("data.png").size(), 10000u);
}

TEST(LinksOutsideGrid, ExtentWantsAMapAndAWord) {
  Scratch s;
  copy_region(s, EXAMPLE_REGION);
  for (const auto& [args, line] :
       {std::pair{std::vector<std::string>{"region", "--extent", "data"},
                  "inventory links: --extent is used only with --map (inventory links --help "
                  "explains the options)\n"},
        std::pair{std::vector<std::string>{"region", "--map", "m.svg", "--extent", "tight"},
                  "inventory links: --extent needs full or data (inventory links --help explains "
                  "the options)\n"}}) {
    const auto r = run_links(s, args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, line);
    EXPECT_EQ(s.files(), (std::vector<std::string>{"region"}));
  }
}

}  // namespace
}  // namespace links_test
