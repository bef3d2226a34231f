// Emission factors in grams per mile by speed, pollutant, emission-factor
// area and functional class, read from the five area files in lock step,
// printed as fifteen pages and tested for missing factors.
#pragma once

#include <array>
#include <string_view>

#include "emisinv/region.h"
#include "emisinv/run_flags.h"
#include "recio/recio.h"

namespace emisinv {

inline constexpr int kTopSpeed = 55;     // highest speed row
inline constexpr int kLowestTested = 3;  // rows 1 and 2 are neither printed nor tested

using AreaTitle = std::array<char, 80>;
// The five emission-factor files by area; element 0 is unused.
using FactorFiles = std::array<recio::TextChannel*, kAreas + 1>;

// The factors in grams per mile by speed row 1-55, pollutant 1-3, area 1-5
// and class 1-3 (index 0 unused), 0.0 where the files give none; and the
// title kept for each area: the first record of the last block read, or a
// no-title text when its file yields none.
struct EmissionFactors {
  explicit EmissionFactors(const region::Region& r = region::builtin());
  float gpm[kTopSpeed + 1][kPollutants + 1][kAreas + 1][kClasses + 1];
  AreaTitle title[kAreas + 1];
};

// Reads the three blocks (FREEWAY, ARTERIAL, LOCAL) of the five files,
// then prints the fifteen pages; a factor of 0.0 at a speed from 3 to 55 is
// listed and sets the factor error flag.
// Areas and their labels are the region's.
void read_emission_factors(const FactorFiles& files, recio::TextChannel& out,
                           EmissionFactors& factors, RunFlags& flags,
                           const region::Region& r = region::builtin());

// The two halves of the above.
void load_emission_factors(const FactorFiles& files, EmissionFactors& factors,
                           const region::Region& r = region::builtin());
void print_emission_factors(recio::TextChannel& out, const EmissionFactors& factors,
                            RunFlags& flags, const region::Region& r = region::builtin());

// The missing-factor lines and flag of the pages, without the pages.
void list_missing_factors(recio::TextChannel& out, const EmissionFactors& factors, RunFlags& flags,
                          const region::Region& r = region::builtin());

// With the factor error flag set: the closing listing line and the stop
// with return code 13; the VMT file is never read.
void stop_on_factor_errors(recio::TextChannel& out, const RunFlags& flags);

}  // namespace emisinv
