// The run's digests made beside its steps: the inputs hashed while netinv
// runs, netinv's outputs while the check and emisinv read the VMT file. A
// batch hashes its files one after the other on a thread of its own that
// allocates nothing and never ends the program; the thread is always
// joined. A digest is used only for the file it was made of, unchanged
// since: the caller makes it again otherwise.
#pragma once

#include <atomic>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "inventory/run_digest.h"
#include "inventory/run_files.h"

namespace inventory {

// One file to hash: a descriptor the batch takes over (an input, hashed as
// the run opened it), or a path the batch opens.
struct DigestJob {
  explicit DigestJob(int fd);
  explicit DigestJob(std::string path);
  DigestJob(DigestJob&& other) noexcept;
  DigestJob& operator=(DigestJob&&) = delete;
  ~DigestJob();

  std::string path;
  int fd = -1;
  RawDigest digest;
  bool hashed = false;  // the digest is whole
  FileState before;     // the file's state when the hashing began
  bool same = false;    // and it was the same when it ended
};

class DigestBatch {
 public:
  // Starts hashing the jobs; where no thread can be started they are hashed
  // in finish().
  explicit DigestBatch(std::vector<DigestJob> jobs);
  // Stops the hashing early and joins it.
  ~DigestBatch();
  DigestBatch(const DigestBatch&) = delete;
  DigestBatch& operator=(const DigestBatch&) = delete;

  // Waits for every digest; the jobs, in the order given.
  const std::vector<DigestJob>& finish();
  // Ends the hashing early (an interrupted run needs no digest); finish()
  // then gives what was done.
  void stop();

  // The digest of the file `path` leads to, made by the batch when that
  // file is the one hashed and unchanged since; else made now. Nothing
  // when it cannot be read (errno says why).
  std::optional<FileDigest> digest_of_path(const std::string& path);

 private:
  void hash_all() noexcept;

  std::vector<DigestJob> jobs_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
  bool finished_ = false;
};

}  // namespace inventory
