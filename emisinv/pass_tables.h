// What every part of the VMT pass is handed, and the class code of the
// last record taken apart; shared by the record-by-record pass
// (vmt_pass.cpp) and the block pass (block_pass.cpp).
#pragma once

#include <cstdint>

#include "emisinv/vmt_pass.h"

namespace emisinv {

struct Tables {
  const SeasonalFactors& seasonal;
  const EmissionFactors& factors;
  Sums& sums;
  RunFlags& flags;
  recio::TextChannel& out;
  RecordObserver* observer;
  const region::Region& region;
};

// The class code of the last record taken apart: every record of a link
// carries the same one, so it is decoded and tested once per link.
struct LastCodes {
  std::int16_t pcodes = 0;
  bool known = false;
  unsigned faults = 0;   // of county, state and class
  bool counted = false;  // the region's counted state, not its excluded county
  int county = 0, state = 0, fclass = 0;
};

// A class code taken apart and tested: a county or state beyond the
// region's is as bad as one beyond the tables.
inline LastCodes codes_of(std::int16_t pcodes, const region::Region& r) {
  const vmtrecord::VmtFields f = vmtrecord::decode(vmtrecord::VmtRecord{0, pcodes, 0, 0, 0});
  const unsigned faults = vmtrecord::code_faults(f.county, f.state, f.fclass) |
                          (f.county > r.counties ? vmtrecord::bad_county : 0u) |
                          (f.state > r.states ? vmtrecord::bad_state : 0u);
  return {pcodes, true, faults, r.counted(f.county, f.state), f.county, f.state, f.fclass};
}

// The framed records `from` to `to` - 1 at `first`, each on its own as
// add_record adds it (the observer, if any, told of each).
void add_each(const unsigned char* first, int from, int to, LastCodes& last, const Tables& t);

}  // namespace emisinv
