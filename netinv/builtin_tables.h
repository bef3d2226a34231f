// The region's fixed tables: county of each factor zone, state of each
// county, and the speed and area type given to off-network travel.
// Indexed from 1, as the codes are; entry 0 is unused.
#pragma once

#include <cstdint>

namespace netinv {

inline constexpr int kFactorZones = 72;
inline constexpr int kCountyCodes = 14;     // counties the state table knows
inline constexpr int kOffNetCounties = 12;  // counties with off-network totals

// County code of each factor zone 1 to 72.
extern const std::int16_t ZONCTY[kFactorZones + 1];
// State code of each county 1 to 14.
extern const int CTYST[kCountyCodes + 1];
// Off-network speed (mph) where a cell has no local-road speed, counties 1 to 12.
extern const float OFFSPD[kOffNetCounties + 1];
// Area-type digit of off-network records, counties 1 to 12.
extern const int OFFAT[kOffNetCounties + 1];

}  // namespace netinv
