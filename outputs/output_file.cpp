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
#include <string_view>

#include "outputs/process.h"

namespace outputs {

namespace {

std::string reason(int error) { return error != 0 ? std::strerror(error) : "unknown error"; }

FileIdentity identity_from(const struct stat& st) {
  return {st.st_dev, st.st_ino, true, static_cast<mode_t>(st.st_mode & S_IFMT)};
}

// The file a path leads to: a symbolic link is replaced by what it names,
// so that the link itself stays, also when the file it names does not exist
// yet (then that file is made). False when the links go round.
bool followed(const std::string& path, std::string& file) {
  file = path;
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st {};
    if (::lstat(file.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return true;
    char resolved[PATH_MAX];
    if (::realpath(file.c_str(), resolved) != nullptr) {
      file = resolved;
      return true;
    }
    // A link that reaches a file realpath() cannot name (/proc/self/fd/1 on
    // a pipe) is opened by its own name.
    if (::stat(file.c_str(), &st) == 0) return true;
    char named[PATH_MAX];
    const ssize_t n = ::readlink(file.c_str(), named, sizeof named - 1);
    if (n <= 0) return true;
    named[n] = '\0';
    // A relative link names a file from the link's own directory.
    const std::size_t slash = file.rfind('/');
    file = named[0] == '/' || slash == std::string::npos ? std::string(named)
                                                         : file.substr(0, slash + 1) + named;
  }
  return false;
}

// The temporary's name pattern beside `file`: the file's name, cut short
// where the file system's longest name would be passed, and the suffix.
// Empty when the file's own name is too long already.
std::string temporary_pattern(const std::string& file) {
  constexpr std::string_view kSuffix = ".tmp-XXXXXX";
  const std::size_t slash = file.rfind('/');
  const std::string dir = slash == std::string::npos ? "" : file.substr(0, slash + 1);
  std::string name = file.substr(dir.size());
  long longest = ::pathconf(dir.empty() ? "." : dir.c_str(), _PC_NAME_MAX);
  if (longest <= 0) longest = NAME_MAX;
  if (name.size() > static_cast<std::size_t>(longest)) return {};
  const std::size_t room =
      static_cast<std::size_t>(longest) > kSuffix.size() ? longest - kSuffix.size() : 0;
  if (name.size() > room) {
    std::size_t cut = room;
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;  // UTF-8
    name.resize(cut);
  }
  return dir + name + std::string(kSuffix);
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
  place_at_ = target;
  if (entry == Entry::follow && !followed(target, place_at_)) {
    why = reason(ELOOP);
    return false;
  }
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
  std::string pattern = temporary_pattern(place_at_);
  if (pattern.empty()) {
    why = reason(ENAMETOOLONG);
    return false;
  }
  {
    // A signal removes the temporary from the moment it exists.
    const CleanupSignalsHeld held;
    fd_ = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd_ < 0) {
      why = reason(errno);
      return false;
    }
    temporary_ = pattern;
    ticket_ = register_temporary(temporary_.c_str());
  }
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
  const CleanupSignalsHeld held;
  if (::rename(temporary_.c_str(), place_at_.c_str()) != 0) {
    why = reason(errno);
    return false;
  }
  unregister_temporary(ticket_);
  ticket_ = -1;
  temporary_.clear();
  return true;
}

void PendingOutput::discard() {
  if (fd_ > 1) ::close(fd_);
  fd_ = -1;
  if (temporary_.empty()) return;
  const CleanupSignalsHeld held;
  ::unlink(temporary_.c_str());
  unregister_temporary(ticket_);
  ticket_ = -1;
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

int PendingOutput::write_all(const char* data, std::size_t size) const noexcept {
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = ::write(fd_, data + done, size - done);
    if (n > 0)
      done += static_cast<std::size_t>(n);
    else if (n == 0)
      return ENOSPC;
    else if (errno != EINTR)
      return errno;
  }
  return 0;
}

void OutputFile::drain() {
  if (!failed_) {
    if (const int error = pending_.write_all(buffer_, used_); error != 0) {
      failed_ = true;
      error_ = reason(error);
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
