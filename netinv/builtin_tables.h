// The sizes of the region's tables in netinv: the county of each factor
// zone, the state of each county, and the speed and area type given to
// off-network travel. The tables of a run are its region's
// (FactorTables::region): REGION's, or the built-in region's.
#pragma once

#include "region/region.h"

namespace netinv {

inline constexpr int kFactorZones = region::kMaxZones;
inline constexpr int kCountyCodes = region::kMaxCounties;  // counties the state table knows
inline constexpr int kOffNetCounties =
    region::kMaxOffNetCounties;  // counties with off-network totals

}  // namespace netinv
