// Seasonal VMT factors by county and functional class, read from
// "seasonal", checked against their range and printed as the first table.
#pragma once

#include "emisinv/region.h"
#include "emisinv/run_flags.h"
#include "recio/recio.h"

namespace emisinv {

inline constexpr float kSeasonalLow = 0.85f;
inline constexpr float kSeasonalHigh = 1.15f;

// The factors by county 1-14 and class 1-3 (index 0 unused); 1.0 where
// "seasonal" has no record.
struct SeasonalFactors {
  SeasonalFactors();
  float factor[kCounties + 1][kClasses + 1];
};

// Reads the whole file, lists the bad factors (and records whose county
// code has no row), sets the data error flag for them, then prints the
// table of all the region's counties.
void read_seasonal(recio::TextChannel& in, recio::TextChannel& out, SeasonalFactors& seasonal,
                   RunFlags& flags, const region::Region& r = region::builtin());

// The two halves of the above: the reading with its lines for what is bad,
// and the table.
void load_seasonal(recio::TextChannel& in, recio::TextChannel& out, SeasonalFactors& seasonal,
                   RunFlags& flags, const region::Region& r = region::builtin());
void print_seasonal(recio::TextChannel& out, const SeasonalFactors& seasonal,
                    const region::Region& r = region::builtin());

}  // namespace emisinv
