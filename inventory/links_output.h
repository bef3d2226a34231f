// An output of inventory links: written under a temporary name beside its
// target and renamed into place only when every output is complete, so a
// failed command leaves no file and never half of one. An empty target is
// standard output; a target that is a device or a pipe is written directly,
// and a symbolic link is followed to the file it names.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

namespace inventory {

class OutputFile {
 public:
  OutputFile() = default;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  ~OutputFile();  // removes the temporary file unless it was renamed

  // Creates the temporary file; false, with the reason, when it cannot.
  bool open(const std::string& target, std::string& why);
  void put(std::string_view text);
  void put(char c) {
    if (used_ == sizeof buffer_) drain();
    buffer_[used_++] = c;
  }
  // Room for `n` more bytes (at most 256); fill them, then commit().
  char* room(std::size_t n) {
    if (sizeof buffer_ - used_ < n) drain();
    return buffer_ + used_;
  }
  void commit(char* end) { used_ = static_cast<std::size_t>(end - buffer_); }

  // Writes out and closes; false, with the reason, when any write failed.
  bool finish(std::string& why);
  // Renames the finished temporary file to the target.
  bool place(std::string& why);
  const std::string& target() const { return target_; }

 private:
  void drain();

  std::FILE* file_ = nullptr;
  std::string target_;
  std::string place_at_;   // the file the temporary one replaces
  std::string temporary_;  // empty when written directly or once placed
  std::string error_;
  bool failed_ = false;
  std::size_t used_ = 0;
  char buffer_[1 << 16];
};

}  // namespace inventory
