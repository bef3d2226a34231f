// A fresh working directory for one test, removed when the test passes:
// files are written into it, a program runs there with its standard input
// from a string (under a file-size limit or as an unprivileged user when
// asked), and what it left is read back or taken as a snapshot.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "child.h"

namespace test_support {

struct RunResult {
  std::string out;  // standard output, bytes as written
  std::string err;  // standard error
  int status = -1;  // exit status, -1 when killed by a signal
};

// Regular files by name with their bytes; a directory shows as "<dir>".
using Snapshot = std::map<std::string, std::string>;

class Scratch {
 public:
  Scratch();   // named after the running test; anyone may create files in it
  ~Scratch();  // removes the directory unless the test failed
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;

  const std::string& dir() const { return dir_; }
  std::string path(std::string_view name) const { return dir_ + "/" + std::string(name); }
  // Writes a file that anyone may read and write.
  void write(std::string_view name, std::string_view bytes) const;
  void make_dir(std::string_view name) const;
  void remove(std::string_view name) const;  // a file, or a directory with all it holds
  void set_mode(std::string_view name, unsigned mode) const;
  std::string read(std::string_view name) const;
  bool exists(std::string_view name) const;            // links included, dangling or not
  std::vector<std::string> files() const;              // names, sorted
  Snapshot snapshot() const;                           // what `files` names, with its bytes
  void copy_from(const std::string& directory) const;  // its regular files

  // Runs `program ARGS` in the directory with `input` as standard input.
  // Standard output and error are pipes, so the directory holds only what
  // the program left.
  RunResult run(const std::string& program, const std::vector<std::string>& args,
                const std::string& input = "", const Limits& limits = {}) const;

 private:
  std::string dir_;
};

// The whole content of a file ("" when it cannot be read).
std::string slurp(const std::string& path);

}  // namespace test_support
