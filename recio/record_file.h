// The unformatted sequential record file: file mark 0x4B, each record in
// segments of at most 128 data bytes framed by its length byte (129 for a
// full segment that continues), end mark 0x82 written once at close.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

#include "file_id.h"
#include "open_file.h"
#include "open_mode.h"
#include "status.h"

namespace recio {

template <class File>
class FileHandle;

class RecordFile {
 public:
  RecordFile() = default;
  RecordFile(const RecordFile&) = delete;
  RecordFile& operator=(const RecordFile&) = delete;

  // Appends one record of data.size() bytes.
  void write_record(std::span<const std::byte> data);
  // Fills `data` from the next record; a longer record's rest is skipped.
  Status read_record(std::span<std::byte> data);

  // One record made of the items, each in its in-memory little-endian form.
  template <class... Items>
  void write(const Items&... items) {
    constexpr std::size_t m = (sizeof(Items) + ... + 0);
    if (unsigned char* to = segment_room(m)) {
      ((std::memcpy(to, &items, sizeof(Items)), to += sizeof(Items)), ...);
      return;
    }
    std::byte data[(sizeof(Items) + ... + 0)];
    std::size_t at = 0;
    ((std::memcpy(data + at, &items, sizeof(Items)), at += sizeof(Items)), ...);
    write_record(data);
  }
  // `n` records of `m` bytes each (1 to 128), lying back to back at `items`.
  template <std::size_t m>
  void write_each(const unsigned char* items, std::size_t n) {
    static_assert(m >= 1 && m <= kSegment);
    if (written_ && (kBuffer - length_) / (m + 2) >= n) {
      unsigned char* to = buffer_.get() + length_;
      for (std::size_t i = 0; i < n; ++i, to += m + 2, items += m) {
        to[0] = to[m + 1] = static_cast<unsigned char>(m);
        std::memcpy(to + 1, items, m);
      }
      length_ += n * (m + 2);
      return;
    }
    for (std::size_t i = 0; i < n; ++i, items += m)
      write_record(std::span<const std::byte>(reinterpret_cast<const std::byte*>(items), m));
  }
  template <class... Items>
  Status read(Items&... items) {
    constexpr std::size_t m = (sizeof(Items) + ... + 0);
    if (const unsigned char* at = whole_segment(m)) {
      ((std::memcpy(&items, at, sizeof(Items)), at += sizeof(Items)), ...);
      return Status::ok;
    }
    std::byte data[(sizeof(Items) + ... + 0)];
    Status s = read_record(data);
    std::size_t at = 0;
    if (s == Status::ok)
      ((std::memcpy(&items, data + at, sizeof(Items)), at += sizeof(Items)), ...);
    return s;
  }

  // Reading: the whole one-segment records of `m` bytes (1 to 128) that
  // follow in the buffer, at most `most`, each with its framing tested;
  // they count as read. Returns their number, `first` at the length byte of
  // the first (they lie m + 2 bytes apart); 0 when the next record is not
  // such a record whole in the buffer: read() then takes it.
  std::size_t read_buffered(std::size_t m, std::size_t most, const unsigned char*& first);
  // Writing: room in the buffer for `n` one-segment records of `m` bytes
  // (1 to 128), m + 2 bytes apart; they count as written, and the caller
  // stores each one's two length bytes (m) and its data before the next
  // write. nullptr when they cannot lie whole in the buffer: write() then
  // takes them one by one.
  unsigned char* write_buffered(std::size_t m, std::size_t n);

  std::string_view name() const { return name_; }
  bool is_open() const { return file_.fd >= 0; }
  // Which file it is (device and inode).
  FileId id() const { return file_.id; }
  // Counts the openings of this slot, so that a handle can tell its own.
  std::uint32_t opening() const { return opening_; }

  static constexpr unsigned char kFileMark = 0x4B;
  static constexpr unsigned char kEndMark = 0x82;
  static constexpr unsigned char kContinued = 0x81;
  static constexpr std::size_t kSegment = 128;

 private:
  friend FileHandle<RecordFile> open_records(std::string_view, OpenMode);
  friend void close(RecordFile&, Disposition);
  friend void close_all_files();
  // Takes the name and the buffer before the file is opened (false when
  // there is no memory for the buffer); then the descriptor.
  bool prepare(std::string_view name);
  void attach(const OpenedFile& file);

  // The one-segment fast path, both ways. Where the m data bytes of a
  // record go when it is one segment that fits in the buffer after the file
  // mark (its length bytes written), else nullptr.
  unsigned char* segment_room(std::size_t m) {
    if (m < 1 || m > kSegment || !written_ || kBuffer - length_ < m + 2) return nullptr;
    unsigned char* to = buffer_.get() + length_;
    to[0] = to[m + 1] = static_cast<unsigned char>(m);
    length_ += m + 2;
    return to + 1;
  }
  // The m data bytes of the next record when it is one segment of exactly
  // m bytes lying whole in the buffer (taken), else nullptr.
  const unsigned char* whole_segment(std::size_t m) {
    if (m < 1 || m > kSegment || !started_ || at_end_ || written_ || length_ - next_ < m + 2)
      return nullptr;
    const unsigned char* at = buffer_.get() + next_;
    if (at[0] != m || at[m + 1] != m) return nullptr;
    next_ += m + 2;
    return at + 1;
  }
  // The file mark, before the first record since the open.
  void start_writing();
  void release(Disposition d);
  void put(const void* bytes, std::size_t n);
  bool flush(int fd);
  [[noreturn]] void write_failed(int error);
  bool skip(std::size_t n);
  // Next byte of the file, or -1 at its end.
  int get();
  std::size_t get_bytes(std::byte* to, std::size_t n);

  OpenedFile file_;
  std::uint32_t opening_ = 0;
  FileName name_;
  std::unique_ptr<unsigned char[]> buffer_;
  std::size_t length_ = 0;  // bytes in the buffer
  std::size_t next_ = 0;    // next byte to read
  bool started_ = false;    // reading: the file mark was tested
  bool at_end_ = false;     // reading: end-of-file status was returned
  bool written_ = false;    // a record was written since the open
  bool failed_ = false;     // a write failed: no further write, no end mark
  bool input_eof_ = false;

  static constexpr std::size_t kBuffer = 1 << 16;
};

}  // namespace recio
