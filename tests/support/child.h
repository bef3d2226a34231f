// Runs a program as a child process with standard input from a string,
// collecting standard output, standard error and the exit status. With
// `terminal` set, standard input and output are one pseudo-terminal in raw
// mode, so the program sees an interactive console. Limits put the child
// under a file-size limit or make it run as an unprivileged user.
#pragma once

#include <string>
#include <vector>

namespace test_support {

struct ChildResult {
  std::string out;
  std::string err;
  int status = -1;  // exit status, or -1 when killed by a signal
};

struct Limits {
  long file_size = -1;  // bytes a file may grow to; SIGXFSZ ignored, so writes fail with EFBIG
  bool unprivileged = false;  // run as user nobody when the tests run as root
};

ChildResult run_child(const std::string& program, const std::vector<std::string>& args,
                      const std::string& input, const std::string& directory = ".",
                      bool terminal = false, const Limits& limits = {});

// True when an unprivileged run can be made here (as root: by switching
// to nobody, who must reach the temporary directory; otherwise the tests
// run unprivileged already).
bool can_run_unprivileged();

}  // namespace test_support
