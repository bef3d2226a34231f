/*
 * Turns the finished sums of the VMT pass into fixed-column listing tables; the sums and factors
 * are only read here, so the pass and the factor load must come first. Grid tables share one walk
 * over the cells, and county and state tables share one walk over labelled rows ending in a total;
 * each walk is handed a small function that writes a single row. Average speeds are worked out
 * while printing, from VMT and hours, whereas totals are taken as the pass left them.
 */
#include "emisinv/reports.h"

#include <cstdint>

#include "emisinv/emission_factors.h"
#include "emisinv/region.h"
#include "emisinv/vmt_pass.h"

namespace emisinv {
namespace {

// The column positions are tied to kGridVmtRow: nine leading columns, then 17 for each class and
// for the total. A width changed in one layout must be changed in the other.
const recio::RecordLayout kGridVmtHeading(
    "4X,'       ]----FREEWAY----]-----ARTERIAL---]','------LOCAL-----]-----TOTAL------]',/,"
    "3X,'UAM 5K     VEH.    AVG.     VEH.    AVG.','     VEH.    AVG.     VEH.    AVG.',/,"
    "4X,'GRID     MILES   SPEED    MILES   SPEED','    MILES   SPEED    MILES   SPEED',/,"
    "4X,'E   N    (000)   (MPH)    (000)   (MPH)','    (000)   (MPH)    (000)   (MPH)',/,"
    "1X,78('-'),/,/");
// The scale -3P prints VMT in thousands, so 1234567 appears as 1234.6. It stays in force until
// changed, hence the 0P before the speed: without it 30.0 would print as 0.0.
const recio::RecordLayout kGridVmtRow("1X,2I4,4(-3P,F10.1,0P,F7.1)");

const recio::RecordLayout kGridPollutantHeading(
    "5X,'      GRID TOTALS BY POLLUTANT',/,/,/,"
    "4X,'UAM 5K   ]-----DAILY KILOGRAMS-----]',/,"
    "4X,' GRID','                                  ',/,"
    "4X,' E  N       CO      NMHC       NOX      ',/,"
    "3X,37('-'),'  ',/,"
    "'  '");
// No scale factor here: kilograms print as they are, unlike the VMT columns.
const recio::RecordLayout kGridPollutantRow("4X,I2,1X,I2,3F10.1");

// The area title page: a line per area, the first on a new page, then two
// empty records.
const recio::RecordLayout kFirstAreaTitle("'1',A8,A72");
// Differs from the first line's layout only in its leading character, a blank in place of the
// new-page '1', so the remaining areas follow on the same page.
const recio::RecordLayout kAreaTitle("1X,A8,A72");
const recio::RecordLayout kTwoEmpty("/");

// The four leading slashes give empty records that set the table off from what is above it; there
// is no new-page character, so the table continues the current page.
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
// Label and blank take nine columns, as the two grid numbers do in kGridVmtRow, so the class
// columns match those of the grid table.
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
void vmt_row(recio::TextChannel& out, std::string_view label, const double (&vmt)[kTotalSlot + 1],
             const double (&hours)[kTotalSlot + 1]) {
  recio::Writer row(out, kVmtRow);
  row(label);
  // Slot 4 holds the sums over the classes, so its speed is total miles over total hours, not a
  // mean of the class speeds: 60 miles in 1 hour and 60 miles in 3 hours give 30, not 40.
  for (int c = 1; c <= kTotalSlot; ++c) row(vmt[c])(average_speed(vmt[c], hours[c]));
  row.finish();
}

// Calls `row` for every cell with a total VMT sum other than 0.0, writing
// the heading block before the first row and after every 46 rows.
template <class Row>
void grid_table(recio::TextChannel& out, const Sums& s, const recio::RecordLayout& heading,
                Row row) {
  // Counts the rows since the last heading; 0 means none has been written yet, so a grid without
  // travel prints nothing at all, not even a heading.
  int counter = 0;
  for (std::int32_t e = 1; e <= kGridEast; ++e) {
    for (std::int32_t n = 1; n <= kGridNorth; ++n) {
      if (s.grid_vmt[e][n][kTotalSlot] == 0.0f) continue;
      // Before row 46 the counter is 45 and passes; before row 47 it is 46 and a new heading is
      // due.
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
  // A class without travel has both sums at zero; the test keeps 0/0 out of the tables and prints
  // 0.0.
  if (vmt == 0.0 || hours == 0.0) return 0.0f;
  return static_cast<float>(vmt / hours);
}

// The argument types choose between the two overloads, so changing the element type of a sum also
// changes the precision of its division.
float average_speed(float vmt, float hours) {
  if (vmt == 0.0f || hours == 0.0f) return 0.0f;
  return vmt / hours;
}

void print_grid_vmt_table(recio::TextChannel& out, const Sums& s) {
  grid_table(out, s, kGridVmtHeading, [&](std::int32_t e, std::int32_t n) {
    recio::Writer row(out, kGridVmtRow);
    // The values must be handed over in the layout's order: both grid numbers, then VMT and speed
    // in turn for each slot.
    row(e)(n);
    for (int c = 1; c <= kTotalSlot; ++c)
      row(s.grid_vmt[e][n][c])(average_speed(s.grid_vmt[e][n][c], s.grid_hours[e][n][c]));
    row.finish();
  });
}

void print_grid_pollutant_table(recio::TextChannel& out, const Sums& s) {
  // Cells are chosen by their total VMT, not by their kilograms, so both grid tables list the same
  // cells in the same order.
  grid_table(out, s, kGridPollutantHeading, [&](std::int32_t e, std::int32_t n) {
    recio::write(out, kGridPollutantRow, e, n, s.grid_kg[e][n][1], s.grid_kg[e][n][2],
                 s.grid_kg[e][n][3]);
  });
}

void print_area_title_page(recio::TextChannel& out, const EmissionFactors& factors,
                           const region::Region& r) {
  // Area 1 alone takes the new-page layout.
  for (int a = 1; a <= r.areas; ++a)
    recio::write(out, a == 1 ? kFirstAreaTitle : kAreaTitle, region::view(r.area_title_label[a]),
                 factors.title[a]);
  recio::write(out, kTwoEmpty);
}

namespace {

// The rows of a county or state table: rows 1 to `count` with their
// labels, the record of two blanks, then the total row `total`.
template <class Row>
void summary_rows(recio::TextChannel& out, const region::Label* labels, int count, int total,
                  Row row) {
  for (int k = 1; k <= count; ++k) row(region::view(labels[k]), k);
  recio::write(out, kTwoBlanks);
  // The total is not added up from the rows above: the pass adds each good record to its own row
  // and to the total row alike.
  row(kTotalLabel, total);
}

// Rows is deduced from the array, and its last row is taken as the total: with 16 rows that is row
// 15, kCountyTotal. Rows between `count` and the total are not printed, so a region with 10
// counties shows rows 1 to 10 and then row 15. A table whose total is not in its last row cannot
// be passed here.
template <std::size_t Rows, std::size_t Slots>
void print_vmt_table(recio::TextChannel& out, const recio::RecordLayout& heading,
                     const region::Label* labels, int count, const double (&vmt)[Rows][Slots],
                     const double (&hours)[Rows][Slots]) {
  recio::write(out, heading);
  summary_rows(out, labels, count, static_cast<int>(Rows) - 1,
               [&](std::string_view label, int k) { vmt_row(out, label, vmt[k], hours[k]); });
}

// Finds the total row as print_vmt_table does; the second index is the pollutant, 1 to 3, and
// index 0 is skipped.
template <std::size_t Rows, std::size_t Pollutants>
void print_pollutant_table(recio::TextChannel& out, const recio::RecordLayout& heading,
                           const region::Label* labels, int count,
                           const double (&kg)[Rows][Pollutants]) {
  recio::write(out, heading);
  summary_rows(out, labels, count, static_cast<int>(Rows) - 1, [&](std::string_view label, int k) {
    recio::write(out, kPollutantRow, label, kg[k][1], kg[k][2], kg[k][3]);
  });
}

}  // namespace

void print_county_vmt_table(recio::TextChannel& out, const Sums& sums, const region::Region& r) {
  print_vmt_table(out, kCountyVmtHeading, r.county_label, r.counties, sums.county_vmt,
                  sums.county_hours);
}

void print_state_vmt_table(recio::TextChannel& out, const Sums& sums, const region::Region& r) {
  print_vmt_table(out, kStateVmtHeading, r.state_label, r.states, sums.state_vmt, sums.state_hours);
}

void print_county_pollutant_table(recio::TextChannel& out, const Sums& sums,
                                  const region::Region& r) {
  print_pollutant_table(out, kCountyPollutantHeading, r.county_label, r.counties, sums.county_kg);
}

void print_state_pollutant_table(recio::TextChannel& out, const Sums& sums,
                                 const region::Region& r) {
  print_pollutant_table(out, kStatePollutantHeading, r.state_label, r.states, sums.state_kg);
}

void print_reports(recio::TextChannel& out, const Sums& sums, const EmissionFactors& factors,
                   bool suppress_grid_vmt, bool suppress_grid_pollutants, const region::Region& r) {
  if (!suppress_grid_vmt) print_grid_vmt_table(out, sums);
  if (!suppress_grid_pollutants) print_grid_pollutant_table(out, sums);
  // The title page starts the new page that the two tables after it continue, so it has to come
  // before each pair.
  print_area_title_page(out, factors, r);
  print_county_vmt_table(out, sums, r);
  print_state_vmt_table(out, sums, r);
  print_area_title_page(out, factors, r);
  print_county_pollutant_table(out, sums, r);
  print_state_pollutant_table(out, sums, r);
}

}  // namespace emisinv
