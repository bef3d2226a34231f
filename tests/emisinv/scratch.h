// A scratch working directory for one run of a program: input files are
// written into it, the program runs there with its standard input from a
// file, and its output files, console output and exit status are kept.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "recio/recio.h"

namespace emisinv_test {

struct RunResult {
  int status = -1;
  std::string out;  // standard output
  std::string err;  // standard error
};

class Scratch {
 public:
  Scratch() {
    static int serial = 0;
    const testing::TestInfo* t = testing::UnitTest::GetInstance()->current_test_info();
    std::string name = t ? std::string(t->test_suite_name()) + "." + t->name() : "scratch";
    for (char& c : name)
      if (c == '/') c = '_';
    root_ = std::filesystem::path(testing::TempDir()) /
            ("inventory_" + std::to_string(getpid()) + "_" + std::to_string(++serial) + "_" + name);
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_ / "work");
  }
  ~Scratch() {
    if (!testing::Test::HasFailure()) std::filesystem::remove_all(root_);
  }

  // A file of the working directory.
  std::filesystem::path path(std::string_view name) const { return root_ / "work" / name; }
  bool exists(std::string_view name) const { return std::filesystem::exists(path(name)); }

  void write(std::string_view name, std::string_view bytes) const {
    std::ofstream f(path(name), std::ios::binary | std::ios::trunc);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  std::string read(std::string_view name) const { return slurp(path(name)); }

  // Copies every file of `dir` into the working directory.
  void copy_from(const std::filesystem::path& dir) const {
    for (const auto& entry : std::filesystem::directory_iterator(dir))
      if (entry.is_regular_file())
        std::filesystem::copy_file(entry.path(), path(entry.path().filename().string()),
                                   std::filesystem::copy_options::overwrite_existing);
  }

  // Runs `program` in the working directory with `input` as standard input.
  RunResult run(const std::string& program, std::string_view input) const {
    {
      std::ofstream f(root_ / "stdin", std::ios::binary | std::ios::trunc);
      f.write(input.data(), static_cast<std::streamsize>(input.size()));
    }
    const std::string command = "cd '" + (root_ / "work").string() + "' && '" + program +
                                "' < ../stdin > ../stdout 2> ../stderr";
    const int raw = std::system(command.c_str());
    RunResult r;
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.out = slurp(root_ / "stdout");
    r.err = slurp(root_ / "stderr");
    return r;
  }

 private:
  static std::string slurp(const std::filesystem::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
  }
  std::filesystem::path root_;
};

// Writes a VMT file of the records with the record file layer, as netinv does.
inline void write_vmt_file(const Scratch& scratch, std::string_view name,
                           const std::vector<recio::VmtRecord>& records) {
  recio::RecordFile& f =
      recio::open_records(scratch.path(name).string(), recio::OpenMode::new_file);
  for (const recio::VmtRecord& r : records) recio::write(f, r);
  recio::close(f);
}

// The same file as its bytes: file mark, each record framed by its length
// byte 12, end mark.
inline std::string vmt_bytes(const std::vector<recio::VmtRecord>& records) {
  std::string b(1, '\x4B');
  auto put = [&b](std::int64_t v, int n) {
    for (int i = 0; i < n; ++i) b += static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  for (const recio::VmtRecord& r : records) {
    b += '\x0C';
    put(r.pgrid, 2);
    put(r.pcodes, 2);
    put(r.pvmt, 4);
    put(r.psped, 2);
    put(r.ph, 2);
    b += '\x0C';
  }
  b += '\x82';
  return b;
}

}  // namespace emisinv_test
