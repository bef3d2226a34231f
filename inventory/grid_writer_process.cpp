#include "inventory/grid_writer_process.h"

#include <fcntl.h>
#include <malloc.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>

#include "inventory/grid_crs.h"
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
  char chunk[4096];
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

// A writer's process: its reason channel, and the channel that hands it its
// work (when it was started ahead of it).
struct Child {
  pid_t pid = -1;
  int reason = -1;  // read end
  int work = -1;    // write end
};

using Body = std::function<bool(int work, std::string& reason)>;

// Forks a writer that runs `body` (with the read end of its work channel)
// and ends with _exit.
bool start_child(const Body& body, Child& child, std::string& why) {
  int reason[2], work[2];
  if (::pipe2(reason, O_CLOEXEC) != 0 || ::pipe2(work, O_CLOEXEC) != 0) {
    why = std::string("cannot start the writer: ") + std::strerror(errno);
    return false;
  }
  std::fflush(nullptr);  // nothing buffered here is written by the child too
  pid_t pid = 0;
  {
    // A signal that lands from here on ends the child before the
    // temporaries go (outputs/process.h), so it cannot write one again.
    const outputs::CleanupSignalsHeld held;
    pid = ::fork();
    if (pid > 0) outputs::register_worker(pid);
  }
  if (pid < 0) {
    why = std::string("cannot start the writer: ") + std::strerror(errno);
    for (int fd : {reason[0], reason[1], work[0], work[1]}) ::close(fd);
    return false;
  }
  if (pid == 0) {
    ::close(reason[0]);
    ::close(work[1]);
    const rlimit no_core{0, 0};
    ::setrlimit(RLIMIT_CORE, &no_core);
    bool written = false;
    try {
      std::string text;
      written = body(work[0], text);
      if (!written) tell(reason[1], text);
    } catch (...) {
      // Out of memory (recio's end, thrown): said by the parent. The child
      // must never return into the command.
    }
    ::_exit(written ? 0 : 1);
  }
  ::close(reason[1]);
  ::close(work[0]);
  child = {pid, reason[0], work[1]};
  return true;
}

// Hands the child `work` (nothing: the child ends unasked), then waits for
// its end; true when it wrote.
bool end_child(Child& child, const std::string& work, std::string& why) {
  tell(child.work, work);
  ::close(child.work);
  const std::string reason = heard(child.reason);
  ::close(child.reason);
  int status = 0;
  while (::waitpid(child.pid, &status, 0) < 0 && errno == EINTR) {
  }
  {
    const outputs::CleanupSignalsHeld held;
    outputs::register_worker(0);
  }
  child = Child{};
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return true;
  why = !reason.empty() ? reason : ending(status);
  return false;
}

// The grid file handed to a writer started ahead: every field but the
// sums, which it shares.
void put_text(std::string& out, const std::string& text) {
  const std::uint64_t size = text.size();
  out.append(reinterpret_cast<const char*>(&size), sizeof size);
  out += text;
}
template <typename T>
void put_value(std::string& out, const T& value) {
  out.append(reinterpret_cast<const char*>(&value), sizeof value);
}

std::string encode(const std::string& path, const GridFile& f) {
  std::string out;
  put_text(out, path);
  put_value(out, f.by_class);
  put_text(out, f.date);
  put_value(out, f.attributes.size());
  for (const auto& [name, value] : f.attributes) {
    put_text(out, name);
    put_text(out, value);
  }
  put_value(out, f.crs != nullptr);
  if (f.crs == nullptr) return out;
  for (const std::string* text :
       {&f.crs->name, &f.crs->crs_wkt, &f.crs->spatial_ref, &f.crs->grid_mapping_name})
    put_text(out, *text);
  put_value(out, f.crs->parameters.size());
  for (const auto& [name, value] : f.crs->parameters) {
    put_text(out, name);
    put_value(out, value);
  }
  put_value(out, f.crs->lat);
  put_value(out, f.crs->lon);
  return out;
}

// Reads back what encode() wrote; false when it is cut.
class Decoder {
 public:
  explicit Decoder(const std::string& in) : in_(in) {}
  bool text(std::string& out) {
    std::uint64_t size = 0;
    if (!value(size) || size > in_.size() - at_) return false;
    out.assign(in_, at_, size);
    at_ += size;
    return true;
  }
  template <typename T>
  bool value(T& out) {
    if (sizeof out > in_.size() - at_) return false;
    std::memcpy(&out, in_.data() + at_, sizeof out);
    at_ += sizeof out;
    return true;
  }

