// The VMT file read record by record as the programs read it: every record
// taken from its first 12 bytes; a file the programs could not read ends
// the reading with a one-line message naming it.
#pragma once

#include <cstdint>
#include <string>

#include "file_io.h"
#include "frame_scan.h"
#include "record_names.h"
#include "vmt_values.h"

namespace vmtfile {

class VmtReader {
 public:
  VmtReader() = default;
  VmtReader(const VmtReader&) = delete;
  VmtReader& operator=(const VmtReader&) = delete;

  // False, after a message, when the file cannot be opened.
  bool open(const std::string& path);
  // The next record; false at the end of the records, or after a message
  // when the file is not a VMT file, is corrupt, cannot be read or holds a
  // record too short for a VMT record (then failed() is true). A file
  // without its end mark is read to its cut, with a warning.
  bool next(VmtRecord& record) {
    if (const unsigned char* head = scanner_.next_plain()) {
      record = record_from_bytes(head);
      return true;
    }
    return next_framed(record);
  }
  // Calls `visit` with every record left, in order; false after a failure
  // (which next() would report the same way).
  template <typename Visit>
  bool each(Visit&& visit) {
    for (;;) {
      if (scanner_.each_plain([&visit](const unsigned char* data, std::size_t) {
            visit(record_from_bytes(data));
          }) > 0)
        continue;
      VmtRecord record;
      if (!next_framed(record)) return !failed_;
      visit(record);
    }
  }
  // Calls run(at, n) with each run of usual records in the buffer (see
  // plain_run()) and one(record) with every other record, in order; false
  // after a failure, as each().
  template <typename Run, typename One>
  bool each_run(Run&& run, One&& one) {
    for (;;) {
      const unsigned char* at = nullptr;
      if (const std::size_t n = scanner_.plain_run(at)) {
        run(at, n);
        continue;
      }
      VmtRecord record;
      if (!next_framed(record)) return !failed_;
      one(record);
    }
  }
  // Calls visit(data, i) for each usual record that follows in the buffer
  // (see FrameScanner::each_plain); how many. 0 when the next record is any
  // other: next() reads it.
  template <typename Visit>
  std::size_t each_plain(Visit&& visit) {
    return failed_ ? 0 : scanner_.each_plain(visit);
  }
  // Up to `most` usual records straight from the buffer (see
  // FrameScanner::plain_run): how many, the first's length byte at `at`;
  // valid until the next call on this reader. 0 when the next record is
  // any other: next() reads it.
  std::size_t plain_run(const unsigned char*& at, std::size_t most) {
    return failed_ ? 0 : scanner_.plain_run(at, most);
  }
  // The bytes at hand and the taking of known usual records from them (see
  // FrameScanner::plain_room()).
  std::size_t plain_room(const unsigned char*& at) const {
    return failed_ ? 0 : scanner_.plain_room(at);
  }
  void take_plain(std::size_t n) { scanner_.take_plain(n); }
  bool failed() const { return failed_; }
  const std::string& path() const { return path_; }
  const FileIdentity& identity() const { return file_.identity(); }

 private:
  bool next_framed(VmtRecord& record);

  std::string path_;
  InputFile file_;
  FrameScanner scanner_{file_};
  bool failed_ = false;
  bool ended_ = false;  // the ending read and told
};

// A byte as 0x and two hex digits.
std::string hex_byte(unsigned b);

// Writes "vmtfile: " and the text as one line on standard error.
void complain(const std::string& text);

// The output of a command (an empty path is standard output): refuses an
// output that is one of the inputs (the same file by any name) and one that
// cannot be created, with one line each.
bool open_output(OutputFile& out, const std::string& path, const VmtReader& input,
                 const VmtReader* second = nullptr);
bool open_output(OverlappedOutput& out, const std::string& path, const VmtReader& input);
// Writes the output out and puts it in place; when that fails, one line,
// and the file that was there before stays.
bool finish_output(OutputFile& out);
bool finish_output(OverlappedOutput& out);

}  // namespace vmtfile
