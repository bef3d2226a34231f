#include "raw_io.h"

#include <unistd.h>

#include <cerrno>

namespace recio {

bool write_all(int fd, const void* bytes, std::size_t n) {
  const char* at = static_cast<const char*>(bytes);
  while (n > 0) {
    const ssize_t done = ::write(fd, at, n);
    if (done < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    at += done;
    n -= static_cast<std::size_t>(done);
  }
  return true;
}

long read_some(int fd, void* bytes, std::size_t n) {
  while (true) {
    const ssize_t got = ::read(fd, bytes, n);
    if (got >= 0 || errno != EINTR) return static_cast<long>(got);
  }
}

}  // namespace recio
