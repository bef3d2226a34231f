/*
 * Gives each object a directory of its own, lets a test fill it, runs a program binary inside it
 * and reads back what the run left. The constructor makes the directory and the destructor deletes
 * the whole tree, while output, status and snapshots are returned by value and so outlive both. A
 * run passes its standard streams through three dot files in that directory and unlinks them
 * before returning, so a later snapshot doesn't list them.
 */
#include "scratch.h"

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace badinput {
namespace {

// Serves as both the group id and the user id when a child gives up root.
constexpr uid_t kNobody = 65534;

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Uses lstat so that a symbolic link is itself unlinked and its target left alone. A directory
// gets mode 0700 first, since a test may have made it unlistable, and is emptied before rmdir,
// which refuses a directory with entries. A missing path is a no-op.
void remove_tree(const std::string& path) {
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

Scratch::Scratch() {
  static std::atomic<int> counter{0};
  std::string base = ::testing::TempDir();
  if (base.empty() || base.back() != '/') base += '/';
  // The process id keeps parallel test processes apart, the counter the objects within one
  // process.
  std::string pattern =
      base + "badinput-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + "-XXXXXX";
  // mkdtemp overwrites the X's in place, so the final name can be copied only after this call.
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  dir_ = pattern;
  ::chmod(dir_.c_str(), 0777);  // an unprivileged run must be able to create its files
}

Scratch::~Scratch() { remove_tree(dir_); }

void Scratch::write(const std::string& name, const std::string& content) const {
  std::ofstream out(path(name), std::ios::binary | std::ios::trunc);
  out << content;
  ::chmod(path(name).c_str(), 0666);
}

void Scratch::make_dir(const std::string& name) const { ::mkdir(path(name).c_str(), 0777); }

void Scratch::remove(const std::string& name) const { remove_tree(path(name)); }

void Scratch::set_mode(const std::string& name, unsigned mode) const {
  ::chmod(path(name).c_str(), static_cast<mode_t>(mode));
}

std::string Scratch::read(const std::string& name) const { return slurp(path(name)); }

// A dangling symbolic link counts as existing, because lstat doesn't follow it.
bool Scratch::exists(const std::string& name) const {
  struct stat st {};
  return ::lstat(path(name).c_str(), &st) == 0;
}

Snapshot Scratch::snapshot() const {
  Snapshot files;
  DIR* d = ::opendir(dir_.c_str());
  if (d == nullptr) return files;
  while (dirent* e = ::readdir(d)) {
    const std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    struct stat st {};
    ::lstat(path(name).c_str(), &st);
    if (S_ISDIR(st.st_mode)) {
      files[name] = "<dir>";
    } else {
      // Masks off the file type and keeps the permission bits: a file left at 0200 is read at 0644
      // and then set back to 0200.
      const mode_t mode = st.st_mode & 07777;
      ::chmod(path(name).c_str(), 0644);  // readable for the snapshot, then as it was
      files[name] = slurp(path(name));
      ::chmod(path(name).c_str(), mode);
    }
  }
  ::closedir(d);
  return files;
}

RunResult Scratch::run(const std::string& binary, const std::string& input,
                       const Limits& limits) const {
  const std::string in = path(".stdin"), out = path(".stdout"), err = path(".stderr");
  {
    // The inner block closes the stream, flushing the input to disk before the child opens it.
    std::ofstream f(in, std::ios::binary);
    f << input;
  }
  const pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  // The child leaves only through exec or _exit, so it never returns into the test framework's
  // copy. Status 126 means the setup failed, 127 that exec did.
  if (pid == 0) {
    if (::chdir(dir_.c_str()) != 0) ::_exit(126);
    // Opened before root is given up; the descriptors remain usable afterwards.
    const int fd_in = ::open(in.c_str(), O_RDONLY);
    const int fd_out = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int fd_err = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd_in < 0 || fd_out < 0 || fd_err < 0) ::_exit(126);
    ::dup2(fd_in, 0);
    ::dup2(fd_out, 1);
    ::dup2(fd_err, 2);
    if (limits.file_size >= 0) {
      std::signal(SIGXFSZ, SIG_IGN);  // stays ignored across exec: a write past the limit fails
      // The limit covers redirected output and error too, as both are regular files.
      const rlimit r{static_cast<rlim_t>(limits.file_size), static_cast<rlim_t>(limits.file_size)};
      if (::setrlimit(RLIMIT_FSIZE, &r) != 0) ::_exit(126);
    }
    if (limits.unprivileged && ::geteuid() == 0) {
      // setuid comes last because the two group calls need the privilege it drops.
      if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)
        ::_exit(126);
    }
    ::execl(binary.c_str(), binary.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  int wstatus = 0;
  ::waitpid(pid, &wstatus, 0);
  RunResult r;
  r.out = slurp(out);
  r.err = slurp(err);
  r.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
  ::unlink(in.c_str());
  ::unlink(out.c_str());
  ::unlink(err.c_str());
  return r;
}

std::string lines(const std::vector<std::string>& records) {
  std::string text;
  for (const std::string& r : records) text += r + "\n";
  return text;
}

bool can_run_unprivileged() {
  if (::geteuid() != 0) return true;
  // As root the run switches to nobody; that needs a scratch directory
  // nobody can reach.
  const pid_t pid = ::fork();
  // Dropping root can't be undone, so a child tries it and reports through its exit status.
  if (pid == 0) {
    if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)
      ::_exit(1);
    ::_exit(::access(::testing::TempDir().c_str(), W_OK | X_OK) == 0 ? 0 : 1);
  }
  int wstatus = 0;
  ::waitpid(pid, &wstatus, 0);
  return WIFEXITED(wstatus) && WEXITSTATUS(wstatus) == 0;
}

}  // namespace badinput
