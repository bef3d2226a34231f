// check's range tests in a region, as emisinv makes them when it runs with
// that region: a county or state beyond the region's is out of range as
// one beyond the tables is, and a speed below 3.0 is a fault only with VMT
// the region counts (its counted state less its excluded county).
#pragma once

#include <cstdint>

#include "code_lookup.h"
#include "region/region.h"

namespace vmtfile {

inline unsigned beyond_region(int county, int state, const region::Region& r) {
  return (county > r.counties ? bad_county : 0u) | (state > r.states ? bad_state : 0u);
}

// The class code taken apart, its faults those of the region (decoded a
// second time only in a region smaller than the tables).
inline CodeEntry code_entry(std::int16_t pcodes, const region::Region& r) {
  CodeEntry entry = code_entry(pcodes);
  if (r.counties < kCounties || r.states < kStates) {
    const VmtFields f = decode(VmtRecord{101, pcodes, 0, 3000, 1});
    entry.faults = static_cast<std::uint8_t>(entry.faults | beyond_region(f.county, f.state, r));
  }
  return entry;
}

// Every fault of a record in the region, the hour's included.
inline unsigned range_faults(const VmtFields& f, const region::Region& r) {
  const float counted_vmt = r.counted(f.county, f.state) ? f.vmt : 0.0f;
  return vmtrecord::code_faults(f.county, f.state, f.fclass) | beyond_region(f.county, f.state, r) |
         vmtrecord::grid_faults(f.east, f.north) | vmtrecord::speed_faults(f.speed, counted_vmt) |
         (vmtrecord::outside(f.hour, 1, kHours) ? bad_hour : 0u);
}

}  // namespace vmtfile
