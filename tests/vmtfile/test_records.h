// Small VMT files for the tests, built byte by byte.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "vmt_bytes.h"
#include "vmtrecord/vmt_record.h"

namespace vmtfile_test {

using Rec = vmtrecord::VmtRecord;

inline std::string data_of(const Rec& r) { return test_support::vmt_data(r); }
using test_support::framed;

// A whole file; without its end mark it is a file whose writer was killed.
inline std::string vmt_file(const std::vector<Rec>& records, bool end_mark = true) {
  std::string s = test_support::vmt_file(records);
  if (!end_mark) s.pop_back();
  return s;
}

// A mix of records over a few counties, classes, hours and cells.
inline std::vector<Rec> mixed_records() {
  std::vector<Rec> records;
  unsigned x = 12345;
  auto next = [&x](unsigned n) {
    x = x * 1103515245u + 12345u;
    return (x >> 16) % n;
  };
  for (int i = 0; i < 500; ++i) {
    const int e = 1 + static_cast<int>(next(34));  // 34: now and then outside the grid
    const int n = 1 + static_cast<int>(next(41));
    const int county = 1 + static_cast<int>(next(11));
    const int fclass = 1 + static_cast<int>(next(3));
    Rec r;
    r.pgrid = static_cast<std::int16_t>(100 * e + n);
    r.pcodes = static_cast<std::int16_t>(1000 * county + 200 + 10 * fclass + 3);
    r.pvmt = static_cast<std::int32_t>(next(900000));
    r.psped = static_cast<std::int16_t>(i % 50 == 0 ? 0 : 300 + next(5200));
    r.ph = static_cast<std::int16_t>(1 + next(24));
    records.push_back(r);
  }
  return records;
}

}  // namespace vmtfile_test
