// The VMT link-segment record: the one record that passes from netinv to
// emisinv, five little-endian integers in 12 bytes, one record of the
// record file each.
#pragma once

#include <cstddef>
#include <cstdint>

#include "recio/record_file.h"
#include "recio/status.h"

namespace vmtrecord {

struct VmtRecord {
  std::int16_t pgrid = 0;   // 100 x east index + north index
  std::int16_t pcodes = 0;  // 1000 x county + 100 x state + 10 x class + area type
  std::int32_t pvmt = 0;    // hundredths of a vehicle-mile
  std::int16_t psped = 0;   // hundredths of a mile per hour
  std::int16_t ph = 0;      // hour of the day, 1 to 24
};

inline constexpr std::size_t kVmtRecordBytes = 12;

// The five fields lie in memory as in the record, without padding: the
// record moves as one 12-byte item.
static_assert(sizeof(VmtRecord) == kVmtRecordBytes && offsetof(VmtRecord, pvmt) == 4 &&
              offsetof(VmtRecord, ph) == 10);

inline void write(recio::RecordFile& file, const VmtRecord& r) { file.write(r); }
inline recio::Status read(recio::RecordFile& file, VmtRecord& r) { return file.read(r); }

// The record in the first 12 bytes of `bytes`, least significant byte first.
inline VmtRecord record_from_bytes(const unsigned char* bytes) {
  const auto int16_at = [](const unsigned char* b) {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(b[0] | (b[1] << 8)));
  };
  const std::uint32_t vmt =
      static_cast<std::uint32_t>(bytes[4]) | (static_cast<std::uint32_t>(bytes[5]) << 8) |
      (static_cast<std::uint32_t>(bytes[6]) << 16) | (static_cast<std::uint32_t>(bytes[7]) << 24);
  return {int16_at(bytes), int16_at(bytes + 2), static_cast<std::int32_t>(vmt), int16_at(bytes + 8),
          int16_at(bytes + 10)};
}

// A record taken apart as the emissions program reads it: integer division
// toward zero; VMT and speed converted to single precision, then / 100.
struct VmtFields {
  int east, north, county, state, fclass, area;
  float vmt, speed;
  int hour;
};

inline VmtFields decode(const VmtRecord& r) {
  VmtFields f{};
  f.east = r.pgrid / 100;
  f.north = r.pgrid - 100 * f.east;
  f.county = r.pcodes / 1000;
  const int rest = r.pcodes - 1000 * f.county;
  f.state = rest / 100;
  f.fclass = (rest - 100 * f.state) / 10;
  f.area = rest - 100 * f.state - 10 * f.fclass;
  f.vmt = static_cast<float>(r.pvmt) / 100.0f;
  f.speed = static_cast<float>(r.psped) / 100.0f;
  f.hour = r.ph;
  return f;
}

}  // namespace vmtrecord
