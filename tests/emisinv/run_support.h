// The scratch directory of the end-to-end tests, and VMT files for them.
#pragma once

#include <string>
#include <vector>

#include "recio/recio.h"
#include "scratch.h"
#include "vmt_bytes.h"

namespace emisinv_test {

using test_support::RunResult;
using test_support::Scratch;

// Writes a VMT file of the records with the record file layer, as netinv does.
inline void write_vmt_file(const Scratch& scratch, const std::string& name,
                           const std::vector<vmtrecord::VmtRecord>& records) {
  recio::RecordFile& f = *recio::open_records(scratch.path(name), recio::OpenMode::new_file);
  for (const vmtrecord::VmtRecord& r : records) vmtrecord::write(f, r);
  recio::close(f);
}

// The same file as its bytes: file mark, each record framed by its length
// byte 12, end mark.
inline std::string vmt_bytes(const std::vector<vmtrecord::VmtRecord>& records) {
  return test_support::vmt_file(records);
}

}  // namespace emisinv_test
