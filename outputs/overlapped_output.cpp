/*
 * Passes text from the caller to a writer thread through a ring of fixed blocks. put() fills the
 * current block and hand_over() queues it, while write_blocks() takes queued blocks in order and
 * frees their slots. The difference between filled_ and written_ is the number of blocks queued or
 * being written. finish() queues the last block, however short, before it joins the writer.
 */
#include "outputs/overlapped_output.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>
#include <system_error>

#include "outputs/process.h"

namespace outputs {

OverlappedOutput::~OverlappedOutput() { stop_writer(); }

bool OverlappedOutput::open(const std::string& target, std::string& why, Entry entry) {
  if (!pending_.open(target, why, entry)) return false;
  // aligned_alloc() wants a size that is a multiple of the alignment: 4 blocks of 1 MiB make two
  // units of 2 MiB.
  storage_.reset(static_cast<char*>(std::aligned_alloc(std::size_t{1} << 21, kBlocks * kBlock)));
  if (!storage_) throw std::bad_alloc();
  ::madvise(storage_.get(), kBlocks * kBlock, MADV_HUGEPAGE);
  block_ = storage_.get();
  // The writer inherits the cleanup signals blocked.
  const CleanupSignalsHeld held;
  try {
    writer_ = std::thread([this] { write_blocks(); });
  } catch (const std::system_error&) {
    // No thread to be had (a process or memory limit): hand_over() writes.
  }
  return true;
}

void OverlappedOutput::put(std::string_view text) {
  while (!text.empty()) {
    if (used_ == kBlock) hand_over();
    const std::size_t n = std::min(text.size(), kBlock - used_);
    std::memcpy(block_ + used_, text.data(), n);
    used_ += n;
    text.remove_prefix(n);
  }
}

void OverlappedOutput::hand_over() {
  if (!writer_.joinable()) {
    write_block(block_, used_);
    used_ = 0;
    return;
  }
  std::size_t next = 0;
  {
    std::unique_lock lock(mutex_);
    sizes_[filled_ % kBlocks] = used_;
    ++filled_;
    changed_.notify_all();
    // With blocks 0 to 3 handed over and none written, 4 - 0 is not below 4, so the caller waits;
    // once block 0 is written, 4 % 4 gives it out again.
    changed_.wait(lock, [this] { return filled_ - written_ < kBlocks; });
    next = filled_ % kBlocks;
  }
  block_ = storage_.get() + next * kBlock;
  used_ = 0;
}

void OverlappedOutput::write_blocks() noexcept {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return written_ < filled_ || ending_; });
    // ending_ alone does not end the loop: blocks still queued are written first.
    if (written_ == filled_) return;
    const std::size_t index = written_ % kBlocks;
    const std::size_t size = sizes_[index];
    // Unlocked during the write, so the caller can go on handing over; this block is not reused
    // until written_ has passed it.
    lock.unlock();
    write_block(storage_.get() + index * kBlock, size);
    lock.lock();
    // Counted after a failed write too, or hand_over() would wait forever on a full ring.
    ++written_;
    changed_.notify_all();
  }
}

void OverlappedOutput::write_block(const char* data, std::size_t size) noexcept {
  if (failed_) return;
  if (const int error = pending_.write_all(data, size); error != 0) {
    failed_ = true;
    error_ = error;
  }
}

void OverlappedOutput::stop_writer() noexcept {
  if (!writer_.joinable()) return;
  {
    const std::lock_guard lock(mutex_);
    ending_ = true;
  }
  changed_.notify_all();
  writer_.join();
}

bool OverlappedOutput::finish(std::string& why, bool durable) {
  if (writer_.joinable()) {
    {
      const std::lock_guard lock(mutex_);
      // hand_over() returned only with a slot free, so this needs no wait.
      sizes_[filled_ % kBlocks] = used_;
      ++filled_;
    }
    stop_writer();
  } else if (block_ != nullptr) {
    write_block(block_, used_);
  }
  used_ = 0;
  std::string closing;
  // The descriptor is closed even after a failed write, whose error is then the one reported.
  if (!pending_.close(closing, durable) && !failed_) {
    why = closing;
    return false;
  }
  if (failed_) why = error_ != 0 ? std::strerror(error_) : "unknown error";
  return !failed_;
}

void OverlappedOutput::discard() {
  stop_writer();
  used_ = 0;
  pending_.discard();
}

}  // namespace outputs
