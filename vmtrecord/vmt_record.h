// The VMT link-segment record: the one record that passes from netinv to
// emisinv, five little-endian integers in 12 bytes, one record of the
// record file each.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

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

// The framed record: a record as the record file's block read and write
// (read_buffered, write_buffered) hand it out, one segment of its length
// byte (12), the 12 bytes, the length byte again; such records lie 14 bytes
// apart. Only these functions know where its bytes lie.
inline constexpr std::size_t kFramedBytes = kVmtRecordBytes + 2;
inline constexpr std::size_t kFramedData = 1;  // the record's first byte
static_assert(std::endian::native == std::endian::little);

// Where the record's own bytes, and its class code, lie in a framed record.
inline const unsigned char* framed_data(const unsigned char* framed) {
  return framed + kFramedData;
}
inline const unsigned char* framed_pcodes(const unsigned char* framed) {
  return framed + kFramedData + offsetof(VmtRecord, pcodes);
}

// A framed record in three parts, for a writer whose records repeat the
// first and the last: its first five bytes (length, PGRID, PCODES), PVMT,
// its last five (PSPED, PH, length).
inline std::uint64_t framed_head(std::int16_t pgrid, std::int16_t pcodes) {
  return kVmtRecordBytes | std::uint64_t{static_cast<std::uint16_t>(pgrid)} << 8 |
         std::uint64_t{static_cast<std::uint16_t>(pcodes)} << 24;
}
inline std::uint64_t framed_tail(std::int16_t psped, std::int16_t ph) {
  return std::uint64_t{static_cast<std::uint16_t>(psped)} |
         std::uint64_t{static_cast<std::uint16_t>(ph)} << 16 | std::uint64_t{kVmtRecordBytes} << 32;
}
// The 14 bytes at `to`, in two overlapping stores: bytes 0 to 7 and 6 to 13.
inline void put_framed(unsigned char* to, std::uint64_t head, std::int32_t pvmt,
                       std::uint64_t tail) {
  const auto vmt = static_cast<std::uint32_t>(pvmt);
  const std::uint64_t first = head | std::uint64_t{vmt} << 40;
  const std::uint64_t last = vmt >> 8 | tail << 24;
  std::memcpy(to, &first, 8);
  std::memcpy(to + 6, &last, 8);
}
inline void put_framed(unsigned char* to, const VmtRecord& r) {
  put_framed(to, framed_head(r.pgrid, r.pcodes), r.pvmt, framed_tail(r.psped, r.ph));
}
inline VmtRecord take_framed(const unsigned char* framed) {
  return record_from_bytes(framed_data(framed));
}

// The framed records that follow in the file's read buffer, at most `most`
// (see RecordFile::read_buffered); room for `n` in its write buffer, each
// to be put with put_framed (see RecordFile::write_buffered).
inline std::size_t read_framed(recio::RecordFile& file, std::size_t most,
                               const unsigned char*& first) {
  return file.read_buffered(kVmtRecordBytes, most, first);
}
inline unsigned char* write_framed(recio::RecordFile& file, std::size_t n) {
  return file.write_buffered(kVmtRecordBytes, n);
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
