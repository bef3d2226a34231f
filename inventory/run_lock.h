// The lock that keeps two runs out of one directory: flock on the
// directory's own descriptor, so that no file is left behind and the lock
// goes with the process, however it ends.
#pragma once

#include <string>

namespace inventory {

// Takes the lock of `dir` for the rest of the process; empty when taken (or
// when `dir` cannot be opened, which the plan reports), else why not.
std::string lock_run_directory(const std::string& dir);

}  // namespace inventory
