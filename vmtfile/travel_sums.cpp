/*
 * Folds the sums by county, class and hour into the summary tables, and finds the county with the
 * most VMT in a cell. finish() adds onto its tables, so it must run once, after the pass.
 */
#include "travel_sums.h"

namespace vmtfile {

void TravelTables::finish() {
  for (int c = 1; c <= kOtherCounty; ++c)
    for (int k = 1; k <= kOtherClass; ++k)
      for (int h = 1; h <= kOtherHour; ++h) {
        const TravelSum& s = fine[c][k][h];
        if (s.records == 0) continue;
        if (c <= kCounties && k <= kClasses) {
          vmtfile::add(county[c][k], s);
          vmtfile::add(county[c][kAllClasses], s);
        } else {
          // A class 2 record with its county out of range lands here, yet still counts in all[2].
          vmtfile::add(other, s);
        }
        if (k <= kClasses) vmtfile::add(all[k], s);
        vmtfile::add(all[kAllClasses], s);
        vmtfile::add(hour[h], s);
      }
}

int main_county(const TravelTables& t, int east, int north) {
  int best = 0;
  std::int64_t most = 0;
  for (int c = 1; c <= kCounties; ++c)
    if (t.cell_county[c][cell_slot(east, north)] > most) {
      most = t.cell_county[c][cell_slot(east, north)];
      best = c;
    }
  return best;
}

}  // namespace vmtfile
