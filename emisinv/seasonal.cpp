/*
 * Reads seasonal records to the end of the file, storing and checking the factors of each, then
 * prints one row per county of the region. Bad input is listed or flagged without ending the read,
 * so a single run goes through the whole file. The table shows what the load left behind, bad
 * factors included, so loading has to come first.
 */
#include "emisinv/seasonal.h"

#include <cstdint>

#include "emisinv/input_layouts.h"
#include "emisinv/region.h"

namespace emisinv {

const recio::RecordLayout kSeasonalRecord("I5,5X,3F10.0");

namespace {

const recio::RecordLayout kBadFactor("' BAD SEASONAL VMT FACTOR',2I5,F10.3");
const recio::RecordLayout kBadCounty("' BAD SEASONAL COUNTY CODE',I5,3F10.3");
const recio::RecordLayout kHeading(
    "'1',5X,'SEASONAL VMT FACTORS BY COUNTY AND FUNCTIONAL',' CLASS',/,/,/,"
    "1X,'  COUNTY    FREEWAY   ARTERIAL    LOCAL  ',/");
const recio::RecordLayout kRow("1X,A8,3F10.3");

void check(recio::TextChannel& out, std::int32_t county, std::int32_t fclass, float f,
           RunFlags& flags) {
  // Both limits are themselves allowed. A factor of 0.80 sets the flag without a line, while 0.0
  // and 1.20 do both.
  if (f < kSeasonalLow || f > kSeasonalHigh) flags.data_error = true;
  // Only a zero or a too-high factor gets a line; a low one counts silently.
  if (f == 0.0f || f > kSeasonalHigh) recio::write(out, kBadFactor, county, fclass, f);
}

}  // namespace

SeasonalFactors::SeasonalFactors() {
  for (auto& row : factor)
    for (float& f : row) f = 1.0f;
}

void load_seasonal(recio::TextChannel& in, recio::TextChannel& out, SeasonalFactors& seasonal,
                   RunFlags& flags, const region::Region& r) {
  for (;;) {
    // Set afresh for each record, so that no value carries over from the one before.
    std::int32_t county = 0;
    float f[kClasses] = {0.0f, 0.0f, 0.0f};
    if (recio::read(in, kSeasonalRecord, county, f) == recio::Status::end_of_file) break;
    if (county < 1 || county > r.counties) {
      // No row to go to: the record is listed, counted as a data error and
      // its factors are not used.
      recio::write(out, kBadCounty, county, f);
      flags.data_error = true;
      continue;
    }
    // The record's factors count from 0 and the table's classes from 1, so f[0] goes to class 1. A
    // second record for a county replaces the first.
    for (std::int32_t j = 1; j <= kClasses; ++j) seasonal.factor[county][j] = f[j - 1];
    for (std::int32_t j = 1; j <= kClasses; ++j)
      check(out, county, j, seasonal.factor[county][j], flags);
  }
}

void print_seasonal(recio::TextChannel& out, const SeasonalFactors& seasonal,
                    const region::Region& r) {
  recio::write(out, kHeading);
  for (int k = 1; k <= r.counties; ++k)
    recio::write(out, kRow, region::view(r.county_label[k]), seasonal.factor[k][1],
                 seasonal.factor[k][2], seasonal.factor[k][3]);
}

void read_seasonal(recio::TextChannel& in, recio::TextChannel& out, SeasonalFactors& seasonal,
                   RunFlags& flags, const region::Region& r) {
  load_seasonal(in, out, seasonal, flags, r);
  print_seasonal(out, seasonal, r);
}

}  // namespace emisinv
