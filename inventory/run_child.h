// One program of the chain as a child process: its console answers fed on a
// pipe, its standard output and error collected, its end and wall time.
#pragma once

#include <string>
#include <vector>

namespace inventory {

struct ChildEnd {
  std::string out;      // standard output, bytes as written
  std::string err;      // standard error
  int status = -1;      // exit status, -1 when it did not exit
  int signal = 0;       // the signal that ended it, 0 when it exited
  std::string failure;  // why it could not be started, empty when it was
  double seconds = 0;   // wall time from start to end
};

// Runs `program ARGS` in `directory` with `input` on standard input. The
// child gets the environment and signal dispositions inventory was given.
ChildEnd run_child(const std::string& program, const std::vector<std::string>& args,
                   const std::string& input, const std::string& directory);

}  // namespace inventory
