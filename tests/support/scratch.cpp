/*
 * Keeps one directory per Scratch object, made under the test temporary directory and named after
 * the running test. The file helpers turn a name into a path in it through path(), and run() hands
 * the directory to run_child as the working directory. A test writes its input, runs the program,
 * then reads files back or takes a snapshot. The destructor removes the tree through remove_tree,
 * which remove() uses too.
 */
#include "scratch.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace test_support {
namespace {

// Removes a file or a whole tree, directories a test made unreadable included.
void remove_tree(const std::string& path) {
  // lstat does not follow links, so a link to a directory is unlinked itself and the tree it names
  // is left alone.
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return;
  if (S_ISDIR(st.st_mode)) {
    ::chmod(path.c_str(), 0700);
    if (DIR* d = ::opendir(path.c_str())) {
      while (dirent* e = ::readdir(d)) {
        const std::string name = e->d_name;
        if (name != "." && name != "..") remove_tree(path + "/" + name);
      }
      ::closedir(d);
    }
    ::rmdir(path.c_str());
  } else {
    ::unlink(path.c_str());
  }
}

}  // namespace

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

Scratch::Scratch() {
  // Outside a running test there is no test info, and the plain name "test" is used.
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "test";
  // Names of parameterized tests hold slashes, which would read as directories: "A/B.c/0" becomes
  // "A_B.c_0".
  std::replace(name.begin(), name.end(), '/', '_');
  std::string base = ::testing::TempDir();
  if (base.empty() || base.back() != '/') base += '/';
  std::string pattern = base + "inventory-" + std::to_string(::getpid()) + "-" + name + "-XXXXXX";
  // mkdtemp replaces the six X in place, so `pattern` holds the real name afterwards.
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp " + pattern);
  dir_ = pattern;
  ::chmod(dir_.c_str(), 0777);  // an unprivileged run must be able to create its files
}

Scratch::~Scratch() {
  // A failed test keeps its files, so they can be looked at.
  if (::testing::Test::HasFailure()) return;
  remove_tree(dir_);
}

void Scratch::write(std::string_view name, std::string_view bytes) const {
  // The temporary stream is flushed and closed at the end of this statement. The chmod after it
  // gives mode 0666 whatever the umask.
  std::ofstream(path(name), std::ios::binary | std::ios::trunc)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  ::chmod(path(name).c_str(), 0666);
}

void Scratch::make_dir(std::string_view name) const { ::mkdir(path(name).c_str(), 0777); }

void Scratch::remove(std::string_view name) const { remove_tree(path(name)); }

void Scratch::set_mode(std::string_view name, unsigned mode) const {
  ::chmod(path(name).c_str(), static_cast<mode_t>(mode));
}

std::string Scratch::read(std::string_view name) const { return slurp(path(name)); }

bool Scratch::exists(std::string_view name) const {
  struct stat st {};
  // lstat looks at the link itself, so a link whose target is missing still exists.
  return ::lstat(path(name).c_str(), &st) == 0;
}

std::vector<std::string> Scratch::files() const {
  std::vector<std::string> names;
  if (DIR* d = ::opendir(dir_.c_str())) {
    while (dirent* e = ::readdir(d)) {
      const std::string name = e->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    ::closedir(d);
  }
  // readdir gives no fixed order; sorting lets tests compare the list directly.
  std::sort(names.begin(), names.end());
  return names;
}

// Covers the top level and does not descend: a directory is one entry, whatever it holds.
Snapshot Scratch::snapshot() const {
  Snapshot files;
  for (const std::string& name : this->files()) {
    struct stat st {};
    ::lstat(path(name).c_str(), &st);
    if (S_ISDIR(st.st_mode)) {
      files[name] = "<dir>";
    } else if (S_ISLNK(st.st_mode)) {
      // The link itself: chmod would follow it and change the mode of what it names.
      char target[4096];
      // readlink adds no terminating zero, so the length comes from its result; a failure gives an
      // empty target.
      const ssize_t n = ::readlink(path(name).c_str(), target, sizeof target);
      files[name] =
          "<link to " + std::string(target, n > 0 ? static_cast<std::size_t>(n) : 0) + ">";
    } else {
      // The mask keeps the permission bits with set-id and sticky bits, so the second chmod
      // restores the mode in full.
      const mode_t mode = st.st_mode & 07777;
      ::chmod(path(name).c_str(), 0644);  // readable for the snapshot, then as it was
      files[name] = slurp(path(name));
      ::chmod(path(name).c_str(), mode);
    }
  }
  return files;
}

void Scratch::copy_from(const std::string& directory) const {
  namespace fs = std::filesystem;
  for (const auto& entry : fs::directory_iterator(directory)) {
    if (entry.is_regular_file()) {
      fs::copy_file(entry.path(), path(entry.path().filename().string()),
                    fs::copy_options::overwrite_existing);
    }
  }
}

RunResult Scratch::run(const std::string& program, const std::vector<std::string>& args,
                       const std::string& input, const Limits& limits) const {
  // Runs without a terminal. The signal number is not passed on; a killed program shows as status
  // -1.
  const ChildResult r = run_child(program, args, input, dir_, false, limits);
  return RunResult{r.out, r.err, r.status};
}

}  // namespace test_support
