// Runs a program as a child process with standard input from a string,
// collecting standard output, standard error and the exit status. With
// `terminal` set, standard input and output are one pseudo-terminal in raw
// mode, so the program sees an interactive console.
#pragma once

#include <string>
#include <vector>

namespace test_support {

struct ChildResult {
  std::string out;
  std::string err;
  int status = -1;  // exit status, or -1 when killed by a signal
};

ChildResult run_child(const std::string& program, const std::vector<std::string>& args,
                      const std::string& input, const std::string& directory = ".",
                      bool terminal = false);

}  // namespace test_support
