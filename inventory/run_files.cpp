#include "inventory/run_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

namespace inventory {

namespace {

FileState from_stat(const struct stat& st) {
  FileState s;
  s.exists = true;
  s.regular = S_ISREG(st.st_mode);
  s.device = st.st_dev;
  s.inode = st.st_ino;
  s.size = st.st_size;
  s.modified = st.st_mtim;
  return s;
}

// The size and SHA-256 of the regular file `path` leads to, read once
// through one descriptor: what is digested is the file whose state is
// kept. Nothing when it is no regular file or cannot be read.
std::optional<FileDigest> take_file(const std::string& path, FileState& state) {
  // Without waiting: a named pipe would wait here for a writer.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  struct stat st {};
  if (fd < 0 || ::fstat(fd, &st) != 0) {
    if (fd >= 0) ::close(fd);
    state = file_state(path);
    return std::nullopt;
  }
  state = from_stat(st);
  std::optional<FileDigest> digest;
  // The descriptor's own name opens that same file again, whatever the
  // name in DIR leads to by now.
  if (state.regular) digest = digest_file("/proc/self/fd/" + std::to_string(fd));
  ::close(fd);
  return digest;
}

}  // namespace

FileState entry_state(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 ? from_stat(st) : FileState{};
}

FileState file_state(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? from_stat(st) : FileState{};
}

bool same_file(const FileState& a, const FileState& b) {
  return a.exists && b.exists && a.device == b.device && a.inode == b.inode;
}

bool unchanged(const FileState& a, const FileState& b) {
  return same_file(a, b) && a.size == b.size && a.modified.tv_sec == b.modified.tv_sec &&
         a.modified.tv_nsec == b.modified.tv_nsec;
}

std::string change_between(const FileState& then, const FileState& now) {
  if (!now.exists) return "removed";
  if (!same_file(then, now)) return "replaced";
  if (!unchanged(then, now)) return "written to";
  return "";
}

std::vector<std::string> take_inputs(const std::string& dir, const std::vector<std::string>& names,
                                     std::vector<TakenInput>& inputs) {
  std::vector<std::string> problems;
  for (const std::string& name : names) {
    TakenInput in{name, {}, {}, {}, {}};
    in.digest = take_file((std::filesystem::path(dir) / name).string(), in.state);
    if (in.state.exists && !in.state.regular)
      problems.push_back("input " + name + " is not a regular file");
    else if (!in.digest)
      problems.push_back("input " + name + " cannot be read");
    inputs.push_back(in);
  }
  return problems;
}

bool check_inputs(const std::string& dir, std::vector<TakenInput>& inputs) {
  bool none = true;
  for (TakenInput& in : inputs) {
    const std::string path = (std::filesystem::path(dir) / in.name).string();
    in.change = change_between(in.state, file_state(path));
    if (in.change.empty()) continue;
    none = false;
    FileState end;
    in.digest_end = take_file(path, end);
  }
  return none;
}

}  // namespace inventory
