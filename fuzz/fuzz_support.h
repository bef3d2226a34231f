// What every fuzz target shares: program ends that come back as an
// exception, a scratch directory for the files a run reads and writes, and
// the split of one input into several files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace fuzz {

// Thrown by the end hook: the program ended through recio (a stop or a
// fatal error report). A foreseen end, not a crash.
struct ProgramEnded {
  int status;
};

// Reports a broken rule of a target and aborts: a finding, like a crash.
// The text reaches libFuzzer's log even when the targets' standard error is
// closed.
[[noreturn]] void fail(const char* target, const char* what);

// Installs the end hook, sends the programs' standard output to /dev/null
// and makes the scratch directory. The support library's
// LLVMFuzzerInitialize calls it for every target.
void set_up();

// A path in the scratch directory of this process.
std::string scratch_path(std::string_view name);

// Writes `bytes` as the whole content of the scratch file `name` and
// returns its path.
std::string put_file(std::string_view name, std::string_view bytes);

// The whole content of a file ("" when it cannot be read).
std::string file_content(const std::string& path);

// Removes a scratch file if it exists.
void remove_file(std::string_view name);

// Closes every file recio holds (after a normal return of a run).
void close_everything();

// Runs `body`; a program end comes back as its exit status, a normal
// return as -1. Whatever is still open is closed afterwards.
template <class Body>
int run(Body&& body) {
  int status = -1;
  try {
    body();
  } catch (const ProgramEnded& end) {
    status = end.status;
  }
  close_everything();
  return status;
}

// The input cut at every separator line "%%" (the bytes "\n%%\n"; a "%%\n"
// at the very start makes the first part empty); always `parts` pieces,
// missing ones empty, the last one holding the rest.
std::vector<std::string_view> split(const std::uint8_t* data, std::size_t size, std::size_t parts);

inline std::string_view as_text(const std::uint8_t* data, std::size_t size) {
  return std::string_view(reinterpret_cast<const char*>(data), size);
}

}  // namespace fuzz
