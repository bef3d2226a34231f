// The VMT pass: every record of the VMT file is taken apart, tested and,
// when good, adjusted by its seasonal factor and turned into vehicle-hours
// and kilograms of each pollutant, summed by grid cell, county and state.
#pragma once

#include "emisinv/region.h"
#include "recio/recio.h"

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

// Reads the file to its end, one record at a time.
void run_vmt_pass(recio::RecordFile& vmt, recio::TextChannel& out);

// Tests one record, lists what is bad in it, and adds a good one to the sums.
void add_record(const recio::VmtRecord& record, recio::TextChannel& out);

// Speed row of the emission-factor table: the nearest whole mph, an exact
// half going up, at most 55.
int speed_row(float speed);

const Sums& sums();
void reset_sums();

// The "  TVMT=" console line.
void show_tvmt();

// With the data error flag set (by a record or a seasonal factor): the
// closing listing line and the stop with return code 33, before any report.
void stop_on_data_errors(recio::TextChannel& out);

}  // namespace emisinv
