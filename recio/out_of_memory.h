// Running out of memory ends the program in the fatal error report (F6308)
// instead of an exception that there may be no memory left to throw. The
// report names the file being opened when it happens.
#pragma once

#include <string_view>

namespace recio {

// Names `file` in the report while it is being opened.
class OpeningFile {
 public:
  explicit OpeningFile(std::string_view file);
  ~OpeningFile();
  OpeningFile(const OpeningFile&) = delete;
  OpeningFile& operator=(const OpeningFile&) = delete;
};

}  // namespace recio
