#include "outputs/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace outputs {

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

FileIdentity identity_of_descriptor(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return {};
  return identity_from(st);
}

bool PendingOutput::open(const std::string& target, std::string& why, Entry entry) {
  target_ = target;
  if (target.empty() && entry == Entry::follow) {
    std::fflush(stdout);  // what was printed before comes first
    fd_ = 1;
    return true;
  }
  place_at_ = entry == Entry::follow ? followed(target) : target;
  struct stat st {};
  const bool exists = (entry == Entry::follow ? ::stat(place_at_.c_str(), &st)
                                              : ::lstat(place_at_.c_str(), &st)) == 0;
  if (exists && S_ISDIR(st.st_mode)) {
    why = reason(EISDIR);
    return false;
  }
  if (exists && !S_ISREG(st.st_mode) && entry == Entry::follow) {
    // A device or a pipe cannot be replaced, only written.
    if (by_name_) return true;
    fd_ = ::open(place_at_.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd_ < 0) {
      why = reason(errno);
      return false;
    }
    return true;
  }
  std::string pattern = place_at_ + ".tmp-XXXXXX";
  fd_ = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (fd_ < 0) {
    why = reason(errno);
    return false;
  }
  temporary_ = pattern;
  // The finished file gets the mode the old one had, or a new file's.
  mode_ = exists && S_ISREG(st.st_mode) ? (st.st_mode & 07777) : new_file_mode();
  ::fchmod(fd_, mode_);
  if (by_name_) {
    ::close(fd_);
    fd_ = -1;
  }
  return true;
}

bool PendingOutput::open_by_name(const std::string& target, std::string& why) {
  if (target.empty()) {
    why = "no file named";
    return false;
  }
  by_name_ = true;
  return open(target, why, Entry::follow);
}

bool PendingOutput::close(std::string& why, bool durable) {
  int error = 0;
  if (durable && fd_ > 1 && ::fsync(fd_) != 0) error = errno;
  if (fd_ > 1 && ::close(fd_) != 0 && error == 0) error = errno;
  fd_ = -1;
  if (error != 0) why = reason(error);
  return error == 0;
}

bool PendingOutput::place(std::string& why) {
  if (temporary_.empty()) return true;
  if (by_name_) ::chmod(temporary_.c_str(), mode_);
  if (::rename(temporary_.c_str(), place_at_.c_str()) != 0) {
    why = reason(errno);
    return false;
  }
  temporary_.clear();
  return true;
}

void PendingOutput::discard() {
  if (fd_ > 1) ::close(fd_);
  fd_ = -1;
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
  temporary_.clear();
}

void OutputFile::put(std::string_view text) {
  while (!text.empty()) {
    if (used_ == sizeof buffer_) drain();
    const std::size_t n = std::min(text.size(), sizeof buffer_ - used_);
    std::memcpy(buffer_ + used_, text.data(), n);
    used_ += n;
    text.remove_prefix(n);
  }
}

void OutputFile::drain() {
  std::size_t done = 0;
  while (done < used_ && !failed_) {
    const ssize_t n = ::write(pending_.fd(), buffer_ + done, used_ - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      failed_ = true;
      error_ = reason(n < 0 ? errno : ENOSPC);
    }
  }
  used_ = 0;
}

bool OutputFile::finish(std::string& why, bool durable) {
  drain();
  std::string closing;
  if (!pending_.close(closing, durable) && !failed_) {
    failed_ = true;
    error_ = closing;
  }
  if (failed_) why = error_;
  return !failed_;
}

}  // namespace outputs
