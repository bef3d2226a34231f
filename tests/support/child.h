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
  int signal = 0;   // the signal that ended it, 0 when it exited
};

struct Limits {
  long file_size = -1;  // bytes a file may grow to; SIGXFSZ ignored, so writes fail with EFBIG
  // With file_size: SIGXFSZ left at its default action, as a plain shell
  // leaves it, so that only a program that ignores it itself sees EFBIG.
  bool file_size_signal_default = false;
  long address_space = -1;    // bytes of address space (RLIMIT_AS)
  bool unprivileged = false;  // run as user nobody when the tests run as root
};

ChildResult run_child(const std::string& program, const std::vector<std::string>& args,
                      const std::string& input, const std::string& directory = ".",
                      bool terminal = false, const Limits& limits = {});

// A child left running while the test acts on it: sends it a signal, feeds
// a pipe it reads, looks at the files it makes. Standard input is
// /dev/null; standard output and error are collected by wait(), so a child
// that writes more than a pipe holds before then waits.
class StartedChild {
 public:
  StartedChild(const std::string& program, const std::vector<std::string>& args,
               const std::string& directory, const Limits& limits = {});
  ~StartedChild();  // a child not waited for is killed and reaped
  StartedChild(const StartedChild&) = delete;
  StartedChild& operator=(const StartedChild&) = delete;

  bool started() const { return pid_ > 0; }
  void signal(int signal) const;
  ChildResult wait();

 private:
  int pid_ = -1;
  int out_ = -1;
  int err_ = -1;
};

// True when an unprivileged run can be made here (as root: by switching
// to nobody, who must reach the temporary directory; otherwise the tests
// run unprivileged already).
bool can_run_unprivileged();

}  // namespace test_support
