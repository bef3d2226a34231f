// What each 16-bit code of a record decodes to: for a value of PCODES its
// county and class (and emisinv's tests of them), for a value of PGRID its
// cell (and the grid tests), for a value of PSPED whether emisinv's speed
// test can fail. A pass over millions of records takes each apart with a
// few compares and one small table instead of a chain of divisions; the
// class code, the same for all the records of a link, is taken apart only
// when it changes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "record_names.h"
#include "vmt_values.h"

namespace vmtfile {

inline constexpr int kOtherCounty = kCounties + 1;  // a county outside 1-14
inline constexpr int kOtherClass = kClasses + 1;    // a class outside 1-3

struct CodeEntry {
  std::uint8_t county;  // 1-14, or kOtherCounty
  std::uint8_t fclass;  // 1-3, or kOtherClass
  std::uint8_t faults;  // bad_county, bad_state, bad_class
};

// The slot of a cell in the tables by cell: east x 42 + north.
inline constexpr int kCellSlots = (kEast + 1) * (kNorth + 1);
constexpr int cell_slot(int east, int north) { return east * (kNorth + 1) + north; }

struct CellEntry {
  std::uint8_t east, north;  // the cell; both 0 outside the 33 x 41 grid
  std::uint8_t faults;       // bad_east, bad_north
  std::uint16_t slot;        // cell_slot(east, north), 0 outside the grid
};

// The class code taken apart as decode() does, the other fields in range.
inline CodeEntry code_entry(std::int16_t pcodes) {
  const VmtFields f = decode(VmtRecord{101, pcodes, 0, 3000, 1});
  const bool county_ok = f.county >= 1 && f.county <= kCounties;
  const bool class_ok = f.fclass >= 1 && f.fclass <= kClasses;
  return {static_cast<std::uint8_t>(county_ok ? f.county : kOtherCounty),
          static_cast<std::uint8_t>(class_ok ? f.fclass : kOtherClass),
          static_cast<std::uint8_t>(range_faults(f) & (bad_county | bad_state | bad_class))};
}

// Every PGRID on the grid lies in 0 to 100 x 33 + 41; the table holds those
// (a negative one divides toward zero to an east index of at most 0).
inline constexpr int kGridCodes = 100 * kEast + kNorth + 1;

namespace detail {
inline constexpr auto kCells = [] {
  std::array<CellEntry, kGridCodes> cells{};
  for (int v = 0; v < kGridCodes; ++v) {
    const int east = v / 100;
    const int north = v - 100 * east;
    const bool on_grid = east >= 1 && east <= kEast && north >= 1 && north <= kNorth;
    cells[static_cast<std::size_t>(v)] = {
        static_cast<std::uint8_t>(on_grid ? east : 0),
        static_cast<std::uint8_t>(on_grid ? north : 0),
        static_cast<std::uint8_t>(((east < 1 || east > kEast) ? bad_east : 0u) |
                                  ((north < 1 || north > kNorth) ? bad_north : 0u)),
        static_cast<std::uint16_t>(on_grid ? cell_slot(east, north) : 0)};
  }
  return cells;
}();

// The speeds emisinv decodes into 3.0 to 55.0: one run of stored values,
// the decoding being monotonic; found by bisection on the decoding itself.
constexpr float decoded_speed(int v) { return static_cast<float>(v) / 100.0f; }
constexpr int first_speed_not_below(float limit) {
  int low = -32768, high = 32767;  // decoded(high) >= limit
  while (low < high) {
    const int mid = low + (high - low) / 2;
    if (decoded_speed(mid) < limit)
      low = mid + 1;
    else
      high = mid;
  }
  return low;
}
constexpr int last_speed_not_above(float limit) {
  int low = -32768, high = 32767;  // decoded(low) <= limit
  while (low < high) {
    const int mid = low + (high - low + 1) / 2;
    if (decoded_speed(mid) > limit)
      high = mid - 1;
    else
      low = mid;
  }
  return low;
}
inline constexpr int kFirstUsualSpeed = first_speed_not_below(vmtrecord::kLowSpeed);
inline constexpr int kLastUsualSpeed = last_speed_not_above(vmtrecord::kHighSpeed);
}  // namespace detail

namespace detail {
// The slot of every PGRID: its cell's, or 0 off the grid.
inline constexpr auto kSlots = [] {
  std::array<std::uint16_t, 65536> slots{};
  for (int v = 0; v < kGridCodes; ++v)
    slots[static_cast<std::size_t>(v)] = kCells[static_cast<std::size_t>(v)].slot;
  return slots;
}();
}  // namespace detail

// The slot of a PGRID's cell, 0 off the grid.
inline int slot_of(std::int16_t pgrid) { return detail::kSlots[static_cast<std::uint16_t>(pgrid)]; }

// The cell of a PGRID, as decode() gives it.
inline CellEntry cell_entry(std::int16_t pgrid) {
  if (pgrid >= 0 && pgrid < kGridCodes) return detail::kCells[static_cast<std::size_t>(pgrid)];
  // Off the table: the grid tests of the decoded value (never on the grid).
  const VmtFields f = decode(VmtRecord{pgrid, 2211, 0, 3000, 1});
  return {0, 0, static_cast<std::uint8_t>(range_faults(f) & (bad_east | bad_north)), 0};
}

// True when the speed is above 55.0 or below 3.0 as emisinv decodes it.
inline bool odd_speed(std::int16_t psped) {
  return static_cast<unsigned>(psped - detail::kFirstUsualSpeed) >
         static_cast<unsigned>(detail::kLastUsualSpeed - detail::kFirstUsualSpeed);
}

inline bool odd_hour(std::int16_t ph) { return static_cast<unsigned>(ph - 1) >= kHours; }

// The range faults of a record, as range_faults(decode(r)) gives them, the
// class code's already taken apart.
inline unsigned looked_up_faults(const CodeEntry& code, const VmtRecord& r) {
  unsigned faults = code.faults | cell_entry(r.pgrid).faults;
  // Only a speed out of range with VMT that counts is a fault: the rare
  // case is tested as emisinv tests it.
  if (odd_speed(r.psped)) faults |= range_faults(decode(r)) & bad_speed;
  if (odd_hour(r.ph)) faults |= bad_hour;
  return faults;
}
inline unsigned looked_up_faults(const VmtRecord& r) {
  return looked_up_faults(code_entry(r.pcodes), r);
}

}  // namespace vmtfile
