// A fresh working directory for one test, removed when the test passes:
// files are written into it, a program runs there with its standard input
// from a string, and what it left is read back.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace test_support {

struct RunResult {
  std::string out;  // standard output, bytes as written
  std::string err;  // standard error
  int status = -1;  // exit status, -1 when killed by a signal
};

class Scratch {
 public:
  Scratch();   // named after the running test
  ~Scratch();  // removes the directory unless the test failed
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;

  const std::string& dir() const { return dir_; }
  std::string path(std::string_view name) const { return dir_ + "/" + std::string(name); }
  void write(std::string_view name, std::string_view bytes) const;
  std::string read(std::string_view name) const;
  bool exists(std::string_view name) const;
  std::vector<std::string> files() const;              // names, sorted
  void copy_from(const std::string& directory) const;  // its regular files

  // Runs `program ARGS` in the directory with `input` as standard input.
  // The console files lie beside the directory, so that it holds only what
  // the program left.
  RunResult run(const std::string& program, const std::vector<std::string>& args,
                const std::string& input) const;
  // Runs a shell command in the directory; its exit status.
  int shell(const std::string& command) const;

 private:
  std::string dir_;
};

// The whole content of a file ("" when it cannot be read).
std::string slurp(const std::string& path);

}  // namespace test_support
