#include "raw_io.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace recio {
namespace {

// Waits until `fd` is ready for `events`; false on failure (errno set).
bool wait_for(int fd, short events) {
  pollfd p{fd, events, 0};
  while (::poll(&p, 1, -1) < 0) {
    if (errno != EINTR) return false;
  }
  return true;
}

}  // namespace

bool write_all(int fd, const void* bytes, std::size_t n) {
  const char* at = static_cast<const char*>(bytes);
  while (n > 0) {
    const ssize_t done = ::write(fd, at, n);
    if (done < 0) {
      if (errno == EINTR) continue;
      if ((errno == EAGAIN || errno == EWOULDBLOCK) && wait_for(fd, POLLOUT)) continue;
      return false;
    }
    at += done;
    n -= static_cast<std::size_t>(done);
  }
  return true;
}

long read_some(int fd, void* bytes, std::size_t n, bool pipe) {
  while (true) {
    // A named pipe without a writer reads as its end at once: wait first.
    if (pipe && !wait_for(fd, POLLIN)) return -1;
    const ssize_t got = ::read(fd, bytes, n);
    if (got >= 0) return static_cast<long>(got);
    if (errno == EINTR) continue;
    if ((errno == EAGAIN || errno == EWOULDBLOCK) && (pipe || wait_for(fd, POLLIN))) continue;
    return -1;
  }
}

void fill_standard_descriptors() {
  static const bool done = [] {
    for (int fd = 0; fd <= 2; ++fd) {
      if (::fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
      // The lowest free descriptor is this one: those below it are open.
      const int null = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
      if (null != fd) {
        // Without /dev/null a file opened later could become the report's
        // destination: refuse to run rather than write into an input.
        std::_Exit(1);
      }
    }
    return true;
  }();
  (void)done;
}

}  // namespace recio
