// The sizes of the tables of the emissions inventory: counties, states and
// emission-factor areas, classes, pollutants and the grid that is reported.
// Tables are indexed by the codes themselves; element 0 is unused. The
// labels, the county-to-area map, the area files and the counted travel
// are the run's region's (region/region.h): REGION's, or the built-in
// region's.
#pragma once

#include <array>
#include <string_view>

#include "region/builtin_region.h"
#include "vmtrecord/record_rules.h"

namespace emisinv {

inline constexpr int kCounties = vmtrecord::kCounties;
inline constexpr int kCountyTotal = 15;  // total row of the county tables
inline constexpr int kStates = vmtrecord::kStates;
inline constexpr int kStateTotal = 5;  // total row of the state tables
inline constexpr int kAreas = region::kMaxAreas;
inline constexpr int kClasses = vmtrecord::kClasses;  // 1 FREEWAY, 2 ARTERIAL, 3 LOCAL
inline constexpr int kTotalSlot = 4;                  // the sum over the three classes
inline constexpr int kPollutants = 3;                 // 1 CO, 2 NMHC, 3 NOX
inline constexpr int kGridEast = vmtrecord::kGridEast;
inline constexpr int kGridNorth = vmtrecord::kGridNorth;

// The label of the total rows of the county and state tables.
inline constexpr std::string_view kTotalLabel = "   TOTAL";

// The built-in region's labels (the total rows' last) and area files, for
// what labels the built-in region's rows without a run's region.
inline constexpr const auto& kCountyLabel = region::kBuiltinCountyLabels;
inline constexpr const auto& kStateLabel = region::kBuiltinStateLabels;
inline constexpr const auto& kAreaFile = region::kBuiltinAreaFiles;

inline constexpr std::string_view kSeasonalFile = "seasonal";

}  // namespace emisinv
