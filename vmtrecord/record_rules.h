// The rules a VMT record is held to when it is read for emissions: the
// ranges of its fields, the one state whose travel is counted, and the
// fault mask that names each failed test. Inline: the emissions pass tests
// every record with them.
#pragma once

#include "vmtrecord/vmt_record.h"

namespace vmtrecord {

inline constexpr int kGridEast = 33;   // east index 1 to 33
inline constexpr int kGridNorth = 41;  // north index 1 to 41
inline constexpr int kCounties = 14;
inline constexpr int kStates = 4;
inline constexpr int kClasses = 3;  // 1 FREEWAY, 2 ARTERIAL, 3 LOCAL
inline constexpr int kHours = 24;
inline constexpr float kLowSpeed = 3.0f;    // below it only without counted VMT
inline constexpr float kHighSpeed = 55.0f;  // above it never

// Only travel in this state is counted; the excluded county is left out
// whatever its state.
inline constexpr int kCountedState = 2;
inline constexpr int kExcludedCounty = 10;

// One bit per range test, in the order the emissions program tests and
// lists them, then the hour, which it does not test.
enum Fault : unsigned {
  bad_county = 1u << 0,  // county outside 1-14
  bad_east = 1u << 1,    // east index outside 1-33
  bad_north = 1u << 2,   // north index outside 1-41
  bad_state = 1u << 3,   // state outside 1-4
  bad_class = 1u << 4,   // functional class outside 1-3
  bad_speed = 1u << 5,   // above 55.0, or below 3.0 with counted VMT
  bad_hour = 1u << 6,    // hour outside 1-24
};
inline constexpr int kEmissionTests = 6;  // the six tests of the emissions program
inline constexpr unsigned kEmissionFaults = (1u << kEmissionTests) - 1;

inline bool outside(int v, int low, int high) { return v < low || v > high; }

inline bool counted(int county, int state) {
  return state == kCountedState && county != kExcludedCounty;
}

// The VMT the speed is tested against: the record's own, or 0.0 when its
// travel is not counted.
inline float counted_vmt(const VmtFields& f) { return counted(f.county, f.state) ? f.vmt : 0.0f; }

// Each test on its own, true when the record fails it.
inline bool east_outside(int east) { return outside(east, 1, kGridEast); }
inline bool north_outside(int north) { return outside(north, 1, kGridNorth); }
inline bool speed_outside(float speed, float counted_vmt) {
  return speed > kHighSpeed || (speed < kLowSpeed && counted_vmt != 0.0f);
}

// The tests of the class code; the same for every record of a link.
inline unsigned code_faults(int county, int state, int fclass) {
  return (outside(county, 1, kCounties) ? bad_county : 0u) |
         (outside(state, 1, kStates) ? bad_state : 0u) |
         (outside(fclass, 1, kClasses) ? bad_class : 0u);
}
inline unsigned grid_faults(int east, int north) {
  return (east_outside(east) ? bad_east : 0u) | (north_outside(north) ? bad_north : 0u);
}
inline unsigned speed_faults(float speed, float counted_vmt) {
  return speed_outside(speed, counted_vmt) ? bad_speed : 0u;
}

// The six faults of the emissions program; 0 when it accepts the record.
inline unsigned emission_faults(const VmtFields& f) {
  return code_faults(f.county, f.state, f.fclass) | grid_faults(f.east, f.north) |
         speed_faults(f.speed, counted_vmt(f));
}

// Every fault, the hour's included.
inline unsigned range_faults(const VmtFields& f) {
  return emission_faults(f) | (outside(f.hour, 1, kHours) ? bad_hour : 0u);
}

}  // namespace vmtrecord
