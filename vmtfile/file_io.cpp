#include "file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace vmtfile {

namespace {

std::string reason(int error) { return error != 0 ? std::strerror(error) : "unknown error"; }

FileIdentity identity_from(const struct stat& st) { return {st.st_dev, st.st_ino, true}; }

// The file a path leads to: a symbolic link is replaced by what it names,
// so that the link itself stays.
std::string followed(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
  char resolved[PATH_MAX];
  if (::realpath(path.c_str(), resolved) == nullptr) return path;  // dangling: the link goes
  return resolved;
}

// The mode a newly created file would get: 0666 less the umask.
mode_t new_file_mode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

}  // namespace

FileIdentity identity_of(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return {};
  return identity_from(st);
}

FileIdentity standard_output_identity() {
  struct stat st {};
  if (::fstat(1, &st) != 0) return {};
  return identity_from(st);
}

InputFile::~InputFile() {
  if (fd_ >= 0) ::close(fd_);
}

bool InputFile::open(const std::string& path, std::string& why) {
  fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd_ < 0) {
    why = reason(errno);
    return false;
  }
  struct stat st {};
  if (::fstat(fd_, &st) == 0) identity_ = identity_from(st);
  return true;
}

long InputFile::read(std::span<unsigned char> to) {
  for (;;) {
    const ssize_t got = ::read(fd_, to.data(), to.size());
    if (got >= 0) return static_cast<long>(got);
    if (errno == EINTR) continue;
    error_ = reason(errno);
    return -1;
  }
}

Output::~Output() { discard(); }

bool Output::open(const std::string& path, std::string& why) {
  path_ = path;
  if (path.empty()) {
    fd_ = 1;
    return true;
  }
  target_ = followed(path);
  struct stat st {};
  const bool exists = ::stat(target_.c_str(), &st) == 0;
  if (exists && !S_ISREG(st.st_mode)) {
    // A device or a pipe cannot be replaced, only written.
    fd_ = ::open(target_.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd_ < 0) {
      why = reason(errno);
      return false;
    }
    return true;
  }
  std::string pattern = target_ + ".tmp-XXXXXX";
  fd_ = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (fd_ < 0) {
    why = reason(errno);
    return false;
  }
  temporary_ = pattern;
  // The finished file gets the mode the old one had, or a new file's.
  ::fchmod(fd_, exists ? (st.st_mode & 07777) : new_file_mode());
  return true;
}

void Output::put(std::string_view text) {
  while (!text.empty()) {
    if (used_ == sizeof buffer_) drain();
    const std::size_t n = std::min(text.size(), sizeof buffer_ - used_);
    std::memcpy(buffer_ + used_, text.data(), n);
    used_ += n;
    text.remove_prefix(n);
  }
}

void Output::fail(int error) {
  if (failed_) return;
  failed_ = true;
  error_ = reason(error);
}

void Output::drain() {
  std::size_t done = 0;
  while (done < used_ && !failed_) {
    const ssize_t n = ::write(fd_, buffer_ + done, used_ - done);
    if (n > 0)
      done += static_cast<std::size_t>(n);
    else if (n < 0 && errno == EINTR)
      continue;
    else
      fail(n < 0 ? errno : ENOSPC);
  }
  used_ = 0;
}

bool Output::finish(std::string& why) {
  drain();
  if (!temporary_.empty()) {
    if (::close(fd_) != 0) fail(errno);
    fd_ = -1;
    if (!failed_ && ::rename(temporary_.c_str(), target_.c_str()) != 0) fail(errno);
    if (failed_) ::unlink(temporary_.c_str());
    temporary_.clear();
  } else if (fd_ > 1) {
    if (::close(fd_) != 0) fail(errno);
    fd_ = -1;
  }
  if (failed_) why = error_;
  return !failed_;
}

void Output::discard() {
  used_ = 0;
  if (fd_ > 1) ::close(fd_);
  fd_ = -1;
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
  temporary_.clear();
}

}  // namespace vmtfile
