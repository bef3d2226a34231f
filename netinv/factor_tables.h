// The four factor files (VEHFACT, OFFNET, MHOURPCT.FAC, ZFACT) loaded into
// tables for the run, and their echo in the listing.
#pragma once

#include "recio/text_channel.h"
#include "region/region.h"
#include "vmtrecord/record_rules.h"

namespace netinv {

inline constexpr int kFacilityTypes = 6;
inline constexpr int kAreaTypes = 6;
using vmtrecord::kClasses;                // functional classes
inline constexpr int kHourAreaTypes = 5;  // area type 6 is taken as 5
using vmtrecord::kHours;
inline constexpr int kZoneKeys = 1500;

// Indexed from 1, as the keys are; entry 0 is unused.
struct FactorTables {
  float vehfac[kFacilityTypes + 1][kAreaTypes + 1][3];          // VEHFAC: read, not used later
  float offtot[12 + 1];                                         // OFFTOT: vehicle-miles per county
  float hourpct[kClasses + 1][kHourAreaTypes + 1][kHours + 1];  // HOURPCT: percent
  float zonfac[kZoneKeys + 1];                                  // ZONFAC: volume multiplier
  // ZONCTY, CTYST, OFFSPD, OFFAT and the grid's origin: the run's region.
  region::Region region = region::builtin();
};

struct FactorFiles {
  recio::TextChannel& vehfact;
  recio::TextChannel& offnet;
  recio::TextChannel& hourpct;
  recio::TextChannel& zfact;
};

// Reads the four files to their ends into fresh (zero) tables, all but the
// region's, in the order
// vehicle factors, off-network totals, hourly factors, zonal factors, and
// echoes the last three to the listing. Every zonal factor starts at 1.0.
// A record whose key lies outside its table is not stored; it gets one
// line in the listing instead.
void load_factor_tables(const FactorFiles& files, recio::TextChannel& listing,
                        FactorTables& factors);

}  // namespace netinv
