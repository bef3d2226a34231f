// Sums of travel computed from the stored integers, never from the
// single-precision values: VMT in 64-bit integer hundredths (exact), and
// vehicle-hours in double precision, each record's VMT / speed being
// PVMT / PSPED (the hundredths cancel). Average speed is the VMT of the
// records with a speed above 0 over their vehicle-hours; the VMT of
// records without a speed is kept apart.
#pragma once

#include <cstdint>

#include "code_lookup.h"
#include "record_names.h"
#include "vmt_values.h"

namespace vmtfile {

// One record's share.
struct Travel {
  std::int64_t vmt = 0;    // hundredths of a vehicle-mile
  std::int64_t timed = 0;  // the same when the speed is above 0, else 0
  double hours = 0.0;      // vehicle-hours; 0 without a speed

  static Travel of(const VmtRecord& r) {
    Travel t;
    t.vmt = r.pvmt;
    if (r.psped > 0) {
      t.timed = r.pvmt;
      t.hours = static_cast<double>(r.pvmt) / static_cast<double>(r.psped);
    }
    return t;
  }
};

struct TravelSum {
  std::int64_t vmt = 0;    // hundredths
  std::int64_t timed = 0;  // hundredths of the records with a speed above 0
  double hours = 0.0;
  std::uint64_t records = 0;

  void add(const Travel& t) {
    vmt += t.vmt;
    timed += t.timed;
    hours += t.hours;
    ++records;
  }
  bool has_speed() const { return hours != 0.0; }
  // Miles per hour; only when has_speed().
  double speed() const { return static_cast<double>(timed) / 100.0 / hours; }
  std::int64_t vmt_without_speed() const { return vmt - timed; }
};

inline constexpr int kAllClasses = 0;  // slot 0 of a class row: every class
inline constexpr int kClassSlots = kClasses + 1;
inline constexpr int kOtherHour = kHours + 1;

// The sums of one file by county and class, by hour and by grid cell. The
// pass adds each record once to the sum of its county, class and hour
// and/or once to its cell; finish() then forms the tables.
struct TravelTables {
  TravelSum fine[kOtherCounty + 1][kOtherClass + 1][kOtherHour + 1];
  TravelSum cell[kEast + 1][kNorth + 1];  // records of `cell_hour` (0: every hour)
  TravelSum outside_grid;                 // records of `cell_hour` outside the grid
  // VMT by cell and county over the whole day, for the county a cell is
  // mostly in (county 0 unused).
  std::int64_t cell_county[kEast + 1][kNorth + 1][kCounties + 1] = {};
  int cell_hour = 0;

  // Formed by finish():
  TravelSum county[kCounties + 1][kClassSlots];  // counties 1-14, by class slot
  TravelSum other;                               // county or class out of range
  TravelSum all[kClassSlots];                    // every county, by class slot
  TravelSum hour[kOtherHour + 1];                // hours 1-24; kOtherHour the others

  // One record, with its share `t`, to the sums by county, class and hour,
  // and to those by cell; `code` is its class code taken apart.
  void add_to_codes(const VmtRecord& r, const CodeEntry& code, const Travel& t) {
    const int h = odd_hour(r.ph) ? kOtherHour : r.ph;
    fine[code.county][code.fclass][h].add(t);
  }
  void add_to_cells(const VmtRecord& r, const CodeEntry& code, const Travel& t) {
    const CellEntry at = cell_entry(r.pgrid);
    if (at.east != 0) {
      if (code.county <= kCounties) cell_county[at.east][at.north][code.county] += t.vmt;
      if (cell_hour == 0 || r.ph == cell_hour) cell[at.east][at.north].add(t);
    } else if (cell_hour == 0 || r.ph == cell_hour) {
      outside_grid.add(t);
    }
  }
  void finish();
};

// The class code of the record before, taken apart again only when a
// record's differs (the records of a link share it).
class CodeCache {
 public:
  const CodeEntry& of(std::int16_t pcodes) {
    if (pcodes != last_) {
      last_ = pcodes;
      entry_ = code_entry(pcodes);
    }
    return entry_;
  }

 private:
  std::int16_t last_ = 0;
  CodeEntry entry_ = code_entry(0);
};

inline void add(TravelSum& to, const TravelSum& s) {
  to.vmt += s.vmt;
  to.timed += s.timed;
  to.hours += s.hours;
  to.records += s.records;
}

// The county with the most VMT in a cell (the lower code on a tie), 0 when
// no county has VMT above 0 there.
int main_county(const TravelTables& t, int east, int north);

}  // namespace vmtfile
