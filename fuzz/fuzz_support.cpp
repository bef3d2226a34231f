/*
 * Gives fuzz targets a scratch directory of their own and turns a program end inside recio into an
 * exception. g_scratch is the shared state: set_up fills it once, the path helpers build on it,
 * and remove_scratch deletes the directory at exit. Inputs go to disk through put_file, which
 * takes a bare name and returns the full path that file_content expects. A failure to make the
 * directory or write an input aborts the process.
 */
#include "fuzz_support.h"

#include <fcntl.h>
#include <sanitizer/common_interface_defs.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "recio/recio.h"

namespace fuzz {
namespace {

// Empty until the directory exists, which is how set_up knows whether it has already run.
std::string g_scratch;

// Leaves by exception, so control does not go back to the code that called the hook; fuzz::run
// catches it.
[[noreturn]] void throw_end(int status) { throw ProgramEnded{status}; }

void remove_scratch() {
  if (g_scratch.empty()) return;
  const std::string command = "rm -rf '" + g_scratch + "'";
  if (std::system(command.c_str()) != 0)
    std::fprintf(stderr, "cannot remove %s\n", g_scratch.c_str());
}

}  // namespace

void set_up() {
  if (!g_scratch.empty()) return;
  recio::set_end_hook(throw_end);
  // The programs' prompts and messages are of no interest here; the error
  // reports go to standard error, which the fuzzing script may close.
  const int null = ::open("/dev/null", O_WRONLY);
  if (null >= 0) {
    ::dup2(null, 1);
    ::close(null);
  }
  const char* base = ::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
  std::string pattern = std::string(base) + "/inventory-fuzz-XXXXXX";
  // mkdtemp replaces the six X's in place, so it needs the string's own writable buffer.
  if (::mkdtemp(pattern.data()) == nullptr) {
    std::perror("mkdtemp");
    std::abort();
  }
  g_scratch = pattern;
  // Handlers run on a normal exit but not after std::abort, so an aborted run leaves its directory
  // behind.
  std::atexit(remove_scratch);
}

// libFuzzer calls this once, before the first input, in every target.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  set_up();
  return 0;
}

void fail(const char* target, const char* what) {
  const std::string text = std::string(target) + ": " + what;
  __sanitizer_report_error_summary(text.c_str());
  std::abort();
}

std::string scratch_path(std::string_view name) {
  // Makes the directory on first use if needed; later calls return at once.
  set_up();
  return g_scratch + "/" + std::string(name);
}

std::string put_file(std::string_view name, std::string_view bytes) {
  const std::string path = scratch_path(name);
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) {
    std::perror(path.c_str());
    std::abort();
  }
  // write may take fewer bytes than asked: if 4 of 10 go out, the next turn offers the remaining
  // 6. A result of 0 counts as a failure, which keeps the loop from spinning.
  while (!bytes.empty()) {
    const ssize_t done = ::write(fd, bytes.data(), bytes.size());
    if (done <= 0) {
      std::perror(path.c_str());
      std::abort();
    }
    bytes.remove_prefix(static_cast<std::size_t>(done));
  }
  ::close(fd);
  return path;
}

std::string file_content(const std::string& path) {
  std::string content;
  const int fd = ::open(path.c_str(), O_RDONLY);
  if (fd < 0) return content;
  char chunk[65536];
  ssize_t got;
  while ((got = ::read(fd, chunk, sizeof chunk)) > 0)
    content.append(chunk, static_cast<std::size_t>(got));
  ::close(fd);
  return content;
}

void remove_file(std::string_view name) { ::unlink(scratch_path(name).c_str()); }

// The end hook can throw during the closing too; catching it here lets fuzz::run still return the
// status of the body.
void close_everything() {
  try {
    recio::close_all_files();
  } catch (const ProgramEnded&) {
    // a write that failed while closing: reported, nothing more to do
  }
}

// The pieces are views into data, so they hold only as long as the input does.
std::vector<std::string_view> split(const std::uint8_t* data, std::size_t size, std::size_t parts) {
  std::string_view rest = as_text(data, size);
  std::vector<std::string_view> out;
  constexpr std::string_view kSeparator = "\n%%\n";
  if (rest.starts_with("%%\n") && parts > 1) {
    out.emplace_back();
    rest.remove_prefix(3);
  }
  // Stops one short of parts, so further separators stay inside the last piece. With parts 2,
  // "a\n%%\nb" is found at 1 and gives "a\n" and "b"; with parts 3 an empty piece follows.
  while (out.size() + 1 < parts) {
    const std::size_t at = rest.find(kSeparator);
    if (at == std::string_view::npos) break;
    out.push_back(rest.substr(0, at + 1));  // the part keeps its last line end
    rest.remove_prefix(at + kSeparator.size());
  }
  out.push_back(rest);
  while (out.size() < parts) out.emplace_back();
  return out;
}

}  // namespace fuzz
