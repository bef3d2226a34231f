// The parts of inventory grid on their own: the cells' edges against
// netinv's cell rule, and the two writers read back by their clients.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "inventory/grid_cells.h"
#include "inventory/grid_crs.h"
#include "inventory/grid_csv.h"
#include "inventory/grid_netcdf.h"
#include "inventory/grid_sums.h"
#include "netinv/gridal.h"
#include "scratch.h"

namespace {

using namespace inventory;
using test_support::Scratch;

// Each edge is where netinv's cell changes: the edge itself lies in the
// cell, the float just below it in the one before; and it is the 5-km line.
TEST(GridCells, EdgesAreWhereTheCellRuleChanges) {
  for (int e = 1; e <= kGridX + 1; ++e) {
    const float edge = static_cast<float>(east_edge(e));
    EXPECT_EQ(netinv::east_index(edge), e);
    EXPECT_EQ(netinv::east_index(std::nextafter(edge, 0.0f)), e - 1);
    EXPECT_EQ(east_edge(e), 5.0 * (e + 77)) << e;
  }
  for (int n = 1; n <= kGridY + 1; ++n) {
    const float edge = static_cast<float>(north_edge(n));
    EXPECT_EQ(netinv::north_index(edge), n);
    EXPECT_EQ(netinv::north_index(std::nextafter(edge, 0.0f)), n - 1);
    EXPECT_EQ(north_edge(n), 5.0 * (n + 858)) << n;
  }
}

TEST(GridCrs, UtmGivesWktAndCentresInTheRegion) {
  auto crs = std::make_unique<GridCrs>();
  std::string why;
  ASSERT_TRUE(make_grid_crs("EPSG:26918", *crs, why)) << why;
  EXPECT_NE(crs->crs_wkt.find("UTM zone 18N"), std::string::npos);
  EXPECT_EQ(crs->spatial_ref.rfind("PROJCS[", 0), 0u);
  EXPECT_EQ(crs->grid_mapping_name, "transverse_mercator");
  // The central meridian of zone 18 and the false easting in km.
  bool meridian = false, easting = false;
  for (const auto& [name, value] : crs->parameters) {
    if (name == "longitude_of_central_meridian") meridian = value == -75.0;
    if (name == "false_easting") easting = value == 500.0;
  }
  EXPECT_TRUE(meridian && easting);
  // Cell (1, 1) is centred at 392.5 km E, 4297.5 km N: south-west of
  // Philadelphia.
  EXPECT_NEAR(crs->lat[0][0], 38.820, 0.001);
  EXPECT_NEAR(crs->lon[0][0], -76.238, 0.001);

  for (const char* bad : {"EPSG:4326", "no such crs"}) {
    auto other = std::make_unique<GridCrs>();
    EXPECT_FALSE(make_grid_crs(bad, *other, why)) << bad;
    EXPECT_NE(why.find(bad), std::string::npos) << why;
  }
}

// Seven significant digits of the double, in plain decimal notation.
TEST(GridCsv, ValuesAreRoundedToSevenSignificantDigits) {
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {16.649999618530273, "16.65"},     // single-precision noise
      {186.74054336547852, "186.7405"},  // rounded down
      {186.74055, "186.7406"},           // rounded up
      {1234.56005859375, "1234.56"},
      {1.5, "1.5"},
      {0.0, "0"},
      {1234567.8, "1234568"},
      {12345678.0, "12345680"},  // no exponent
      {9999999.5, "10000000"},   // the carry
      {0.000013456789, "0.00001345679"},
      {1e-30, "0.000000000000000000000000000001"},
      {-2.25, "-2.25"},
  };
  for (const auto& c : cases) {
    char text[kValueText];
    EXPECT_EQ(std::string(text, write_value(text, c.value)), c.text) << c.value;
  }
  // The longest: every digit of the largest and the smallest double.
  char text[kValueText];
  EXPECT_LT(write_value(text, 1.7976931348623157e308), kValueText);
  EXPECT_LT(write_value(text, 4.9406564584124654e-324), kValueText);
}

