// The VMT pass: every record of the VMT file is taken apart, tested and,
// when good, adjusted by its seasonal factor and turned into vehicle-hours
// and kilograms of each pollutant, summed by grid cell, county and state.
#pragma once

#include "emisinv/emission_factors.h"
#include "emisinv/region.h"
#include "emisinv/run_flags.h"
#include "emisinv/seasonal.h"
#include "recio/recio.h"
#include "vmtrecord/record_rules.h"
#include "vmtrecord/vmt_record.h"

namespace emisinv {

// Sums indexed by the codes themselves (element 0 unused): class slots 1-3
// and the total slot 4, pollutants 1-3, county total row 15, state total
// row 5. Cells sum in single precision, counties and states in double.
struct Sums {
  float grid_vmt[kGridEast + 1][kGridNorth + 1][kTotalSlot + 1];
  float grid_hours[kGridEast + 1][kGridNorth + 1][kTotalSlot + 1];
  float grid_kg[kGridEast + 1][kGridNorth + 1][kPollutants + 1];
  double county_vmt[kCountyTotal + 1][kTotalSlot + 1];
  double county_hours[kCountyTotal + 1][kTotalSlot + 1];
  double county_kg[kCountyTotal + 1][kPollutants + 1];
  double state_vmt[kStateTotal + 1][kTotalSlot + 1];
  double state_hours[kStateTotal + 1][kTotalSlot + 1];
  double state_kg[kStateTotal + 1][kPollutants + 1];
  float tvmt;  // total adjusted VMT
};

// Speed row of the emission-factor table: the nearest whole mph, an exact
// half going up, at most 55.
inline int speed_row(float speed) {
  const int row = static_cast<int>(speed + 0.5f);
  return row > kTopSpeed ? kTopSpeed : row;
}

// What one record adds to the sums, in single precision: seasonal VMT,
// vehicle-hours and kilograms of CO, NMHC and NOX (kg[1] to kg[3]).
struct RecordFigures {
  float vmt = 0.0f;
  float hours = 0.0f;
  float kg[kPollutants + 1] = {0.0f, 0.0f, 0.0f, 0.0f};
};

// The figures of travel `vmt` (miles, before the seasonal factor) at
// `speed` in `county` 1-14 and class 1-3, with the county's seasonal factor
// and the factors of its area at the nearest whole speed. No VMT gives no
// hours and no emissions, whatever the speed; a speed row below 1 gives no
// emissions. The VMT pass computes every good record's figures with it.
inline RecordFigures record_figures(int county, int fclass, float vmt, float speed,
                                    const SeasonalFactors& seasonal, const EmissionFactors& factors,
                                    const region::Region& r) {
  RecordFigures fig;
  fig.vmt = seasonal.factor[county][fclass] * vmt;
  if (fig.vmt == 0.0f) return fig;
  const int area = r.county_area[county];
  const int row = speed_row(speed);
  if (row >= 1)
    for (int p = 1; p <= kPollutants; ++p)
      fig.kg[p] = factors.gpm[row][p][area][fclass] * fig.vmt / 1000.0f;
  fig.hours = fig.vmt / speed;
  return fig;
}

// The figures of a decoded record of any state or county, from its own
// VMT: for a counted record (of the region's counted state, not its
// excluded county) that passes emisinv's tests, exactly what the VMT pass
// adds. A county or class outside the tables gives no figures.
inline RecordFigures record_figures(const vmtrecord::VmtFields& f, const SeasonalFactors& seasonal,
                                    const EmissionFactors& factors,
                                    const region::Region& r = region::builtin()) {
  if (vmtrecord::outside(f.county, 1, kCounties) || f.county > r.counties ||
      vmtrecord::outside(f.fclass, 1, kClasses))
    return {};
  return record_figures(f.county, f.fclass, f.vmt, f.speed, seasonal, factors, r);
}

// Watches the VMT pass: told of every record read, in file order, with the
// faults emisinv found in it (vmtrecord::Fault bits, kEmissionFaults) and
// what it added to the sums (all 0 for a faulty or uncounted record; TVMT
// may still take a faulty record's VMT).
class RecordObserver {
 public:
  virtual ~RecordObserver() = default;
  virtual void on_record(const vmtrecord::VmtRecord& record, unsigned faults,
                         const RecordFigures& added) = 0;
};

// Reads the file to its end, a block of records at a time, and adds them
// to the sums exactly as add_record does one by one. The sums are complete
// when it returns; an observer is told of each record in file order but
// must not read the sums meanwhile.
void run_vmt_pass(recio::RecordFile& vmt, const SeasonalFactors& seasonal,
                  const EmissionFactors& factors, Sums& sums, RunFlags& flags,
                  recio::TextChannel& out, RecordObserver* observer = nullptr,
                  const region::Region& r = region::builtin());

// The pass over one record held in memory: tests it, lists what is bad in
// it, and adds a good one to the sums.
void add_record(const vmtrecord::VmtRecord& record, const SeasonalFactors& seasonal,
                const EmissionFactors& factors, Sums& sums, RunFlags& flags,
                recio::TextChannel& out, RecordObserver* observer = nullptr,
                const region::Region& r = region::builtin());

// The "  TVMT=" console line.
void show_tvmt(const Sums& sums);

// With the data error flag set (by a record or a seasonal factor): the
// closing listing line and the stop with return code 33, before any report.
void stop_on_data_errors(recio::TextChannel& out, const RunFlags& flags);

}  // namespace emisinv
