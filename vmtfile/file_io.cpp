/*
 * Reads a file through a descriptor that the object owns from open() to its destruction, turning
 * errno into text as soon as a call fails.
 */
#include "file_io.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace vmtfile {

namespace {

std::string reason(int error) { return error != 0 ? std::strerror(error) : "unknown error"; }

}  // namespace

InputFile::~InputFile() {
  if (fd_ >= 0) ::close(fd_);
}

bool InputFile::open(const std::string& path, std::string& why) {
  fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd_ < 0) {
    why = reason(errno);
    return false;
  }
  identity_ = outputs::identity_of_descriptor(fd_);
  return true;
}

long InputFile::read(std::span<unsigned char> to) {
  for (;;) {
    const ssize_t got = ::read(fd_, to.data(), to.size());
    if (got >= 0) return static_cast<long>(got);
    // A signal that arrives before any byte is read is no failure, so the read is tried again.
    if (errno == EINTR) continue;
    error_ = reason(errno);
    return -1;
  }
}

}  // namespace vmtfile
