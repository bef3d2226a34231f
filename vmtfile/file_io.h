// The input file as a byte source for the scanner, and a buffered output
// (a named file or standard output) that remembers any failed write. A
// named output is written to a temporary file beside it and renamed into
// place only when complete, so a failed run never destroys what was there.
#pragma once

#include <sys/types.h>

#include <cstdio>
#include <string>
#include <string_view>

#include "frame_scan.h"

namespace vmtfile {

// Which file a path or descriptor is, whatever its name.
struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  bool known = false;
  bool operator==(const FileIdentity& o) const {
    return known && o.known && device == o.device && inode == o.inode;
  }
};

class InputFile final : public ByteSource {
 public:
  InputFile() = default;
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;
  ~InputFile() override;

  // False, with the reason in `why`, when the file cannot be opened.
  bool open(const std::string& path, std::string& why);
  long read(std::span<unsigned char> to) override;
  // The system's reason for the last failed read.
  const std::string& error() const { return error_; }
  // The open file, as the system knows it.
  const FileIdentity& identity() const { return identity_; }

 private:
  int fd_ = -1;
  FileIdentity identity_;
  std::string error_;
};

class Output {
 public:
  Output() = default;
  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;
  ~Output();  // an unfinished output is discarded

  // An empty path means standard output. A path naming a device or a pipe
  // is written in place; any other gets a temporary file beside it (beside
  // the file a symbolic link names). False, with the reason, when that
  // cannot be created.
  bool open(const std::string& path, std::string& why);
  void put(std::string_view text);
  void put(char c) {
    if (used_ == sizeof buffer_) drain();
    buffer_[used_++] = c;
  }
  // Room for `n` more bytes at the end of the buffer (n at most 256); the
  // caller fills them and then calls commit().
  char* room(std::size_t n) {
    if (sizeof buffer_ - used_ < n) drain();
    return buffer_ + used_;
  }
  void commit(char* end) { used_ = static_cast<std::size_t>(end - buffer_); }

  // Writes out, closes and renames the temporary file into place; false,
  // with the reason, when any of it failed (the temporary file is removed).
  bool finish(std::string& why);
  // Drops the output: a temporary file is removed, the target left as it was.
  void discard();
  const std::string& path() const { return path_; }

 private:
  void drain();
  void fail(int error);

  int fd_ = -1;
  std::string path_;       // as given
  std::string target_;     // the file that is replaced
  std::string temporary_;  // empty when written in place
  std::string error_;
  bool failed_ = false;
  std::size_t used_ = 0;
  char buffer_[1 << 16];
};

// The identity of the file at `path` (a symbolic link followed); unknown
// when there is none.
FileIdentity identity_of(const std::string& path);
// The identity of what standard output writes to.
FileIdentity standard_output_identity();

}  // namespace vmtfile
