// A scratch working directory for one run of a real program binary, what
// the run left in it, and the run itself: standard input from a string,
// optionally under a file-size limit or as an unprivileged user.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace badinput {

struct Limits {
  long file_size = -1;  // bytes a file may grow to; SIGXFSZ ignored, so writes fail with EFBIG
  bool unprivileged = false;  // run as user nobody when the tests run as root
};

struct RunResult {
  std::string out;  // standard output
  std::string err;  // standard error
  int status = -1;  // exit status; -1 when ended by a signal
};

// Regular files by name with their bytes; a directory shows as "<dir>".
using Snapshot = std::map<std::string, std::string>;

class Scratch {
 public:
  Scratch();
  ~Scratch();
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;

  std::string path(const std::string& name) const { return dir_ + "/" + name; }
  void write(const std::string& name, const std::string& content) const;
  void make_dir(const std::string& name) const;
  void remove(const std::string& name) const;
  void set_mode(const std::string& name, unsigned mode) const;
  std::string read(const std::string& name) const;
  bool exists(const std::string& name) const;
  Snapshot snapshot() const;

  RunResult run(const std::string& binary, const std::string& input,
                const Limits& limits = {}) const;

 private:
  std::string dir_;
};

// Lines joined as the records of a text file, each ending in LF.
std::string lines(const std::vector<std::string>& records);

// True when an unprivileged run can be made here (as root: by switching
// to nobody; otherwise the tests run unprivileged already).
bool can_run_unprivileged();

}  // namespace badinput
