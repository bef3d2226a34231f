/*
 * Fills the run's factor tables from four fixed-column files, one loader to a file. Each loader
 * reads a record, checks its keys against the table's bounds, then stores the values or lists the
 * refused keys. The bounds check comes before the store because the keys are used directly as
 * array indexes. All loaders share one listing channel, so their lines appear there in the order
 * of the calls.
 */
#include "netinv/factor_tables.h"

#include <cstdint>

#include "netinv/input_layouts.h"
#include "recio/layout.h"
#include "recio/transfer.h"

namespace netinv {

const recio::RecordLayout kVehfactRecord("2I10,2F10.0");
const recio::RecordLayout kOffnetRecord("I5,5X,F10.0");
// Class in column 1, area type in column 3, then 24 fields of six columns from column 5 to column
// 148.
const recio::RecordLayout kHourRecord("I1,1X,I1,1X,24F6.0");
const recio::RecordLayout kZfactRecord("I5,F10.0");

namespace {

using recio::RecordLayout;
using recio::Status;

const RecordLayout kOffnetHeading("'   OFF NETWORK COUNTY CONTROL TOTALS'");
const RecordLayout kOffnetEcho("I10,F10.2");
const RecordLayout kHourEcho("1X,I1,1X,I1,1X,12F6.3,/,1X,12F6.3");
const RecordLayout kZfactHeading("'   ZONAL VMT FACTORS'");
const RecordLayout kZfactEcho("1X,I5,F10.3");

const RecordLayout kBadVehfactKey("'   VEHFACT RECORD IGNORED - BAD FACILITY OR AREA TYPE',2I11");
const RecordLayout kBadOffnetKey("'   OFFNET RECORD IGNORED - BAD COUNTY CODE',I11");
const RecordLayout kBadHourKey("'   MHOURPCT.FAC RECORD IGNORED - BAD CLASS OR AREA TYPE',2I11");
const RecordLayout kBadZfactKey("'   ZFACT RECORD IGNORED - BAD ZONE KEY',I11");

bool in_range(std::int32_t key, int last) { return key >= 1 && key <= last; }

void load_vehicle_factors(recio::TextChannel& file, recio::TextChannel& listing,
                          FactorTables& factors) {
  std::int32_t facility = 0, area = 0;
  float first = 0, second = 0;
  // Any status but ok ends the loop. A later record with the same keys replaces the earlier one.
  while (recio::read(file, kVehfactRecord, facility, area, first, second) == Status::ok) {
    if (!in_range(facility, kFacilityTypes) || !in_range(area, kAreaTypes)) {
      recio::write(listing, kBadVehfactKey, facility, area);
      continue;
    }
    factors.vehfac[facility][area][1] = first;
    factors.vehfac[facility][area][2] = second;
  }
}

void load_offnet_totals(recio::TextChannel& file, recio::TextChannel& listing,
                        FactorTables& factors) {
  recio::write(listing, kOffnetHeading);
  std::int32_t county = 0;
  float total = 0;
  while (recio::read(file, kOffnetRecord, county, total) == Status::ok) {
    if (!in_range(county, 12)) {
      recio::write(listing, kBadOffnetKey, county);
      continue;
    }
    factors.offtot[county] = total;
    // The file gives thousands: a total of 25.5 is held, and echoed, as 25500.
    factors.offtot[county] = factors.offtot[county] * 1000.0f;
    recio::write(listing, kOffnetEcho, county, factors.offtot[county]);
  }
}

void load_hourly_factors(recio::TextChannel& file, recio::TextChannel& listing,
                         FactorTables& factors) {
  for (;;) {
    std::int32_t fclass = 0, area = 0;
    float percent[kHours] = {};
    // The status is known only from finish(), so the fields are not used before it. The file's
    // values count from 0 and the table's hours from 1: percent[0] goes to hour 1.
    recio::Reader in(file, kHourRecord);
    in(fclass)(area)(percent);
    if (in.finish() != Status::ok) return;
    if (!in_range(fclass, kClasses) || !in_range(area, kHourAreaTypes)) {
      recio::write(listing, kBadHourKey, fclass, area);
      continue;
    }
    for (int h = 1; h <= kHours; ++h) factors.hourpct[fclass][area][h] = percent[h - 1];
    recio::write(listing, kHourEcho, fclass, area, percent);
  }
}

void load_zonal_factors(recio::TextChannel& file, recio::TextChannel& listing,
                        FactorTables& factors) {
  // Has to come before the reading loop, which replaces single entries; after it, this would wipe
  // out the file's factors.
  for (float& f : factors.zonfac) f = 1.0f;  // a zone without a record keeps its volume
  recio::write(listing, kZfactHeading);
  std::int32_t key = 0;
  float factor = 0;
  while (recio::read(file, kZfactRecord, key, factor) == Status::ok) {
    if (!in_range(key, kZoneKeys)) {
      recio::write(listing, kBadZfactKey, key);
      continue;
    }
    factors.zonfac[key] = factor;
    recio::write(listing, kZfactEcho, key, factor);
  }
}

}  // namespace

// Only the zonal factors get a starting value here. In the other tables an entry without a record
// keeps what the caller put there, which is why they must arrive zeroed.
void load_factor_tables(const FactorFiles& files, recio::TextChannel& listing,
                        FactorTables& factors) {
  load_vehicle_factors(files.vehfact, listing, factors);
  load_offnet_totals(files.offnet, listing, factors);
  load_hourly_factors(files.hourpct, listing, factors);
  load_zonal_factors(files.zfact, listing, factors);
}

}  // namespace netinv
