// The shape of a generated region: its counties as bands of the study area
// (two columns, south to north, each band with its factor zones), the
// km the study area may span, the counties with off-network travel and
// seasonal factors, and the emission-factor areas. The built-in shape makes
// the bundled example region; a region file gives another.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "region/region.h"

namespace genregion {

struct CountyBand {
  int county;
  std::vector<int> zones;  // west to east
  double height;           // share of the study area's height
};

struct EmissionArea {
  std::string file, label;
  int year;
  double scale;
};

struct RegionShape {
  std::vector<CountyBand> west_column, east_column;
  int zones = 0;
  // The reported grid of 33 x 41 cells less a margin of 1 km, in km.
  double west = 0, east = 0, south = 0, north = 0;
  std::vector<std::pair<int, double>> offnet;  // county, thousands of miles a day
  int seasonal_counties = 0;
  std::vector<EmissionArea> areas;
};

RegionShape builtin_shape();
// The counties that hold factor zones, half in each column; every area of
// the region with a file; the grid where the region places it.
RegionShape shape_of(const region::Region& r);

}  // namespace genregion
