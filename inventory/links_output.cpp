/*
 * Carries one output from opening to its final name: open chooses where the bytes go, put gathers
 * them in a buffer that drain empties, finish flushes and closes, and place renames. The calls
 * must come in that order. A write error is remembered in failed_ and told by finish, so callers
 * of put check nothing.
 */
#include "inventory/links_output.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

namespace inventory {

namespace {

std::string reason(int error) { return error != 0 ? std::strerror(error) : "unknown error"; }

// The mode a newly created file gets (mkstemp's is 0600).
mode_t new_file_mode() {
  // The mask can be read only by setting it, so it is put back at once; a mask of 022 gives 0644.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

}  // namespace

OutputFile::~OutputFile() {
  if (file_ != nullptr && file_ != stdout) std::fclose(file_);
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
}

bool OutputFile::open(const std::string& target, std::string& why) {
  target_ = target;
  if (target.empty()) {
    file_ = stdout;
    return true;
  }
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::file_status status = fs::status(target, ec);
  if (fs::is_directory(status)) {
    why = "is a directory";
    return false;
  }
  // A device or a pipe is written as it is: a file renamed over it would
  // take its place.
  if (fs::exists(status) && !fs::is_regular_file(status)) {
    errno = 0;
    file_ = std::fopen(target.c_str(), "wb");
    if (file_ == nullptr) why = reason(errno);
    return file_ != nullptr;
  }
  // A link is followed: the file it names is replaced, the link stays.
  fs::path path(target);
  if (fs::exists(status)) {
    path = fs::canonical(path, ec);
    if (ec) {
      why = ec.message();
      return false;
    }
  }
  place_at_ = path.string();
  // The temporary file goes in the target's own directory because rename cannot cross file
  // systems: out.csv gives ./.out.csv.XXXXXX.
  const fs::path dir = path.has_parent_path() ? path.parent_path() : fs::path(".");
  std::string name = (dir / ("." + path.filename().string() + ".XXXXXX")).string();
  std::vector<char> buf(name.begin(), name.end());
  buf.push_back('\0');
  errno = 0;
  const int fd = ::mkstemp(buf.data());
  if (fd < 0) {
    why = reason(errno);
    return false;
  }
  // Recorded at once, so that the destructor removes the file if fdopen fails below.
  temporary_ = buf.data();
  ::fchmod(fd, new_file_mode());
  file_ = ::fdopen(fd, "wb");
  if (file_ == nullptr) {
    why = reason(errno);
    ::close(fd);
    return false;
  }
  return true;
}

void OutputFile::put(std::string_view text) {
  while (!text.empty()) {
    // With an empty buffer, 100000 bytes go in as 65536, then a drain, then 34464 that stay
    // buffered.
    if (used_ == sizeof buffer_) drain();
    const std::size_t n = std::min(text.size(), sizeof buffer_ - used_);
    std::memcpy(buffer_ + used_, text.data(), n);
    used_ += n;
    text.remove_prefix(n);
  }
}

void OutputFile::drain() {
  if (used_ > 0 && !failed_) {
    errno = 0;
    if (std::fwrite(buffer_, 1, used_, file_) != used_) {
      failed_ = true;
      error_ = reason(errno);
    }
  }
  // Reset even after a failure: with a full buffer the loop in put would otherwise copy nothing
  // and never end.
  used_ = 0;
}

bool OutputFile::finish(std::string& why) {
  drain();
  errno = 0;
  if (!failed_ && std::fflush(file_) != 0) {
    failed_ = true;
    error_ = reason(errno);
  }
  if (file_ != stdout) {
    errno = 0;
    // Closing can still report a failed write, so its result counts unless an earlier error is
    // kept.
    if (std::fclose(file_) != 0 && !failed_) {
      failed_ = true;
      error_ = reason(errno);
    }
    file_ = nullptr;
  }
  if (failed_) why = error_;
  return !failed_;
}

bool OutputFile::place(std::string& why) {
  if (temporary_.empty()) return true;
  errno = 0;
  if (std::rename(temporary_.c_str(), place_at_.c_str()) != 0) {
    why = reason(errno);
    return false;
  }
  // The empty name tells the destructor that there is nothing left to remove.
  temporary_.clear();
  return true;
}

}  // namespace inventory
