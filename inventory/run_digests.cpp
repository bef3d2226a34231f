#include "inventory/run_digests.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <system_error>

#include "inventory/run_signals.h"

namespace inventory {

namespace {

FileState state_of(int fd) {
  struct stat st {};
  return ::fstat(fd, &st) == 0 ? state_from_stat(st) : FileState{};
}

// One job, with no allocation: the digest and the file's state on either
// side of it.
void hash_job(DigestJob& job, const std::atomic<bool>& stop) noexcept {
  int fd = job.fd;
  if (fd < 0) {
    // Without waiting: a named pipe would wait here for a writer.
    fd = ::open(job.path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
      job.digest.error = errno;
      return;
    }
  }
  job.before = state_of(fd);
  if (job.before.regular) {
    job.hashed = hash_descriptor(fd, job.digest, &stop);
    job.same = job.hashed && unchanged(job.before, state_of(fd));
  } else {
    job.digest.error = EINVAL;
  }
  if (job.fd < 0) ::close(fd);
}

}  // namespace

DigestJob::DigestJob(int descriptor) : fd(descriptor) {}
DigestJob::DigestJob(std::string name) : path(std::move(name)) {}
DigestJob::DigestJob(DigestJob&& other) noexcept
    : path(std::move(other.path)),
      fd(other.fd),
      digest(other.digest),
      hashed(other.hashed),
      before(other.before),
      same(other.same) {
  other.fd = -1;
}
DigestJob::~DigestJob() {
  if (fd >= 0) ::close(fd);
}

DigestBatch::DigestBatch(std::vector<DigestJob> jobs) : jobs_(std::move(jobs)) {
  // The run's signals go to the main thread, which waits on their pipe;
  // the hashing thread starts with them blocked.
  const sigset_t mask = block_run_signals();
  try {
    thread_ = std::thread([this] { hash_all(); });
  } catch (const std::system_error&) {
    // No thread to be had (a process or memory limit): finish() hashes.
  }
  restore_run_signals(mask);
}

DigestBatch::~DigestBatch() {
  stop();
  if (thread_.joinable()) thread_.join();
}

void DigestBatch::hash_all() noexcept {
  for (DigestJob& job : jobs_) {
    if (stop_.load(std::memory_order_relaxed)) return;
    hash_job(job, stop_);
  }
}

void DigestBatch::stop() { stop_.store(true, std::memory_order_relaxed); }

const std::vector<DigestJob>& DigestBatch::finish() {
  if (!finished_) {
    if (thread_.joinable())
      thread_.join();
    else
      hash_all();
    finished_ = true;
  }
  return jobs_;
}

std::optional<FileDigest> DigestBatch::digest_of_path(const std::string& path) {
  for (const DigestJob& job : finish())
    if (job.fd < 0 && job.path == path && job.same && unchanged(job.before, file_state(path)))
      return digest_of(job.digest);
  return digest_file(path);
}

}  // namespace inventory
