/*
 * Writes and parses VMT files from plain byte rules. vmt_file puts each record through vmt_data
 * and framed between the two marks; vmt_records goes the other way for files of 12-byte records.
 */
#include "vmt_bytes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace test_support {
namespace {

// Lowest byte first: -101 as 16 bits is 0xFF9B and is stored as 9B FF.
void put(std::string& s, std::uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
}

}  // namespace

std::string vmt_data(const vmtrecord::VmtRecord& r) {
  std::string s;
  put(s, static_cast<std::uint16_t>(r.pgrid), 2);
  put(s, static_cast<std::uint16_t>(r.pcodes), 2);
  put(s, static_cast<std::uint32_t>(r.pvmt), 4);
  put(s, static_cast<std::uint16_t>(r.psped), 2);
  put(s, static_cast<std::uint16_t>(r.ph), 2);
  return s;
}

std::string framed(const std::string& data) {
  std::string s;
  std::size_t at = 0;
  // 300 bytes become two segments of 128 between 0x81 bytes, then 44 bytes between two 0x2C.
  // Exactly 128 bytes skip the loop and are framed by 0x80.
  while (data.size() - at > 128) {
    s += '\x81';
    s += data.substr(at, 128);
    s += '\x81';
    at += 128;
  }
  const char length = static_cast<char>(data.size() - at);
  s += length;
  s += data.substr(at);
  s += length;
  return s;
}

std::string vmt_file(const std::vector<vmtrecord::VmtRecord>& records) {
  std::string s(1, '\x4B');
  for (const vmtrecord::VmtRecord& r : records) s += framed(vmt_data(r));
  s += '\x82';
  return s;
}

std::vector<vmtrecord::VmtRecord> vmt_records(const std::string& bytes) {
  std::vector<vmtrecord::VmtRecord> records;
  if (bytes.empty()) return records;
  EXPECT_EQ(static_cast<unsigned char>(bytes.front()), 0x4B) << "file mark";
  EXPECT_EQ(static_cast<unsigned char>(bytes.back()), 0x82) << "end mark";
  EXPECT_EQ((bytes.size() - 2) % 14, 0u) << "14 bytes a record";
  // The bound leaves out the end mark. A record takes 1 + 12 + 1 bytes, so two records start at 1
  // and 15 in a file of 30.
  for (std::size_t at = 1; at + 14 <= bytes.size() - 1; at += 14) {
    EXPECT_EQ(bytes[at], 12);
    EXPECT_EQ(bytes[at + 13], 12);
    vmtrecord::VmtRecord r;
    // Copies the bytes as they lie, which needs a little-endian host to match vmt_data.
    std::memcpy(&r.pgrid, bytes.data() + at + 1, 2);
    std::memcpy(&r.pcodes, bytes.data() + at + 3, 2);
    std::memcpy(&r.pvmt, bytes.data() + at + 5, 4);
    std::memcpy(&r.psped, bytes.data() + at + 9, 2);
    std::memcpy(&r.ph, bytes.data() + at + 11, 2);
    records.push_back(r);
  }
  return records;
}

}  // namespace test_support
