// The record-file reader over arbitrary bytes: the bytes after four size
// bytes are a record file, read record by record into items of those sizes
// in turn (12 is the VMT record).
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "fuzz_support.h"
#include "recio/recio.h"
#include "vmtrecord/vmt_record.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  constexpr std::size_t kSizes = 4;
  if (size < kSizes) return 0;
  const std::string_view content = fuzz::as_text(data + kSizes, size - kSizes);
  const std::string path = fuzz::put_file("vmt", content);
  fuzz::run([&] {
    recio::RecordFile& file = *recio::open_records(path, recio::OpenMode::existing);
    std::vector<std::byte> items;
    for (std::size_t n = 0; n < 100000; ++n) {
      const std::size_t want = data[n % kSizes];
      recio::Status s;
      if (want == vmtrecord::kVmtRecordBytes) {
        vmtrecord::VmtRecord r;
        s = vmtrecord::read(file, r);
      } else {
        items.assign(want, std::byte{0});
        s = file.read_record(items);
      }
      if (s == recio::Status::end_of_file) {
        // The end stays the end.
        items.assign(want, std::byte{0});
        if (file.read_record(items) != recio::Status::end_of_file) std::abort();
        break;
      }
    }
  });
  if (fuzz::file_content(path) != content) std::abort();  // reading never changes a file
  return 0;
}
