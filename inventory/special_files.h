// Names that are not regular files. inventory grid reads each input twice
// (the pass and its SHA-256) and writes netCDF-4, which seeks; inventory
// links reads its inputs as files. Both refuse a pipe, a device or a
// socket where they need a file, and say what the name is.
#pragma once

#include <string>

namespace inventory {

// What `path` is when it exists and is not a regular file ("a named pipe",
// "a character device", "a block device", "a socket", "a directory"),
// symbolic links followed; empty otherwise.
std::string special_kind(const std::string& path);

}  // namespace inventory
