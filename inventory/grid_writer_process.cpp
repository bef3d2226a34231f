#include "inventory/grid_writer_process.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

#include "outputs/process.h"

namespace inventory {
namespace {

void tell(int fd, const std::string& text) {
  for (std::size_t done = 0; done < text.size();) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

std::string heard(int fd) {
  std::string text;
  char chunk[512];
  for (;;) {
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return text;
    text.append(chunk, static_cast<std::size_t>(n));
  }
}

// What is known of a child that failed without saying why.
std::string ending(int status) {
  if (WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) return std::strerror(EFBIG);
  if (WIFSIGNALED(status)) return "the writer ended by signal " + std::to_string(WTERMSIG(status));
  return "not enough memory for the writer";
}

}  // namespace

bool write_in_child(const std::function<bool(std::string& why)>& write, std::string& why) {
  int channel[2];
  if (::pipe2(channel, O_CLOEXEC) != 0) {
    why = std::string("cannot start the writer: ") + std::strerror(errno);
    return false;
  }
  std::fflush(nullptr);  // nothing buffered here is written by the child too
  pid_t child = 0;
  {
    // A signal that lands from here on ends the child before the
    // temporaries go (outputs/process.h), so it cannot write one again.
    const outputs::CleanupSignalsHeld held;
    child = ::fork();
    if (child > 0) outputs::register_worker(child);
  }
  if (child < 0) {
    why = std::string("cannot start the writer: ") + std::strerror(errno);
    ::close(channel[0]);
    ::close(channel[1]);
    return false;
  }
  if (child == 0) {
    ::close(channel[0]);
    const rlimit no_core{0, 0};
    ::setrlimit(RLIMIT_CORE, &no_core);
    bool written = false;
    try {
      std::string reason;
      written = write(reason);
      if (!written) tell(channel[1], reason);
    } catch (...) {
      // Out of memory (recio's end, thrown): said by the parent. The child
      // must never return into the command.
    }
    ::_exit(written ? 0 : 1);
  }
  ::close(channel[1]);
  const std::string reason = heard(channel[0]);
  ::close(channel[0]);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  {
    const outputs::CleanupSignalsHeld held;
    outputs::register_worker(0);
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return true;
  why = !reason.empty() ? reason : ending(status);
  return false;
}

}  // namespace inventory
