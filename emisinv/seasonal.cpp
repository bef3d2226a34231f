#include "emisinv/seasonal.h"

#include <cstdint>

#include "emisinv/input_layouts.h"
#include "emisinv/region.h"
#include "emisinv/run_flags.h"

namespace emisinv {

const recio::RecordLayout kSeasonalRecord("I5,5X,3F10.0");

float g_seasonal_factor[kCounties + 1][kClasses + 1];

namespace {

const recio::RecordLayout kBadFactor("' BAD SEASONAL VMT FACTOR',2I5,F10.3");
const recio::RecordLayout kBadCounty("' BAD SEASONAL COUNTY CODE',I5,3F10.3");
const recio::RecordLayout kHeading(
    "'1',5X,'SEASONAL VMT FACTORS BY COUNTY AND FUNCTIONAL',' CLASS',/,/,/,"
    "1X,'  COUNTY    FREEWAY   ARTERIAL    LOCAL  ',/");
const recio::RecordLayout kRow("1X,A8,3F10.3");

struct Init {
  Init() { reset_seasonal(); }
} g_init;

void check(recio::TextChannel& out, std::int32_t county, std::int32_t fclass, float f) {
  if (f < kSeasonalLow || f > kSeasonalHigh) set_data_error();
  // Only a zero or a too-high factor gets a line; a low one counts silently.
  if (f == 0.0f || f > kSeasonalHigh) recio::write(out, kBadFactor, county, fclass, f);
}

}  // namespace

void read_seasonal(recio::TextChannel& in, recio::TextChannel& out) {
  for (;;) {
    std::int32_t county = 0;
    float f[kClasses] = {0.0f, 0.0f, 0.0f};
    if (recio::read(in, kSeasonalRecord, county, f) == recio::Status::end_of_file) break;
    if (county < 1 || county > kCounties) {
      // No row to go to: the record is listed, counted as a data error and
      // its factors are not used.
      recio::write(out, kBadCounty, county, f);
      set_data_error();
      continue;
    }
    for (std::int32_t j = 1; j <= kClasses; ++j) g_seasonal_factor[county][j] = f[j - 1];
    for (std::int32_t j = 1; j <= kClasses; ++j)
      check(out, county, j, g_seasonal_factor[county][j]);
  }

  recio::write(out, kHeading);
  for (int k = 1; k <= kCounties; ++k)
    recio::write(out, kRow, kCountyLabel[k], g_seasonal_factor[k][1], g_seasonal_factor[k][2],
                 g_seasonal_factor[k][3]);
}

void reset_seasonal() {
  for (auto& row : g_seasonal_factor)
    for (float& f : row) f = 1.0f;
}

}  // namespace emisinv
