#include "inventory/grid_writer_process.h"

#include <fcntl.h>
#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

#include "inventory/grid_netcdf.h"
#include "inventory/library_modules.h"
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

bool write_grid_netcdf(const std::string& path, const GridFile& file, std::string& why) {
  // HDF5 cannot take back a file that the system refused to write: closing
  // it then (nc_abort), or the library's own handler at the exit, crashes
  // inside the library. So netCDF writes in a process of its own that ends
  // without either; this process never holds any of the library's state,
  // nor even loads the library: the writer loads the netCDF module.
  return write_in_child(
      [&path, &file](std::string& reason) {
        // deflate takes some 256 KB from zlib for every chunk written: kept
        // in the heap they are reused, where a fresh mapping each time costs
        // its page faults (about an eighth of the command's time at the
        // table's limits). The writer's process alone is tuned so.
        ::mallopt(M_MMAP_THRESHOLD, 1 << 20);
        ::mallopt(M_TRIM_THRESHOLD, 64 << 20);
        const NetcdfFunctions* netcdf = netcdf_functions(reason);
        if (netcdf == nullptr) {
          reason = "netCDF cannot be loaded: " + reason;
          return false;
        }
        return netcdf->write_grid_file(path, file, reason);
      },
      why);
}

}  // namespace inventory
