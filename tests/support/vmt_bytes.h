// VMT files for the tests, built and taken apart byte by byte (not through
// the record file layer under test): the file mark, each record framed by
// its length byte, the end mark.
#pragma once

#include <string>
#include <vector>

#include "vmtrecord/vmt_record.h"

namespace test_support {

// The 12 data bytes of a record, little-endian.
std::string vmt_data(const vmtrecord::VmtRecord& r);

// One record of any bytes, framed in segments of at most 128 bytes.
std::string framed(const std::string& data);

// A whole file: file mark, the records, end mark.
std::string vmt_file(const std::vector<vmtrecord::VmtRecord>& records);

// The records of a file's bytes; the framing is checked with test
// expectations (file mark, 12-byte records, end mark). A file of 0 bytes
// holds none.
std::vector<vmtrecord::VmtRecord> vmt_records(const std::string& bytes);

}  // namespace test_support