// A few records' figures in known cells, hours and classes, written with
// every option and read back exactly by xarray and netCDF4.
TEST(GridFiles, WrittenValuesReadBackInTheirCells) {
  Scratch scratch;
  auto sums = std::make_unique<GridSums>();
  clear(*sums);
  add(*sums, 1, 1, 1, 1, {{1.5f, 0.25f, 0.125f, 0.0625f, 2.0f}});
  add(*sums, 33, 41, 24, 3, {{1000.0f, 20.0f, 3.0f, 0.5f, 1.25f}});
  add(*sums, 19, 17, 8, 2, {{1234.56f, 27.4347f, 12.3456f, 0.0f, 0.0f}});
  add(*sums, 19, 17, 8, 1, {{10.0f, 1.0f, 0.5f, 0.25f, 0.125f}});
  auto crs = std::make_unique<GridCrs>();
  std::string why;
  ASSERT_TRUE(make_grid_crs("EPSG:26918", *crs, why)) << why;

  GridFile file;
  file.sums = sums.get();
  file.by_class = true;
  file.date = "2026-07-15";
  file.crs = crs.get();
  file.attributes = {{"title", "t"},
                     {"source", "inventory test"},
                     {"history", "h"},
                     {"comment", "c"},
                     {"input_sha256", "none"}};
  ASSERT_TRUE(write_grid_netcdf(scratch.path("g.nc"), file, why)) << why;
  ASSERT_TRUE(write_grid_csv(scratch.path("g.csv"), *sums, true, why)) << why;

  const std::string csv = scratch.read("g.csv");
  EXPECT_EQ(csv,
            "east,north,hour,class,vmt,vht,co_kg,nmhc_kg,nox_kg\n"
            "1,1,1,1,1.5,0.25,0.125,0.0625,2\n"
            "19,17,8,1,10,1,0.5,0.25,0.125\n"
            "19,17,8,2,1234.56,27.4347,12.3456,0,0\n"
            "33,41,24,3,1000,20,3,0.5,1.25\n");

  std::ofstream(scratch.path("expect.json"))
      << R"({"nc": ")" << scratch.path("g.nc") << R"(", "by_class": true, "date": "2026-07-15",
    "crs": true, "csv": ")"
      << scratch.path("g.csv") << R"(",
    "totals": {"VMT": 2246.06005859375, "NOX": 3.375},
    "cells": [[1, 1, 1, 0, 1.5, 0.25, 0.125, 0.0625, 2.0],
              [33, 41, 24, 3, 1000, 20, 3, 0.5, 1.25],
              [19, 17, 8, 0, 1244.56005859375, 28.434700012207031, 12.845600128173828, 0.25, 0.125],
              [19, 17, 8, 2, 1234.56005859375, 27.434700012207031, 12.345600128173828, 0, 0],
              [2, 2, 2, 0, 0, 0, 0, 0, 0]]})";
  const auto checked_expect = scratch.run("/usr/bin/python3", {GRID_CHECK, "expect.json"});
  EXPECT_EQ(checked_expect.status, 0) << checked_expect.out << checked_expect.err;

  // Without a date the hours are hours of the day; no class variables.
  file.by_class = false;
  file.date.clear();
  file.crs = nullptr;
  ASSERT_TRUE(write_grid_netcdf(scratch.path("plain.nc"), file, why)) << why;
  std::ofstream(scratch.path("plain.json")) << R"({"nc": ")" << scratch.path("plain.nc")
                                            << R"(", "by_class": false, "date": null, "crs": false,
    "cells": [[19, 17, 8, 0, 1244.56005859375, 28.434700012207031, 12.845600128173828, 0.25, 0.125]]})";
  const auto checked_plain = scratch.run("/usr/bin/python3", {GRID_CHECK, "plain.json"});
  EXPECT_EQ(checked_plain.status, 0) << checked_plain.out << checked_plain.err;
}

TEST(GridFiles, UnwritablePlaceIsAReasonNotAFile) {
  auto sums = std::make_unique<GridSums>();
  clear(*sums);
  GridFile file;
  file.sums = sums.get();
  std::string why;
  EXPECT_FALSE(write_grid_netcdf("/nonexistent-dir/g.nc", file, why));
  EXPECT_EQ(why, "No such file or directory");
  why.clear();
  EXPECT_FALSE(write_grid_csv("/nonexistent-dir/g.csv", *sums, false, why));
  EXPECT_EQ(why, "No such file or directory");
}

}  // namespace
