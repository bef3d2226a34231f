// The VMT record as emisinv reads it: taken from its twelve little-endian
// bytes, decoded by recio::decode and tested against emisinv's ranges.
#pragma once

#include <cstdint>

#include "recio/vmt_record.h"

namespace vmtfile {

// The record in the first 12 bytes of `bytes`, least significant byte first.
recio::VmtRecord record_from_bytes(const unsigned char* bytes);

// One bit per range test that a record fails, in emisinv's order, plus the
// hour, which emisinv does not use.
enum Fault : unsigned {
  bad_county = 1u << 0,  // county outside 1-14
  bad_east = 1u << 1,    // east index outside 1-33
  bad_north = 1u << 2,   // north index outside 1-41
  bad_state = 1u << 3,   // state outside 1-4
  bad_class = 1u << 4,   // functional class outside 1-3
  bad_speed = 1u << 5,   // above 55.0, or below 3.0 with counted VMT
  bad_hour = 1u << 6,    // hour outside 1-24
};

inline constexpr int kEast = 33;
inline constexpr int kNorth = 41;
inline constexpr int kCounties = 14;
inline constexpr int kStates = 4;
inline constexpr int kClasses = 3;
inline constexpr int kHours = 24;

// The VMT emisinv tests the speed against: only state 2 is counted, and
// county 10 never is.
float counted_vmt(const recio::VmtFields& f);

// The faults of a decoded record, 0 when emisinv accepts it.
unsigned range_faults(const recio::VmtFields& f);

}  // namespace vmtfile
