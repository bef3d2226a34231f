/*
 * Compares files by their stat data and hashes them only where their bytes matter. take_inputs
 * opens the inputs and hands the regular ones' descriptors to digest jobs; once those are
 * finished, note_input_digests copies the results back, and check_inputs then compares each path
 * with the state first kept. The TakenInput list carries the data through these three calls, which
 * must come in that order.
 */
#include "inventory/run_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>

#include "inventory/run_digests.h"

namespace inventory {

FileState state_from_stat(const struct stat& st) {
  FileState s;
  s.exists = true;
  s.regular = S_ISREG(st.st_mode);
  s.device = st.st_dev;
  s.inode = st.st_ino;
  s.size = st.st_size;
  s.modified = st.st_mtim;
  return s;
}

namespace {

// Opens `path` without waiting (a named pipe would wait here for a writer)
// and gives its state; -1 when it cannot be opened.
int open_input(const std::string& path, FileState& state) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  struct stat st {};
  if (fd < 0 || ::fstat(fd, &st) != 0) {
    if (fd >= 0) ::close(fd);
    // A socket, for one, cannot be opened but can be looked at, so take_inputs can still tell "is
    // not a regular file" from "cannot be read".
    state = file_state(path);
    return -1;
  }
  state = state_from_stat(st);
  return fd;
}

// The size and SHA-256 of the regular file `path` leads to, read once
// through one descriptor: what is digested is the file whose state is
// kept. Nothing when it is no regular file or cannot be read.
std::optional<FileDigest> take_file(const std::string& path, FileState& state) {
  const int fd = open_input(path, state);
  if (fd < 0) return std::nullopt;
  std::optional<FileDigest> digest;
  RawDigest raw;
  if (state.regular && hash_descriptor(fd, raw)) digest = digest_of(raw);
  ::close(fd);
  return digest;
}

}  // namespace

FileState entry_state(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 ? state_from_stat(st) : FileState{};
}

FileState file_state(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? state_from_stat(st) : FileState{};
}

// Two missing files are not the same file, so unchanged() is false for them too.
bool same_file(const FileState& a, const FileState& b) {
  return a.exists && b.exists && a.device == b.device && a.inode == b.inode;
}

bool unchanged(const FileState& a, const FileState& b) {
  return same_file(a, b) && a.size == b.size && a.modified.tv_sec == b.modified.tv_sec &&
         a.modified.tv_nsec == b.modified.tv_nsec;
}

std::string change_between(const FileState& then, const FileState& now) {
  // The order matters: a missing file also fails same_file, and a replaced one also fails
  // unchanged. A 100-byte file grown to 120 in place keeps its inode and gives "written to";
  // another file renamed over it gives "replaced".
  if (!now.exists) return "removed";
  if (!same_file(then, now)) return "replaced";
  if (!unchanged(then, now)) return "written to";
  return "";
}

std::vector<std::string> take_inputs(const std::string& dir, const std::vector<std::string>& names,
                                     std::vector<TakenInput>& inputs,
                                     std::vector<DigestJob>& jobs) {
  std::vector<std::string> problems;
  for (const std::string& name : names) {
    TakenInput in{name, {}, {}, false, {}, {}};
    const int fd = open_input((std::filesystem::path(dir) / name).string(), in.state);
    if (fd >= 0 && in.state.regular) {
      // The job now owns the descriptor and closes it in its destructor.
      jobs.emplace_back(fd);  // the digest is made of what this descriptor holds
    } else {
      if (fd >= 0) ::close(fd);
      problems.push_back(
          "input " + name +
          (in.state.exists && !in.state.regular ? " is not a regular file" : " cannot be read"));
    }
    inputs.push_back(in);
  }
  return problems;
}

std::vector<std::string> note_input_digests(const std::vector<DigestJob>& jobs,
                                            std::vector<TakenInput>& inputs) {
  std::vector<std::string> problems;
  // Pairing is by position, so it holds only when take_inputs returned no problems: a refused
  // input gets an entry in `inputs` but no job.
  for (std::size_t i = 0; i < inputs.size() && i < jobs.size(); ++i) {
    TakenInput& in = inputs[i];
    const DigestJob& job = jobs[i];
    if (!job.hashed) {
      // A job stopped early leaves error 0, which is shown as EIO.
      problems.push_back("input " + in.name + " cannot be read (" +
                         std::strerror(job.digest.error != 0 ? job.digest.error : EIO) + ")");
      continue;
    }
    in.digest = digest_of(job.digest);
    // job.same covers the hashing itself; comparing in.state with job.before covers the wait
    // between opening and hashing.
    in.written_while_hashed = !job.same || !unchanged(in.state, job.before);
  }
  return problems;
}

bool check_inputs(const std::string& dir, std::vector<TakenInput>& inputs) {
  bool none = true;
  for (TakenInput& in : inputs) {
    const std::string path = (std::filesystem::path(dir) / in.name).string();
    in.change = change_between(in.state, file_state(path));
    // A write noticed around the hashing counts even if size and time match again now.
    if (in.change.empty() && in.written_while_hashed) in.change = "written to";
    if (in.change.empty()) continue;
    none = false;
    FileState end;
    // A removed input gets no digest_end; `end` is only there for take_file to fill.
    in.digest_end = take_file(path, end);
  }
  return none;
}

}  // namespace inventory
