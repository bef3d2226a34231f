/*
 * Builds a record from its 12 little-endian bytes and tests decoded fields against their ranges.
 * range_faults() sets one bit per failed test, so a record can carry several, and asks
 * counted_vmt() whether a low speed matters.
 */
#include "vmt_values.h"

namespace vmtfile {

namespace {

std::int16_t int16_at(const unsigned char* b) {
  // The bytes FF FF give 65535, which becomes -1 as a signed value.
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(b[0] | (b[1] << 8)));
}

std::int32_t int32_at(const unsigned char* b) {
  const std::uint32_t u =
      static_cast<std::uint32_t>(b[0]) | (static_cast<std::uint32_t>(b[1]) << 8) |
      (static_cast<std::uint32_t>(b[2]) << 16) | (static_cast<std::uint32_t>(b[3]) << 24);
  return static_cast<std::int32_t>(u);
}

bool outside(int v, int lo, int hi) { return v < lo || v > hi; }

}  // namespace

recio::VmtRecord record_from_bytes(const unsigned char* bytes) {
  recio::VmtRecord r;
  r.pgrid = int16_at(bytes);
  r.pcodes = int16_at(bytes + 2);
  r.pvmt = int32_at(bytes + 4);
  r.psped = int16_at(bytes + 8);
  r.ph = int16_at(bytes + 10);
  return r;
}

float counted_vmt(const recio::VmtFields& f) {
  float vmt = f.vmt;
  if (f.state != 2) vmt = 0.0f;
  if (f.county == 10) vmt = 0.0f;
  return vmt;
}

unsigned range_faults(const recio::VmtFields& f) {
  unsigned faults = 0;
  if (outside(f.county, 1, kCounties)) faults |= bad_county;
  if (outside(f.east, 1, kEast)) faults |= bad_east;
  if (outside(f.north, 1, kNorth)) faults |= bad_north;
  if (outside(f.state, 1, kStates)) faults |= bad_state;
  if (outside(f.fclass, 1, kClasses)) faults |= bad_class;
  // Speed 2.5 with VMT 4.0 fails in state 2, county 1, but passes in state 1, where the counted
  // VMT is 0.
  if (f.speed > 55.0f || (f.speed < 3.0f && counted_vmt(f) != 0.0f)) faults |= bad_speed;
  if (outside(f.hour, 1, kHours)) faults |= bad_hour;
  return faults;
}

}  // namespace vmtfile
