#include "inventory/run_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace inventory {

std::string lock_run_directory(const std::string& dir) {
  // Close-on-exec: a child must not keep the lock after inventory ends.
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return "";
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    const int error = errno;
    ::close(fd);
    if (error == EWOULDBLOCK)
      return "another inventory run holds DIR " + dir +
             " (a run locks its directory until it ends)";
    return "cannot lock DIR " + dir + ": " + std::strerror(error);
  }
  return "";  // the descriptor stays open: the lock lasts as long as the process
}

}  // namespace inventory
