// The input file as a byte source for the scanner, and a buffered output
// (a named file or standard output) that remembers any failed write.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "frame_scan.h"

namespace vmtfile {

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

 private:
  std::FILE* file_ = nullptr;
  std::string error_;
};

class Output {
 public:
  Output() = default;
  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;
  ~Output();

  // An empty path means standard output. False, with the reason, when the
  // file cannot be created.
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

  // Writes out and closes; false, with the reason, when any write failed.
  bool finish(std::string& why);
  // After a failure: closes and removes a named output file (a plain file).
  void discard();
  const std::string& path() const { return path_; }

 private:
  void drain();

  std::FILE* file_ = nullptr;
  std::string path_;
  std::string error_;
  bool failed_ = false;
  bool removable_ = false;
  std::size_t used_ = 0;
  char buffer_[1 << 16];
};

// True when `output` names the same existing file as `input`.
bool same_file(const std::string& input, const std::string& output);

}  // namespace vmtfile
