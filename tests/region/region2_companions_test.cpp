// The companions on examples/region2 take their region from its REGION as
// the programs do: the report page's county and state tables have its
// rows and its counted travel, and links places its GeoJSON in its CRS
// when no --crs is given.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "scratch.h"

namespace {

using test_support::RunResult;
using test_support::Scratch;

const std::string kRegion2 = REGION2_DIR;

// The text of the element that begins with `open`, up to `close`.
std::string element(const std::string& page, const std::string& open, const std::string& close) {
  const std::size_t at = page.find(open);
  if (at == std::string::npos) return "";
  return page.substr(at, page.find(close, at) - at);
}

TEST(Region2Companions, TheReportShowsTheRegionsRowsAndCountedTravel) {
  Scratch s;
  s.copy_from(kRegion2);
  ASSERT_EQ(s.run(INVENTORY_BIN, {"run", "--html"}, "").status, 0);
  const std::string page = s.read("report.html");
  ASSERT_FALSE(page.empty()) << s.read("run.json");
  const std::string counties = element(page, "<table id=\"county-table\">", "</table>");
  const std::string states = element(page, "<table id=\"state-table\">", "</table>");
  std::string rows;
  for (const std::string* table : {&counties, &states})
    for (std::size_t at = 0; (at = table->find("<th scope=\"row\">", at)) != std::string::npos;) {
      at += 16;
      rows += table->substr(at, table->find('<', at) - at) + " ";
    }
  EXPECT_EQ(rows, "HARBOR BAYSIDE UPLAND RIDGE VALLEY FOREST TOTAL COAST INLAND TOTAL ");
  // The first row as REPORT.PRT prints it: 3820.8 thousand at 42.9 mph on freeways.
  EXPECT_NE(counties.find("<td class=\"n\">3820.8</td><td class=\"n\">42.9</td>"),
            std::string::npos);
  EXPECT_NE(page.find("which counts state 1, so the other rows print .0."), std::string::npos);
  EXPECT_NE(page.find("travel emisinv counts (state 1)"), std::string::npos);
  EXPECT_EQ(page.find("not county"), std::string::npos);
  EXPECT_EQ(page.find("PHILA"), std::string::npos);

  // A REGION broken since the run: neither pass is run again, and the page says why.
  const std::string text = s.read("REGION");
  const std::string line = std::to_string(std::count(text.begin(), text.end(), '\n') + 1);
  s.write("REGION", text + "bogus\n");
  ASSERT_EQ(s.run(INVENTORY_BIN, {"report", "-o", "again.html"}, "").status, 0);
  const std::string again = s.read("again.html");
  for (const char* pass : {"netinv&apos;s link pass", "emisinv&apos;s VMT pass"})
    EXPECT_NE(again.find("The region file has problems (REGION:" + line + ": unknown line " +
                         "&apos;bogus&apos; (grid, counted-state, excluded-county, crs, states, "
                         "counties, areas, zones)), so " +
                         pass + " is not run again."),
              std::string::npos)
        << pass;
}

TEST(Region2Companions, LinksPlacesItsGeoJsonInTheRegionsCrs) {
  Scratch s;
  s.copy_from(kRegion2);
  const RunResult named = s.run(INVENTORY_BIN,
                                {"links", "-o", "a.csv", "--geojson", "a.geojson", "--crs",
                                 "EPSG:26918", "--summary", "a.txt"},
                                "");
  ASSERT_EQ(named.status, 0) << named.err;
  const RunResult from_region = s.run(
      INVENTORY_BIN, {"links", "-o", "b.csv", "--geojson", "b.geojson", "--summary", "b.txt"}, "");
  ASSERT_EQ(from_region.status, 0) << from_region.err;
  EXPECT_EQ(s.read("b.geojson"), s.read("a.geojson"));
  EXPECT_FALSE(s.read("b.geojson").empty());

  // A REGION without a crs line, and no REGION: --crs is needed, nothing is written.
  std::string text = s.read("REGION");
  text.replace(text.find("crs EPSG:26918"), 14, "");
  s.write("REGION", text);
  const std::string needs =
      "inventory links: --geojson needs --crs, or a crs line in DIR's region file REGION: "
      "GeoJSON is in longitude and latitude, and the grid's kilometres can be placed on the "
      "earth only in the projected CRS they belong to (for example --crs EPSG:26918) "
      "(inventory links --help explains the options)\n";
  for (const char* region_file : {"REGION", ""}) {
    if (*region_file == '\0') std::filesystem::remove(s.path("REGION"));
    const RunResult r = s.run(INVENTORY_BIN, {"links", "--geojson", "c.geojson"}, "");
    EXPECT_EQ(r.status, 2) << region_file;
    EXPECT_EQ(r.err, needs);
    EXPECT_EQ(s.read("c.geojson"), "");
  }
}

// A REGION with problems stops grid and links alike: its lines, one line
// of the command's, status 1 (found while reading, as netinv and emisinv
// end), nothing written.
TEST(Region2Companions, ABadRegionStopsGridAndLinksWithItsLines) {
  Scratch s;
  s.copy_from(kRegion2);
  ASSERT_EQ(s.run(INVENTORY_BIN, {"run"}, "").status, 0);
  const std::string text = s.read("REGION");
  const std::string line = std::to_string(std::count(text.begin(), text.end(), '\n') + 1);
  s.write("REGION", text + "bogus\n");
  const std::string problem = "REGION:" + line +
                              ": unknown line 'bogus' (grid, counted-state, excluded-county, crs, "
                              "states, counties, areas, zones)\n";
  const std::vector<std::vector<std::string>> commands = {
      {"grid", "-o", "out.nc", "--csv", "out.csv"}, {"links", "-o", "out.csv"}};
  for (const auto& args : commands) {
    const RunResult r = s.run(INVENTORY_BIN, args, "");
    EXPECT_EQ(r.status, 1) << args[0];
    EXPECT_EQ(r.err, problem + "inventory " + args[0] +
                         ": the region file REGION has problems; nothing written\n");
    EXPECT_FALSE(s.exists("out.nc"));
    EXPECT_FALSE(s.exists("out.csv"));
  }
}

}  // namespace
