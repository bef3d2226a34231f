// The record-file writer and reader together: records cut from the input
// are written (12-byte ones as VMT records, item by item), the file is
// checked byte for byte against the framing, and read back record by record.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "recio/recio.h"
#include "vmtrecord/vmt_record.h"

namespace {

// The bytes a record file holding `records` must have on disk.
std::string framed(const std::vector<std::string_view>& records) {
  if (records.empty()) return {};
  std::string out(1, '\x4B');
  for (std::string_view r : records) {
    while (r.size() > 128) {
      out += '\x81';
      out += r.substr(0, 128);
      out += '\x81';
      r.remove_prefix(128);
    }
    out += static_cast<char>(r.size());
    out += r;
    out += static_cast<char>(r.size());
  }
  out += '\x82';
  return out;
}

// The VMT record whose five fields hold the 12 bytes.
vmtrecord::VmtRecord vmt_record(std::string_view bytes) {
  vmtrecord::VmtRecord v;
  std::memcpy(&v.pgrid, bytes.data(), 2);
  std::memcpy(&v.pcodes, bytes.data() + 2, 2);
  std::memcpy(&v.pvmt, bytes.data() + 4, 4);
  std::memcpy(&v.psped, bytes.data() + 8, 2);
  std::memcpy(&v.ph, bytes.data() + 10, 2);
  return v;
}

bool operator==(const vmtrecord::VmtRecord& a, const vmtrecord::VmtRecord& b) {
  return a.pgrid == b.pgrid && a.pcodes == b.pcodes && a.pvmt == b.pvmt && a.psped == b.psped &&
         a.ph == b.ph;
}

}  // namespace

// Input: records, each a 2-byte length (taken modulo 700) and that many
// bytes (fewer at the end of the input).
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string_view> records;
  std::size_t at = 0;
  while (at + 2 <= size) {
    const std::size_t length = ((data[at] << 8) | data[at + 1]) % 700;
    at += 2;
    const std::size_t take = std::min(length, size - at);
    records.push_back(fuzz::as_text(data + at, take));
    at += take;
  }
  fuzz::remove_file("out");
  const std::string path = fuzz::scratch_path("out");
  const int status = fuzz::run([&] {
    recio::RecordFile& file = *recio::open_records(path, recio::OpenMode::new_file);
    for (std::string_view r : records) {
      if (r.size() == vmtrecord::kVmtRecordBytes) {
        vmtrecord::write(file, vmt_record(r));  // the items written one by one
      } else {
        file.write_record(std::span(reinterpret_cast<const std::byte*>(r.data()), r.size()));
      }
    }
    recio::close(file);
  });
  if (status != -1) std::abort();  // nothing here may fail
  if (fuzz::file_content(path) != framed(records)) std::abort();

  const int read_status = fuzz::run([&] {
    recio::RecordFile& file = *recio::open_records(path, recio::OpenMode::existing);
    std::vector<std::byte> back;
    for (std::string_view r : records) {
      if (r.size() == vmtrecord::kVmtRecordBytes) {
        vmtrecord::VmtRecord v;
        if (vmtrecord::read(file, v) != recio::Status::ok) std::abort();
        if (!(v == vmt_record(r))) std::abort();
        continue;
      }
      back.assign(r.size(), std::byte{0});
      if (file.read_record(back) != recio::Status::ok) std::abort();
      if (std::string_view(reinterpret_cast<const char*>(back.data()), back.size()) != r)
        std::abort();
    }
    back.assign(1, std::byte{0});
    if (file.read_record(back) != recio::Status::end_of_file) std::abort();
  });
  if (read_status != -1) std::abort();
  return 0;
}
