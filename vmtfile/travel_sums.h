// Sums of travel computed from the stored integers, never from the
// single-precision values: VMT in 64-bit integer hundredths (exact), and
// vehicle-hours in double precision, each record's VMT / speed being
// PVMT / PSPED (the hundredths cancel). Average speed is the VMT of the
// records with a speed above 0 over their vehicle-hours; the VMT of
// records without a speed is kept apart.
#pragma once

#include <cstdint>

#include "code_lookup.h"
#include "frame_scan.h"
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
  // One record straight from its stored VMT and speed: the same sums as
  // add(Travel::of(r)) (with no speed, 0.0 added to the hours, a sum that is
  // never -0.0, leaves them as they are).
  void add_record(std::int32_t pvmt, std::int16_t psped) {
    vmt += pvmt;
    ++records;
    if (psped > 0) {
      timed += pvmt;
      hours += static_cast<double>(pvmt) / static_cast<double>(psped);
    }
  }
  bool has_speed() const { return hours != 0.0; }
  // Miles per hour; only when has_speed().
  double speed() const { return static_cast<double>(timed) / 100.0 / hours; }
  std::int64_t vmt_without_speed() const { return vmt - timed; }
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

  std::int16_t last() const { return last_; }
  const CodeEntry& entry() const { return entry_; }

 private:
  std::int16_t last_ = 0;
  CodeEntry entry_ = code_entry(0);
};

inline constexpr int kAllClasses = 0;  // slot 0 of a class row: every class
inline constexpr int kClassSlots = kClasses + 1;
inline constexpr int kOtherHour = kHours + 1;

// The sums of one file by county and class, by hour and by grid cell. The
// pass adds each record once to the sum of its county, class and hour
// and/or once to its cell; finish() then forms the tables.
struct TravelTables {
  TravelSum fine[kOtherCounty + 1][kOtherClass + 1][kOtherHour + 1];
  // By cell_slot(): records of `cell_hour` (0: every hour); slot 0 holds
  // those outside the grid.
  TravelSum cells[kCellSlots];
  // VMT by county and cell (cell_slot()) over the whole day, for the county
  // a cell is mostly in (county 0, kOtherCounty and slot 0, off the grid,
  // unused); by county first, so that a link's records stay in one row.
  std::int64_t cell_county[kOtherCounty + 1][kCellSlots] = {};
  int cell_hour = 0;

  // Formed by finish():
  TravelSum county[kCounties + 1][kClassSlots];  // counties 1-14, by class slot
  TravelSum other;                               // county or class out of range
  TravelSum all[kClassSlots];                    // every county, by class slot
  TravelSum hour[kOtherHour + 1];                // hours 1-24; kOtherHour the others

  // One record to the sums by county, class and hour, and to those by
  // cell; `code` is its class code taken apart.
  void add_to_codes(const VmtRecord& r, const CodeEntry& code) {
    const int h = odd_hour(r.ph) ? kOtherHour : r.ph;
    fine[code.county][code.fclass][h].add_record(r.pvmt, r.psped);
  }
  void add_to_cells(const VmtRecord& r, const CodeEntry& code) { add_to_cells(r, code, cell_hour); }
  // The usual records of a run in the reading buffer, `n` of them from the
  // length byte at `at`, to the sums by code and/or by cell.
  // Without kCellHours the sums by cell get only their VMT and records, for
  // a map of VMT, which shows nothing else of them.
  template <bool kByCode, bool kByCell, bool kCellHours = true>
  void add_run(const unsigned char* at, std::size_t n, CodeCache& codes) {
    // Local copies, which the additions to the sums leave in registers.
    CodeCache cache = codes;
    const int only_hour = cell_hour;
    // The sums by hour of the class code's county and class, and the VMT by
    // cell of its county.
    std::int16_t row_codes = cache.last();
    TravelSum* row = fine[cache.entry().county][cache.entry().fclass];
    std::int64_t* county_row = cell_county[cache.entry().county];
    for (std::size_t i = 0; i < n; ++i) {
      const VmtRecord r = record_from_bytes(vmtrecord::framed_data(at + i * kPlainBytes));
      if (r.pcodes != row_codes) {
        row_codes = r.pcodes;
        const CodeEntry& code = cache.of(r.pcodes);
        row = fine[code.county][code.fclass];
        county_row = cell_county[code.county];
      }
      if constexpr (kByCode) row[odd_hour(r.ph) ? kOtherHour : r.ph].add_record(r.pvmt, r.psped);
      if constexpr (kByCell) {
        const int slot = slot_of(r.pgrid);
        county_row[slot] += r.pvmt;  // off the grid, or outside 1-14, to an unused slot
        if (only_hour != 0 && r.ph != only_hour) continue;
        if constexpr (kCellHours) {
          cells[slot].add_record(r.pvmt, r.psped);
        } else {
          cells[slot].vmt += r.pvmt;
          ++cells[slot].records;
        }
      }
    }
    codes = cache;
  }
  void finish();
  const TravelSum& cell(int east, int north) const { return cells[cell_slot(east, north)]; }
  // Records of `cell_hour` outside the grid.
  const TravelSum& outside_grid() const { return cells[0]; }

 private:
  void add_to_cells(const VmtRecord& r, const CodeEntry& code, int only_hour) {
    const int slot = slot_of(r.pgrid);
    cell_county[code.county][slot] += r.pvmt;
    if (only_hour == 0 || r.ph == only_hour) cells[slot].add_record(r.pvmt, r.psped);
  }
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
