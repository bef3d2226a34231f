/*
 * Gives the running test a directory of its own and runs shell commands inside it. File names are
 * taken relative to that directory, so the test and its commands work on the same files. A vmtfile
 * run is caught through .stdout and .stderr there, which the next run overwrites.
 */
#include "scratch.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace vmtfile_test {

namespace fs = std::filesystem;

Scratch::Scratch() {
  const auto* info = testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(info->test_suite_name()) + "." + info->name();
  // A parameterised test has slashes in its name, which would otherwise make nested directories.
  for (char& c : name)
    if (c == '/') c = '_';
  dir_ = fs::path(testing::TempDir()) / ("vmtfile-" + std::to_string(getpid()) + "-" + name);
  fs::remove_all(dir_);
  fs::create_directories(dir_);
}

Scratch::~Scratch() {
  if (!testing::Test::HasFailure()) {
    // With an error code remove_all reports a failure there instead of throwing out of the
    // destructor.
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
}

void Scratch::write(const std::string& name, const std::string& bytes) const {
  std::ofstream(path(name), std::ios::binary) << bytes;
}

std::string Scratch::read(const std::string& name) const {
  std::ifstream in(path(name), std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

bool Scratch::exists(const std::string& name) const { return fs::exists(path(name)); }

int Scratch::shell(const std::string& command) const {
  const std::string line = "cd '" + dir_ + "' && " + command;
  const int raw = std::system(line.c_str());
  return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

Run Scratch::vmtfile(const std::string& args) const {
  Run r;
  r.status = shell(std::string("'") + VMTFILE_BIN + "' " + args +
                   " >.stdout 2>.stderr </dev/null");
  r.out = read(".stdout");
  r.err = read(".stderr");
  return r;
}

}  // namespace vmtfile_test
