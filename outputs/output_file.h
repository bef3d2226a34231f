// An output written under a temporary name beside its target and renamed
// into place only when complete, so a failed command leaves no file and
// never half of one, and what was there before stays until then.
//
// An empty target is standard output; a device or a pipe is written in
// place (a file renamed over it would take its place); anything else gets a
// temporary file made beside it, or beside the file a symbolic link names
// (whether that file exists or not), so that the link stays. The
// temporary's name is the target's, cut short when the suffix would make
// it longer than the file system allows, and ".tmp-XXXXXX"; until placed or
// discarded it is registered for removal on SIGINT, SIGTERM and SIGHUP
// (outputs/process.h). The finished file keeps the mode of the file it
// replaces; a new one gets 0666 less the umask.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace outputs {

// Which file a path or descriptor is, whatever its name.
struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  bool known = false;
  mode_t type = 0;  // S_IFREG, S_IFIFO, S_IFCHR, ... (st_mode & S_IFMT)
  bool operator==(const FileIdentity& o) const {
    return known && o.known && device == o.device && inode == o.inode;
  }
};

// The identity of the file at `path` (a symbolic link followed); unknown
// when there is none.
FileIdentity identity_of(const std::string& path);
// The identity of the file open on descriptor `fd`.
FileIdentity identity_of_descriptor(int fd);
// The identity of what standard output writes to.
inline FileIdentity standard_output_identity() { return identity_of_descriptor(1); }

// How a target's directory entry is treated.
enum class Entry {
  follow,   // the rules above
  replace,  // always a new regular file renamed over the entry, whatever it is
};

class PendingOutput {
 public:
  PendingOutput() = default;
  PendingOutput(const PendingOutput&) = delete;
  PendingOutput& operator=(const PendingOutput&) = delete;
  ~PendingOutput() { discard(); }

  // Decides how `target` is written and opens it; false, with the reason,
  // when it cannot be.
  bool open(const std::string& target, std::string& why, Entry entry = Entry::follow);
  // The same for a writer that takes a name and opens the file itself: no
  // descriptor is kept (a pipe is opened once, by the writer), and place()
  // gives the file its mode again in case the writer made it anew.
  bool open_by_name(const std::string& target, std::string& why);
  // The open descriptor (1 for standard output).
  int fd() const { return fd_; }
  // Writes all of `size` bytes, going on after EINTR: 0, or the errno of
  // the failure (ENOSPC for a write of nothing).
  int write_all(const char* data, std::size_t size) const noexcept;
  // The path the writer writes to: the temporary file, or the target
  // written in place.
  const std::string& path() const { return temporary_.empty() ? place_at_ : temporary_; }
  // Closes the descriptor (standard output stays open); with `durable`, the
  // data reaches the disk first. False, with the reason, when that failed.
  bool close(std::string& why, bool durable = false);
  // Renames the finished temporary file to the target.
  bool place(std::string& why);
  // Drops the output: a temporary file is removed, the target left as it was.
  void discard();
  // As given to open().
  const std::string& target() const { return target_; }

 private:
  int fd_ = -1;
  mode_t mode_ = 0;
  bool by_name_ = false;
  std::string target_;
  std::string place_at_;   // the file the temporary one replaces
  std::string temporary_;  // empty when written in place or once placed
  int ticket_ = -1;        // its registration for removal on a signal
};

// A buffered text output on a pending one that remembers any failed write.
class OutputFile {
 public:
  OutputFile() = default;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  bool open(const std::string& target, std::string& why, Entry entry = Entry::follow) {
    return pending_.open(target, why, entry);
  }
  void put(std::string_view text);
  void put(char c) {
    if (used_ == sizeof buffer_) drain();
    buffer_[used_++] = c;
  }
  // Room for `n` more bytes (at most the buffer's 64 KiB); fill them, then commit().
  char* room(std::size_t n) {
    if (sizeof buffer_ - used_ < n) drain();
    return buffer_ + used_;
  }
  void commit(char* end) { used_ = static_cast<std::size_t>(end - buffer_); }

  // Writes out and closes; false, with the reason, when any write failed.
  bool finish(std::string& why, bool durable = false);
  bool place(std::string& why) { return pending_.place(why); }
  void discard() {
    used_ = 0;
    pending_.discard();
  }
  const std::string& target() const { return pending_.target(); }

 private:
  void drain();

  PendingOutput pending_;
  std::string error_;
  bool failed_ = false;
  std::size_t used_ = 0;
  char buffer_[1 << 16];
};

}  // namespace outputs
