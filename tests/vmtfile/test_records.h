// Small VMT files for the tests, built byte by byte.
#pragma once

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

}  // namespace vmtfile_test
