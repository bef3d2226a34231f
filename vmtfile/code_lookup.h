// What each 16-bit code of a record decodes to, looked up: for every value
// of PCODES its county and class (and emisinv's tests of them), for every
// value of PGRID its cell (and the grid tests), for every value of PSPED
// whether emisinv's speed test can fail. Filled once from decode() and
// emisinv's own tests, so that a pass over millions of records takes each
// apart with three loads instead of a chain of divisions.
#pragma once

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

struct CellEntry {
  std::uint8_t east, north;  // the cell; both 0 outside the 33 x 41 grid
  std::uint8_t faults;       // bad_east, bad_north
};

struct CodeLookup {
  CodeEntry code[65536];
  CellEntry grid[65536];
  bool odd_speed[65536];  // above 55.0 or below 3.0 as emisinv decodes it

  static std::size_t at(std::int16_t v) { return static_cast<std::uint16_t>(v); }
};

// The tables, filled on first use.
const CodeLookup& code_lookup();

// The range faults of a record, as range_faults(decode(r)) gives them.
inline unsigned looked_up_faults(const CodeLookup& codes, const VmtRecord& r) {
  const CodeEntry& c = codes.code[CodeLookup::at(r.pcodes)];
  unsigned faults = c.faults | codes.grid[CodeLookup::at(r.pgrid)].faults;
  // Only a speed out of range with VMT that counts is a fault: the rare
  // case is tested as emisinv tests it.
  if (codes.odd_speed[CodeLookup::at(r.psped)]) faults |= range_faults(decode(r)) & bad_speed;
  if (r.ph < 1 || r.ph > kHours) faults |= bad_hour;
  return faults;
}

}  // namespace vmtfile
