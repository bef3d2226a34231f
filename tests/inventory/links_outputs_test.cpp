// The map and the GIS features of inventory links, read by the clients a
// user would use (headless Chromium, GDAL's ogrinfo, PROJ's cs2cs), and the
// rule that a failed command leaves no output.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "child.h"
#include "links_support.h"
#include "render.h"

namespace links_test {
namespace {

constexpr int kMapWidth = 940, kMapHeight = 900;  // the map's drawing size

// The clients, as scripts/deps installs them.
const std::string kChromium = "/usr/bin/chromium";
const std::string kOgrinfo = "/usr/bin/ogrinfo";

bool render(const Scratch& s, const std::string& svg, const std::string& png) {
  return test_support::render_in_chromium(s, svg, png, kMapWidth, kMapHeight);
}

TEST(LinksOutputs, MapOfTheExampleRegionRendersInChromium) {
  Scratch s;
  copy_region(s, EXAMPLE_REGION);
  const auto r =
      run_links(s, {"region", "-o", "links.csv", "--map", "map.svg", "--summary", "summary.txt"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");  // the summary went to its file
  EXPECT_NE(s.read("summary.txt").find("  stored (RECORDS READ)        700\n"), std::string::npos)
      << s.read("summary.txt");
  const std::string svg = s.read("map.svg");
  EXPECT_NE(svg.find("<g class=\"legend\""), std::string::npos);
  EXPECT_NE(svg.find("Links of TRNPLN.IN: 700 stored, 692 accepted, 8 bypassed, 0 stopped"),
            std::string::npos);
  for (const char* label : {"accepted, class 1 freeway", "bypassed", "cell with travel"})
    EXPECT_NE(svg.find(label), std::string::npos) << label;

  s.write("blank.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
                           std::to_string(kMapWidth) + "\" height=\"" + std::to_string(kMapHeight) +
                           "\"/>\n");
  ASSERT_TRUE(render(s, "map.svg", "map.png")) << "chromium: " << s.read("chromium.log");
  ASSERT_TRUE(render(s, "blank.svg", "blank.png")) << "chromium: " << s.read("chromium.log");
  const std::string map = s.read("map.png");
  const std::string blank = s.read("blank.png");
  ASSERT_EQ(map.compare(0, 8, "\x89PNG\r\n\x1A\n"), 0);
  // A blank page compresses to almost nothing; lines, shading and text do not.
  EXPECT_GT(map.size(), 8 * blank.size()) << map.size() << " against " << blank.size();
  EXPECT_GT(map.size(), 20000u);
}

// Longitude and latitude of a point given in EPSG:26918 metres, by cs2cs.
void cs2cs(double east_m, double north_m, double& lon, double& lat) {
  char point[80];
  std::snprintf(point, sizeof point, "%.3f %.3f\n", east_m, north_m);
  const auto r =
      test_support::run_child("/usr/bin/cs2cs", {"-f", "%.9f", "EPSG:26918", "EPSG:4326"}, point);
  ASSERT_EQ(r.status, 0) << r.err;
  // EPSG:4326 is latitude first.
  ASSERT_EQ(std::sscanf(r.out.c_str(), "%lf %lf", &lat, &lon), 2) << r.out;
}

TEST(LinksOutputs, GeoJsonReadsInOgrinfoWithTheLinksWhereCs2csPutsThem) {
  Scratch s;
  copy_region(s, EXAMPLE_REGION);
  const auto r = run_links(
      s, {"region", "-o", "links.csv", "--geojson", "links.geojson", "--crs", "EPSG:26918"});
  ASSERT_EQ(r.status, 0) << r.err;
  const Table table = parse_csv(s.read("links.csv"));
  long stored = 0;
  for (const auto& row : table.rows) stored += !row.at("records").empty();

  const auto info = s.run(kOgrinfo, {"-ro", "-so", "-al", "links.geojson"});
  ASSERT_EQ(info.status, 0) << info.err;
  const std::string summary = info.out;
  EXPECT_NE(summary.find("Geometry: Line String"), std::string::npos) << summary;
  EXPECT_NE(summary.find("Feature Count: " + std::to_string(stored) + "\n"), std::string::npos)
      << summary;
  for (const std::string& field : table.header)
    EXPECT_NE(summary.find("\n" + field + ": "), std::string::npos) << field << "\n" << summary;

  // The first accepted link: its ends from the node cards, by hand, then cs2cs.
  const std::map<std::string, std::string>* first = nullptr;
  for (const auto& row : table.rows)
    if (row.at("status") == "accepted") {
      first = &row;
      break;
    }
  ASSERT_NE(first, nullptr);
  std::map<int, std::pair<double, double>> nodes;
  {
    const std::string cards = s.read("region/TRNPLN.IN");
    std::size_t at = 0;
    while (at < cards.size()) {
      const std::size_t end = cards.find('\n', at);
      const std::string line = cards.substr(at, end - at);
      if (line.size() >= 28 && line[0] == 'N')
        nodes[std::atoi(line.substr(1, 5).c_str())] = {std::atof(line.substr(7, 10).c_str()),
                                                       std::atof(line.substr(18, 10).c_str())};
      if (end == std::string::npos) break;
      at = end + 1;
    }
  }
  const int a = std::stoi(first->at("anode")), b = std::stoi(first->at("bnode"));
  ASSERT_TRUE(nodes.count(a) && nodes.count(b));
  double expected[4];
  for (int end = 0; end < 2; ++end) {
    const auto [x, y] = nodes[end == 0 ? a : b];
    cs2cs(x / 100 * 1.6093 * 1000, (y / 100 + 2000) * 1.6093 * 1000, expected[2 * end],
          expected[2 * end + 1]);
  }
  const auto one = s.run(
      kOgrinfo, {"-ro", "-al", "-q", "-where", "record = " + first->at("record"), "links.geojson"});
  ASSERT_EQ(one.status, 0) << one.err;
  const std::string feature = one.out;
  const std::size_t at = feature.find("LINESTRING (");
  ASSERT_NE(at, std::string::npos) << feature;
  double got[4];
  ASSERT_EQ(std::sscanf(feature.c_str() + at, "LINESTRING (%lf %lf,%lf %lf)", &got[0], &got[1],
                        &got[2], &got[3]),
            4)
      << feature;
  // The program's kilometres are single precision, 0.5 m apart near 4400
  // km north: within 1e-5 degrees (some 1 m).
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(got[i], expected[i], 1e-5) << i;
  EXPECT_NE(feature.find("status (String) = accepted"), std::string::npos) << feature;
}

TEST(LinksOutputs, RefusalsAndFailuresLeaveNoOutput) {
  Scratch s;
  copy_region(s, EXAMPLE_REGION);
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* says;
  };
  const Case cases[] = {
      {{"region", "-o", "links.csv", "--geojson", "links.geojson"}, 2, "--crs"},
      {{"region", "-o", "links.csv", "--geojson", "g.json", "--crs", "EPSG:4326"}, 2, "projected"},
      {{"region", "-o", "links.csv", "--geojson", "g.json", "--crs", "EPSG:99999999"}, 2, "CRS"},
      {{"region", "-o", "links.csv", "--map", "no/such/dir/map.svg"}, 1, "map.svg"},
      {{"region", "-o", "region/ZFACT"}, 2, "input"},
      {{"region", "--cards", "NONE.IN", "-o", "links.csv"}, 2, "NONE.IN"},
      {{"region", "--frobnicate"}, 2, "--help"},
  };
  for (const Case& c : cases) {
    std::string line;
    for (const auto& a : c.args) line += a + " ";
    SCOPED_TRACE(line);
    const auto r = run_links(s, c.args);
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    EXPECT_EQ(s.files(), (std::vector<std::string>{"region"})) << "outputs left behind";
  }
  const auto help = run_links(s, {"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("--geojson OUT"), std::string::npos) << help.out;
  // A card netinv cannot read: its fatal error report, status 1, no table.
  s.write("region/TRNPLN.IN", s.read("region/TRNPLN.IN") + "  1x2    3\n");
  const auto r = run_links(s, {"region", "-o", "links.csv"});
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_FALSE(r.err.empty());
  EXPECT_EQ(s.files(), (std::vector<std::string>{"region"}));
}

// The temporary file is renamed over a plain file only: a symbolic link is
// followed and stays, a device or pipe is written as it is.
TEST(LinksOutputs, LinksAreFollowedAndPipesWrittenInPlace) {
  Scratch s;
  copy_region(s, EXAMPLE_REGION);
  s.write("real.csv", "old\n");
  std::filesystem::create_symlink("real.csv", s.path("link.csv"));
  auto r = run_links(s, {"region", "-o", "link.csv"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(std::filesystem::is_symlink(s.path("link.csv")));
  EXPECT_EQ(s.read("real.csv").rfind("record,anode,", 0), 0u);
  // Standard output, a pipe, by a name in /proc (where no file can be made).
  r = run_links(s, {"region", "-o", "/proc/self/fd/1"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, s.read("real.csv"));
  EXPECT_EQ(s.files(), (std::vector<std::string>{"link.csv", "real.csv", "region"}));
}

}  // namespace
}  // namespace links_test
