// Inside the library: a descriptor just opened with what the file is, and
// the reopening of a file opened for reading that the program writes to.
#pragma once

#include <cstddef>
#include <cstring>
#include <string_view>

#include "file_id.h"

namespace recio {

// A file's name, held without the heap (an open needs no memory it could
// run out of): at most 259 characters.
class FileName {
 public:
  static constexpr std::size_t kMax = 259;

  void assign(std::string_view name) {
    length_ = name.size() < kMax ? name.size() : kMax;
    std::memcpy(chars_, name.data(), length_);
    chars_[length_] = '\0';
  }
  const char* c_str() const { return chars_; }
  operator std::string_view() const { return {chars_, length_}; }

 private:
  char chars_[kMax + 1] = {};
  std::size_t length_ = 0;
};

struct OpenedFile {
  int fd = -1;
  bool writable = false;  // opened for writing as well
  bool regular = false;   // a regular file: it can be cut and positioned
  bool pipe = false;      // a named pipe, read without waiting at the open
  FileId id;
};

// Opens `path` again for writing, for a file opened for reading only that
// the program now writes to; the name must still lead to the same file.
// Replaces the descriptor; a refusal is a fatal error.
void reopen_for_writing(OpenedFile& file, const FileName& path);

}  // namespace recio