 private:
  const std::string& in_;
  std::size_t at_ = 0;
};

bool decode(const std::string& in, std::string& path, GridFile& f, GridCrs& crs) {
  Decoder d(in);
  std::size_t count = 0;
  if (!d.text(path) || !d.value(f.by_class) || !d.text(f.date) || !d.value(count)) return false;
  for (std::size_t i = 0; i < count; ++i) {
    std::string name, value;
    if (!d.text(name) || !d.text(value)) return false;
    f.attributes.emplace_back(std::move(name), std::move(value));
  }
  bool has_crs = false;
  if (!d.value(has_crs)) return false;
  if (!has_crs) return true;
  for (std::string* text : {&crs.name, &crs.crs_wkt, &crs.spatial_ref, &crs.grid_mapping_name})
    if (!d.text(*text)) return false;
  if (!d.value(count)) return false;
  for (std::size_t i = 0; i < count; ++i) {
    std::string name;
    double value = 0;
    if (!d.text(name) || !d.value(value)) return false;
    crs.parameters.emplace_back(std::move(name), value);
  }
  if (!d.value(crs.lat) || !d.value(crs.lon)) return false;
  f.crs = &crs;
  return true;
}

// deflate takes some 256 KB from zlib for every chunk written: kept in the
// heap they are reused, where a fresh mapping each time costs its page
// faults (about an eighth of the command's time at the table's limits).
// The writer's process alone is tuned so.
void tune_heap() {
  ::mallopt(M_MMAP_THRESHOLD, 1 << 20);
  ::mallopt(M_TRIM_THRESHOLD, 64 << 20);
}

bool write_with_module(const std::string& path, const GridFile& file, std::string& reason) {
  const NetcdfFunctions* netcdf = netcdf_functions(reason);
  if (netcdf == nullptr) {
    reason = "netCDF cannot be loaded: " + reason;
    return false;
  }
  return netcdf->write_grid_file(path, file, reason);
}

// The writer started ahead, with the sums it shares; ended (unasked) at
// the program's exit if the command never came to its file.
struct AheadWriter {
  Child child;
  GridSums* sums = nullptr;
  ~AheadWriter() {
    if (child.pid <= 0) return;
    std::string why;
    end_child(child, "", why);
  }
};
AheadWriter ahead;

}  // namespace

bool write_in_child(const std::function<bool(std::string& why)>& write, std::string& why) {
  Child child;
  return start_child([&write](int, std::string& reason) { return write(reason); }, child, why) &&
         end_child(child, "", why);
}

GridSums* start_grid_writer() {
  if (ahead.child.pid > 0) return nullptr;
  void* shared =
      ::mmap(nullptr, sizeof(GridSums), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  if (shared == MAP_FAILED) return nullptr;
  auto* sums = static_cast<GridSums*>(shared);
  std::string why;
  const bool started = start_child(
      [sums](int work, std::string& reason) {
        tune_heap();
        // netCDF and what it brings load while the command reads the VMT
        // file; the file to write comes when the sums are done.
        std::string not_loaded;
        const NetcdfFunctions* netcdf = netcdf_functions(not_loaded);
        const std::string asked = heard(work);
        if (asked.empty()) return true;  // the command ended without a file
        std::string path;
        GridFile file;
        auto crs = std::make_unique<GridCrs>();
        if (!decode(asked, path, file, *crs)) {
          reason = "the writer was handed a cut description of the file";
          return false;
        }
        file.sums = sums;
        if (netcdf == nullptr) {
          reason = "netCDF cannot be loaded: " + not_loaded;
          return false;
        }
        return netcdf->write_grid_file(path, file, reason);
      },
      ahead.child, why);
  if (!started) {
    ::munmap(shared, sizeof(GridSums));
    return nullptr;
  }
  ahead.sums = sums;
  return sums;
}

bool write_grid_netcdf(const std::string& path, const GridFile& file, std::string& why) {
  // HDF5 cannot take back a file that the system refused to write: closing
  // it then (nc_abort), or the library's own handler at the exit, crashes
  // inside the library. So netCDF writes in a process of its own that ends
  // without either; this process never holds any of the library's state,
  // nor even loads the library: the writer loads the netCDF module.
  if (ahead.child.pid > 0 && file.sums == ahead.sums)
    return end_child(ahead.child, encode(path, file), why);
  return write_in_child(
      [&path, &file](std::string& reason) {
        tune_heap();
        return write_with_module(path, file, reason);
      },
      why);
}

}  // namespace inventory
