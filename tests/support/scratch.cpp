#include "scratch.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "child.h"

namespace test_support {

namespace fs = std::filesystem;

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

Scratch::Scratch() {
  static int serial = 0;
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "test";
  std::replace(name.begin(), name.end(), '/', '_');
  dir_ = ::testing::TempDir() + "inventory-" + std::to_string(::getpid()) + "-" +
         std::to_string(++serial) + "-" + name;
  fs::remove_all(dir_);
  fs::create_directories(dir_);
}

Scratch::~Scratch() {
  if (::testing::Test::HasFailure()) return;
  std::error_code ignored;
  fs::remove_all(dir_, ignored);
}

void Scratch::write(std::string_view name, std::string_view bytes) const {
  std::ofstream(path(name), std::ios::binary)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string Scratch::read(std::string_view name) const { return slurp(path(name)); }

bool Scratch::exists(std::string_view name) const { return fs::exists(path(name)); }

std::vector<std::string> Scratch::files() const {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

void Scratch::copy_from(const std::string& directory) const {
  for (const auto& entry : fs::directory_iterator(directory)) {
    if (entry.is_regular_file()) {
      fs::copy_file(entry.path(), path(entry.path().filename().string()),
                    fs::copy_options::overwrite_existing);
    }
  }
}

RunResult Scratch::run(const std::string& program, const std::vector<std::string>& args,
                       const std::string& input) const {
  const ChildResult r = run_child(program, args, input, dir_);
  return RunResult{r.out, r.err, r.status};
}

int Scratch::shell(const std::string& command) const {
  const std::string line = "cd '" + dir_ + "' && " + command;
  const int raw = std::system(line.c_str());
  return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

}  // namespace test_support
