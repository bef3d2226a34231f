// A framing scanner for the VMT record file that, unlike the programs'
// reader, never stops the process: it walks the file mark, the length-framed
// segments and the end mark byte by byte and reports every record and the
// way the file ends, so that a cut-off or corrupt file can be described.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>

#include "recio/record_file.h"
#include "vmtrecord/vmt_record.h"

namespace vmtfile {

// Where the scanner's bytes come from.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Fills up to `to.size()` bytes; returns how many, 0 at the end of the
  // input, or -1 when the system refused the read.
  virtual long read(std::span<unsigned char> to) = 0;
};

// The bytes of a buffer in memory (tests, fuzzing).
class MemorySource final : public ByteSource {
 public:
  explicit MemorySource(std::span<const unsigned char> bytes) : bytes_(bytes) {}
  long read(std::span<unsigned char> to) override;

 private:
  std::span<const unsigned char> bytes_;
  std::size_t next_ = 0;
};

// The framing is the record file's own.
inline constexpr unsigned char kFileMark = recio::RecordFile::kFileMark;
inline constexpr unsigned char kEndMark = recio::RecordFile::kEndMark;
inline constexpr unsigned char kContinued = recio::RecordFile::kContinued;
inline constexpr std::size_t kSegment = recio::RecordFile::kSegment;
// Bytes of a record kept for decoding: one VMT record.
inline constexpr std::size_t kHeadBytes = vmtrecord::kVmtRecordBytes;
// A usual record on disk: its length byte, 12 data bytes, the length again.
inline constexpr std::size_t kPlainBytes = vmtrecord::kFramedBytes;

enum class Frame : std::uint8_t {
  record,  // one whole record
  // Every other kind ends the scan; later calls return it again.
  end_mark,         // the end mark where a record starts: the file is complete
  empty_file,       // no bytes at all: a valid file without records
  no_end_mark,      // the input ends where a record starts, with no end mark
  cut_in_record,    // the input ends inside a record
  end_in_record,    // the end mark stands where a continued record goes on
  not_record_file,  // the first byte is not the file mark
  bad_length_byte,  // a segment starts with a length byte of 131 to 255
  length_mismatch,  // a segment's trailing length byte differs from its leading one
  read_failed,      // the system refused a read
};

struct FrameItem {
  Frame kind = Frame::record;
  std::uint64_t number = 0;    // record: its number from 1; an ending: the whole records before it
  std::uint64_t offset = 0;    // byte where the record (or, for an ending, the scan's end) starts
  std::uint64_t length = 0;    // record: data bytes; cut_in_record: bytes before the cut;
                               // end_mark: bytes that follow the end mark
  std::uint64_t fault_at = 0;  // offset of the offending byte for a fault
  unsigned lead = 0;           // the leading length byte of the faulty segment
  unsigned found = 0;          // the offending byte (first byte, length or trailing byte)
  std::size_t head_length = 0;
  unsigned char head[kHeadBytes] = {};  // the record's first bytes
};

class FrameScanner {
 public:
  // Bytes read at a time: a block the caches hold while it is walked.
  static constexpr std::size_t kBufferBytes = 1 << 17;

  explicit FrameScanner(ByteSource& source) : source_(source) {}
  FrameScanner(const FrameScanner&) = delete;
  FrameScanner& operator=(const FrameScanner&) = delete;

  // The next record, or the way the file ends.
  const FrameItem& next();

  // The usual record (one segment of exactly 12 bytes, wholly in the
  // buffer) taken in one step: its 12 bytes, valid until the next call;
  // nullptr when the next record is any other, and then next() reads it.
  // Records read either way are numbered alike; the FrameItem is not filled.
  const unsigned char* next_plain() {
    const unsigned char* at = nullptr;
    return plain_run(at, 1) == 1 ? at + 1 : nullptr;
  }
  // Up to `most` usual records one after another in the buffer, read in one
  // step: how many, the first at `at` (its length byte), each taking
  // kPlainBytes; valid until the next call.
  std::size_t plain_run(const unsigned char*& at, std::size_t most = SIZE_MAX) {
    if (!started_ || ended_) return 0;
    const unsigned char* const first = buffer_ + next_;
    const std::size_t whole = std::min(most, (length_ - next_) / kPlainBytes);
    std::size_t n = 0;
    while (n < whole && first[n * kPlainBytes] == kHeadBytes &&
           first[n * kPlainBytes + kPlainBytes - 1] == kHeadBytes)
      ++n;
    at = first;
    next_ += n * kPlainBytes;
    offset_ += n * kPlainBytes;
    records_ += n;
    return n;
  }
  // Calls visit(data, i) with the 12 bytes of each usual record that
  // follows in the buffer, i counting from 0; how many. The framing is tested
  // in the same step as the record is used, so that a pass over the file
  // walks each buffer once.
  template <typename Visit>
  std::size_t each_plain(Visit&& visit) {
    if (!started_ || ended_) return 0;
    const unsigned char* p = buffer_ + next_;
    const std::size_t whole = (length_ - next_) / kPlainBytes;
    std::size_t n = 0;
    while (n < whole && p[0] == kHeadBytes && p[kPlainBytes - 1] == kHeadBytes) {
      visit(p + 1, n);
      p += kPlainBytes;
      ++n;
    }
    next_ += n * kPlainBytes;
    offset_ += n * kPlainBytes;
    records_ += n;
    return n;
  }
  // The bytes at hand, read in place: the next record's length byte at
  // `at`, and how many usual records' lengths of bytes follow in the
  // buffer. A caller that knows the records there to be usual ones takes
  // them with take_plain().
  std::size_t plain_room(const unsigned char*& at) const {
    if (!started_ || ended_) return 0;
    at = buffer_ + next_;
    return (length_ - next_) / kPlainBytes;
  }
  void take_plain(std::size_t n) {
    next_ += n * kPlainBytes;
    offset_ += n * kPlainBytes;
    records_ += n;
  }
  // Whole records so far.
  std::uint64_t records() const { return records_; }

 private:
  // Next byte, or -1 at the end of the input (or after a failed read).
  int get() {
    if (next_ < length_) {
      ++offset_;
      return buffer_[next_++];
    }
    return refill();
  }
  int refill();
  // Skips n bytes; false when the input ends first.
  bool skip(std::uint64_t n, std::uint64_t& skipped);
  const FrameItem& finish(Frame kind);
  const FrameItem& scan_record();

  ByteSource& source_;
  FrameItem item_;
  std::uint64_t offset_ = 0;  // bytes consumed so far
  std::uint64_t records_ = 0;
  std::size_t length_ = 0;
  std::size_t next_ = 0;
  bool started_ = false;
  bool ended_ = false;
  bool failed_ = false;
  unsigned char buffer_[kBufferBytes];
};

// Short wording of an ending, for messages.
const char* describe(Frame kind);

}  // namespace vmtfile
