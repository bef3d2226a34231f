// Small VMT files for the tests, built byte by byte: the file mark, each
// record framed by its length byte, the end mark.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vmtfile_test {

struct Rec {
  std::int16_t pgrid, pcodes;
  std::int32_t pvmt;
  std::int16_t psped, ph;
};

inline void put16(std::string& s, std::int16_t v) {
  const auto u = static_cast<std::uint16_t>(v);
  s += static_cast<char>(u & 0xFF);
  s += static_cast<char>(u >> 8);
}

// The 12 data bytes of a record.
inline std::string data_of(const Rec& r) {
  std::string s;
  put16(s, r.pgrid);
  put16(s, r.pcodes);
  const auto u = static_cast<std::uint32_t>(r.pvmt);
  for (int i = 0; i < 4; ++i) s += static_cast<char>((u >> (8 * i)) & 0xFF);
  put16(s, r.psped);
  put16(s, r.ph);
  return s;
}

// One record of any bytes, framed in segments of at most 128 bytes.
inline std::string framed(const std::string& data) {
  std::string s;
  std::size_t at = 0;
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

inline std::string vmt_file(const std::vector<Rec>& records, bool end_mark = true) {
  std::string s = "\x4B";
  for (const Rec& r : records) s += framed(data_of(r));
  if (end_mark) s += '\x82';
  return s;
}

}  // namespace vmtfile_test
