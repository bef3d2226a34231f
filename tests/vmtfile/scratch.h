// End-to-end helpers: a scratch directory per test, files in it, and the
// real vmtfile binary run there with its output caught.
#pragma once

#include <string>

namespace vmtfile_test {

struct Run {
  int status = -1;
  std::string out;  // standard output
  std::string err;  // standard error
};

class Scratch {
 public:
  Scratch();   // a fresh empty directory for the current test
  ~Scratch();  // removes it, unless the test failed
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
  const std::string& dir() const { return dir_; }
  std::string path(const std::string& name) const { return dir_ + "/" + name; }
  void write(const std::string& name, const std::string& bytes) const;
  std::string read(const std::string& name) const;
  bool exists(const std::string& name) const;
  // Runs `vmtfile ARGS` (ARGS as shell words) in the directory.
  Run vmtfile(const std::string& args) const;
  // Runs a shell command in the directory; its exit status.
  int shell(const std::string& command) const;

 private:
  std::string dir_;
};

}  // namespace vmtfile_test
