#include "emisinv/reports.h"

#include <cstdint>

#include "emisinv/emission_factors.h"
#include "emisinv/region.h"
#include "emisinv/vmt_pass.h"

namespace emisinv {
namespace {

const recio::RecordLayout kGridVmtHeading(
    "4X,'       ]----FREEWAY----]-----ARTERIAL---]','------LOCAL-----]-----TOTAL------]',/,"
    "3X,'UAM 5K     VEH.    AVG.     VEH.    AVG.','     VEH.    AVG.     VEH.    AVG.',/,"
    "4X,'GRID     MILES   SPEED    MILES   SPEED','    MILES   SPEED    MILES   SPEED',/,"
    "4X,'E   N    (000)   (MPH)    (000)   (MPH)','    (000)   (MPH)    (000)   (MPH)',/,"
    "1X,78('-'),/,/");
const recio::RecordLayout kGridVmtRow("1X,2I4,4(-3P,F10.1,0P,F7.1)");

const recio::RecordLayout kGridPollutantHeading(
    "5X,'      GRID TOTALS BY POLLUTANT',/,/,/,"
    "4X,'UAM 5K   ]-----DAILY KILOGRAMS-----]',/,"
    "4X,' GRID','                                  ',/,"
    "4X,' E  N       CO      NMHC       NOX      ',/,"
    "3X,37('-'),'  ',/,"
    "'  '");
const recio::RecordLayout kGridPollutantRow("4X,I2,1X,I2,3F10.1");

const recio::RecordLayout kAreaTitlePage(
    "'1','PHILA. ;',A72,/,' SUB.PA.;',A72,/,' N.J.   ;',A72,/,"
    "' DEL.   ;',A72,/,' M.D.   ;',A72,/,/");

const recio::RecordLayout kCountyVmtHeading(
    "/,/,/,/,17X,' COUNTY VMT AND AVERAGE ','SPEED BY FUNCTIONAL CLASS',/,/,"
    "4X,'       ]----FREEWAY----]-----ARTERIAL---]','------LOCAL-----]-----TOTAL------]',/,"
    "4X,'          VEH.    AVG.     VEH.    AVG.','     VEH.    AVG.     VEH.    AVG.',/,"
    "4X,'         MILES   SPEED    MILES   SPEED','    MILES   SPEED    MILES   SPEED',/,"
    "3X,'COUNTY    (000)   (MPH)    (000)   (MPH)','    (000)   (MPH)    (000)   (MPH)',/,"
    "1X,78('-')");
const recio::RecordLayout kStateVmtHeading(
    "/,/,/,/,17X,' STATE VMT AND AVERAGE ','SPEED BY FUNCTIONAL CLASS',/,/,"
    "4X,'       ]----FREEWAY----]-----ARTERIAL---]','------LOCAL-----]-----TOTAL------]',/,"
    "4X,'          VEH.    AVG.     VEH.    AVG.','     VEH.    AVG.     VEH.    AVG.',/,"
    "4X,'         MILES   SPEED    MILES   SPEED','    MILES   SPEED    MILES   SPEED',/,"
    "4X,'STATE    (000)   (MPH)    (000)   (MPH)','    (000)   (MPH)    (000)   (MPH)',/,"
    "1X,78('-')");
const recio::RecordLayout kVmtRow("1X,A8,4(-3P,F10.1,0P,F7.1)");

const recio::RecordLayout kCountyPollutantHeading(
    "/,/,/,/,7X,'  COUNTY TOTALS BY POLLUTANT',/,/,"
    "4X,'         ]-----DAILY KILOGRAMS-----]',/,"
    "'                                           ',/,"
    "3X,'COUNTY       CO      NMHC       NOX      ',/,"
    "3X,37('-'),'  '");
const recio::RecordLayout kStatePollutantHeading(
    "/,/,/,/,5X,'   STATE TOTALS BY POLLUTANT',/,/,"
    "4X,'         ]-----DAILY KILOGRAMS-----]',/,"
    "'                                           ',/,"
    "4X,'STATE       CO      NMHC       NOX      ',/,/,"
    "3X,37('-'),'  '");
const recio::RecordLayout kPollutantRow("1X,A8,3F10.1");

const recio::RecordLayout kTwoBlanks("'  '");

// One row of a county or state VMT table.
void vmt_row(recio::TextChannel& out, std::string_view label,
             const double (&vmt)[kTotalSlot + 1], const double (&hours)[kTotalSlot + 1]) {
  recio::Writer row(out, kVmtRow);
  row(label);
  for (int c = 1; c <= kTotalSlot; ++c) row(vmt[c])(average_speed(vmt[c], hours[c]));
  row.finish();
}

// Calls `row` for every cell with a total VMT sum other than 0.0, writing
// the heading block before the first row and after every 46 rows.
template <class Row>
void grid_table(recio::TextChannel& out, const recio::RecordLayout& heading, Row row) {
  const Sums& s = sums();
  int counter = 0;
  for (std::int32_t e = 1; e <= kGridEast; ++e) {
    for (std::int32_t n = 1; n <= kGridNorth; ++n) {
      if (s.grid_vmt[e][n][kTotalSlot] == 0.0f) continue;
      if (counter == 0 || counter > kHeadingBlockLimit) {
        recio::write(out, heading);
        counter = 0;
      }
      ++counter;
      row(e, n);
    }
  }
}

}  // namespace

float average_speed(double vmt, double hours) {
  if (vmt == 0.0 || hours == 0.0) return 0.0f;
  return static_cast<float>(vmt / hours);
}

float average_speed(float vmt, float hours) {
  if (vmt == 0.0f || hours == 0.0f) return 0.0f;
  return vmt / hours;
}

void print_grid_vmt_table(recio::TextChannel& out) {
  const Sums& s = sums();
  grid_table(out, kGridVmtHeading, [&](std::int32_t e, std::int32_t n) {
    recio::Writer row(out, kGridVmtRow);
    row(e)(n);
    for (int c = 1; c <= kTotalSlot; ++c)
      row(s.grid_vmt[e][n][c])(average_speed(s.grid_vmt[e][n][c], s.grid_hours[e][n][c]));
    row.finish();
  });
}

void print_grid_pollutant_table(recio::TextChannel& out) {
  const Sums& s = sums();
  grid_table(out, kGridPollutantHeading, [&](std::int32_t e, std::int32_t n) {
    recio::write(out, kGridPollutantRow, e, n, s.grid_kg[e][n][1], s.grid_kg[e][n][2],
                 s.grid_kg[e][n][3]);
  });
}

void print_area_title_page(recio::TextChannel& out) {
  recio::write(out, kAreaTitlePage, area_title(1), area_title(2), area_title(3),
               area_title(4), area_title(5));
}

void print_county_vmt_table(recio::TextChannel& out) {
  const Sums& s = sums();
  recio::write(out, kCountyVmtHeading);
  for (int k = 1; k <= kCounties; ++k)
    vmt_row(out, kCountyLabel[k], s.county_vmt[k], s.county_hours[k]);
  recio::write(out, kTwoBlanks);
  vmt_row(out, kCountyLabel[kCountyTotal], s.county_vmt[kCountyTotal],
          s.county_hours[kCountyTotal]);
}

void print_state_vmt_table(recio::TextChannel& out) {
  const Sums& s = sums();
  recio::write(out, kStateVmtHeading);
  for (int k = 1; k <= kStates; ++k)
    vmt_row(out, kStateLabel[k], s.state_vmt[k], s.state_hours[k]);
  recio::write(out, kTwoBlanks);
  vmt_row(out, kStateLabel[kStateTotal], s.state_vmt[kStateTotal],
          s.state_hours[kStateTotal]);
}

void print_county_pollutant_table(recio::TextChannel& out) {
  const Sums& s = sums();
  recio::write(out, kCountyPollutantHeading);
  for (int k = 1; k <= kCounties; ++k)
    recio::write(out, kPollutantRow, kCountyLabel[k], s.county_kg[k][1], s.county_kg[k][2],
                 s.county_kg[k][3]);
  recio::write(out, kTwoBlanks);
  const double(&total)[kPollutants + 1] = s.county_kg[kCountyTotal];
  recio::write(out, kPollutantRow, kCountyLabel[kCountyTotal], total[1], total[2], total[3]);
}

void print_state_pollutant_table(recio::TextChannel& out) {
  const Sums& s = sums();
  recio::write(out, kStatePollutantHeading);
  for (int k = 1; k <= kStates; ++k)
    recio::write(out, kPollutantRow, kStateLabel[k], s.state_kg[k][1], s.state_kg[k][2],
                 s.state_kg[k][3]);
  recio::write(out, kTwoBlanks);
  const double(&total)[kPollutants + 1] = s.state_kg[kStateTotal];
  recio::write(out, kPollutantRow, kStateLabel[kStateTotal], total[1], total[2], total[3]);
}

void print_reports(recio::TextChannel& out, bool suppress_grid_vmt,
                   bool suppress_grid_pollutants) {
  if (!suppress_grid_vmt) print_grid_vmt_table(out);
  if (!suppress_grid_pollutants) print_grid_pollutant_table(out);
  print_area_title_page(out);
  print_county_vmt_table(out);
  print_state_vmt_table(out);
  print_area_title_page(out);
  print_county_pollutant_table(out);
  print_state_pollutant_table(out);
}

}  // namespace emisinv
