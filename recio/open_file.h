// Inside the library: a descriptor just opened with what the file is, and
// the reopening of a file opened for reading that the program writes to.
#pragma once

#include <string>

#include "file_id.h"

namespace recio {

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
void reopen_for_writing(OpenedFile& file, const std::string& path);

}  // namespace recio
