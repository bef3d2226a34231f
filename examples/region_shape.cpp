/*
 * Builds the RegionShape that the generator lays its network and factor files over, either from
 * fixed figures or from a parsed region file. Both routes fill two columns of county bands,
 * stacked from south to north, and share the grid placement and the table of off-network travel.
 */
#include "examples/region_shape.h"

#include <algorithm>

namespace genregion {
namespace {

// Thousands of vehicle-miles of off-network travel a day, by county.
constexpr double kOffnet[12] = {940, 720, 590, 1050, 1680, 650, 790, 440, 510, 380, 0, 0};

// Zones run consecutively from first_zone, so band(3, 13, 6, 0.2) holds 13 to 18; their order is
// the west-to-east order of the strips.
CountyBand band(int county, int first_zone, int zones, double height) {
  CountyBand b{county, {}, height};
  for (int z = first_zone; z < first_zone + zones; ++z) b.zones.push_back(z);
  return b;
}

// The study area stays 1 km inside a grid of 33 by 41 cells on every side.
void place_grid(RegionShape& s, double west_km, double south_km) {
  s.west = west_km + 1.0;
  s.east = west_km + 33 * region::kCellKm - 1.0;
  s.south = south_km + 1.0;
  s.north = south_km + 41 * region::kCellKm - 1.0;
}

}  // namespace

RegionShape builtin_shape() {
  RegionShape s;
  // Zones are numbered so that the built-in zone-to-county table gives the
  // county back; the columns are staggered by half a band, so that no two
  // county corners lie close together.
  s.west_column = {band(3, 13, 6, 0.2), band(2, 19, 11, 0.2), band(5, 1, 12, 0.2),
                   band(4, 30, 10, 0.2), band(1, 40, 12, 0.2)};
  // Each column's heights add up to 1, and the two columns together hold zones 1 to 72 once each.
  s.east_column = {band(8, 68, 4, 0.1), band(7, 63, 5, 0.2), band(6, 58, 5, 0.2),
                   band(9, 52, 6, 0.2), band(10, 72, 1, 0.3)};
  s.zones = 72;
  place_grid(s, 390.0, 4295.0);
  for (int c = 1; c <= 12; ++c) s.offnet.emplace_back(c, kOffnet[c - 1]);
  s.seasonal_counties = 14;
  s.areas = {{"fapa96st.PHL", "PHILADELPHIA", 1996, 1.08},
             {"fapa96st.FAC", "SUBURBAN PENNSYLVANIA", 1996, 1.0},
             {"jersey.fac", "SOUTHERN NEW JERSEY", 1996, 0.97},
             {"FAPA05ST.DEL", "DELAWARE", 2005, 0.82},
             {"FAPA05ST.MD", "CECIL COUNTY MARYLAND", 2005, 0.85}};
  return s;
}

RegionShape shape_of(const region::Region& r) {
  RegionShape s;
  std::vector<CountyBand> bands;
  for (int c = 1; c <= r.counties; ++c) {
    CountyBand b{c, {}, 0.0};
    for (int z = 1; z <= r.zones; ++z)
      if (r.zoncty[z] == c) b.zones.push_back(z);
    // A county without zones gets no band, since zone_at picks a strip from the band's list and
    // needs at least one.
    if (!b.zones.empty()) bands.push_back(b);
  }
  // An odd band goes west: five bands give three of height 1/3 and two of 1/2.
  const std::size_t west = (bands.size() + 1) / 2;
  for (std::size_t i = 0; i < bands.size(); ++i) {
    const std::size_t in_column = i < west ? west : bands.size() - west;
    bands[i].height = 1.0 / static_cast<double>(in_column);
    (i < west ? s.west_column : s.east_column).push_back(bands[i]);
  }
  // With a single band the east would be empty and zone_at would fall back to zone 1 there.
  if (s.east_column.empty()) s.east_column = s.west_column;
  s.zones = r.zones;
  place_grid(s, r.grid_west_km, r.grid_south_km);
  // The modulo reuses the ten nonzero totals, so county 11 gets 940 again.
  for (int c = 1; c <= std::min(r.counties, region::kMaxOffNetCounties); ++c)
    if (r.has_offnet[c]) s.offnet.emplace_back(c, kOffnet[(c - 1) % 10]);
  s.seasonal_counties = r.counties;
  for (int a = 1; a <= r.areas; ++a) {
    std::string label(region::view(r.area_label[a]));
    while (!label.empty() && (label.back() == ' ' || label.back() == ';')) label.pop_back();
    s.areas.push_back({std::string(r.area_file[a].view()),
                       "AREA " + std::to_string(a) + " " + label, 2005, 1.0 - 0.04 * (a - 1)});
  }
  return s;
}

}  // namespace genregion
