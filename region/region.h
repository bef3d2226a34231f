// The region a run covers: which county each factor zone lies in, the state
// of each county, the off-network speed and area type of each county, the
// labels of counties, states and emission-factor areas, the county-to-area
// map with each area's emission-factor file, the travel the emissions
// program counts, and where the 5-km grid begins. The built-in region is one
// such set of tables; a REGION file gives another (region_file.h).
//
// Fixed size, indexed by the codes themselves (element 0 unused), so that
// a run holds it as it holds its other tables.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace region {

// The sizes of the programs' tables. A region may use fewer.
inline constexpr int kMaxZones = 72;           // factor zones
inline constexpr int kMaxCounties = 14;        // counties of the reports
inline constexpr int kMaxOffNetCounties = 12;  // counties with off-network travel
inline constexpr int kMaxStates = 4;
inline constexpr int kMaxAreas = 5;  // emission-factor areas
// What the VMT record itself could carry, should the tables above grow:
// PCODES holds a county below 33 and a state below 10 (1000 x county + 100
// x state + ... within 16 bits), PGRID a north index below 100.
inline constexpr int kRecordCounties = 32;
inline constexpr int kRecordStates = 9;

inline constexpr int kLabelWidth = 8;  // the reports' label columns
inline constexpr int kMaxFileName = 50;
inline constexpr int kCellKm = 5;
inline constexpr int kMaxCrs = 255;  // an EPSG code or a PROJ string on one line

using Label = std::array<char, kLabelWidth>;

struct FileName {
  std::array<char, kMaxFileName> text{};
  int length = 0;
  std::string_view view() const { return {text.data(), static_cast<std::size_t>(length)}; }
  bool operator==(const FileName&) const = default;
};

struct Region {
  int zones = 0, counties = 0, states = 0, areas = 0;
  std::int16_t zoncty[kMaxZones + 1] = {};  // county of each factor zone
  int ctyst[kMaxCounties + 1] = {};         // state of each county
  int county_area[kMaxCounties + 1] = {};   // emission-factor area of each county
  // Off-network speed (mph) and area-type digit, for the counties that have
  // them (a zone may lie only in such a county).
  bool has_offnet[kMaxOffNetCounties + 1] = {};
  float offspd[kMaxOffNetCounties + 1] = {};
  int offat[kMaxOffNetCounties + 1] = {};
  Label county_label[kMaxCounties + 1] = {};
  Label state_label[kMaxStates + 1] = {};
  Label area_label[kMaxAreas + 1] = {};        // heading the emission-factor pages
  Label area_title_label[kMaxAreas + 1] = {};  // the area title page of the reports
  FileName area_file[kMaxAreas + 1] = {};      // the area's emission-factor file
  // Only travel of this state is counted, less that of one county (0: none).
  int counted_state = 0;
  int excluded_county = 0;
  // Where cell 1,1 begins, km east and north: a multiple of 5 km each.
  int grid_west_km = 0, grid_south_km = 0;
  // The projected CRS whose km the grid's coordinates are; empty: none named.
  std::array<char, kMaxCrs> crs_text{};
  int crs_length = 0;

  std::string_view crs() const { return {crs_text.data(), static_cast<std::size_t>(crs_length)}; }
  bool operator==(const Region&) const = default;

  bool counted(int county, int state) const {
    return state == counted_state && county != excluded_county;
  }
  // The cell rule's offsets: the cell holding (x, y) is trunc(x / 5 -
  // east_offset()), trunc(y / 5 - north_offset()).
  float east_offset() const { return static_cast<float>(grid_west_km / kCellKm - 1); }
  float north_offset() const { return static_cast<float>(grid_south_km / kCellKm - 1); }
};

inline std::string_view view(const Label& label) { return {label.data(), label.size()}; }

// A label without the blanks that pad it: "   BUCKS" is "BUCKS".
inline std::string_view name_of(const Label& label) {
  const std::string_view text = view(label);
  const std::size_t from = text.find_first_not_of(' ');
  if (from == std::string_view::npos) return {};
  return text.substr(from, text.find_last_not_of(' ') - from + 1);
}

// The built-in region: the tables every run uses without a REGION file.
const Region& builtin();

}  // namespace region
