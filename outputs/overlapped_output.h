// A text output like OutputFile whose full blocks are written by a thread
// of its own while the caller fills the next one: a table whose rows cost
// about what their writes cost takes the longer of the two, not their sum.
//
// The thread starts with the cleanup signals blocked (a signal is taken in
// the caller's thread, which removes the temporary), allocates nothing,
// never ends the program and is always joined: by finish(), discard() or
// the destructor, before the descriptor is closed. Where no thread can be
// started, the caller writes each block as it fills. The bytes written, the
// order and every failure are OutputFile's.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "outputs/output_file.h"

namespace outputs {

class OverlappedOutput {
 public:
  // Bytes of one write: large writes cost the page cache less per byte.
  static constexpr std::size_t kBlock = std::size_t{1} << 20;
  // Blocks in turn: one filled, the others written or waiting. They lie in
  // one allocation aligned to 2 MiB and asked for as huge pages: a few page
  // faults instead of a thousand, and fewer misses of the page tables.
  static constexpr std::size_t kBlocks = 4;

  OverlappedOutput() = default;
  OverlappedOutput(const OverlappedOutput&) = delete;
  OverlappedOutput& operator=(const OverlappedOutput&) = delete;
  ~OverlappedOutput();

  bool open(const std::string& target, std::string& why, Entry entry = Entry::follow);
  void put(std::string_view text);
  // Room for `n` more bytes (at most kBlock); fill them, then commit().
  char* room(std::size_t n) {
    if (kBlock - used_ < n) hand_over();
    return block_ + used_;
  }
  void commit(char* end) { used_ = static_cast<std::size_t>(end - block_); }

  // Writes out, joins the writer and closes; false, with the reason, when
  // any write failed.
  bool finish(std::string& why, bool durable = false);
  bool place(std::string& why) { return pending_.place(why); }
  void discard();
  const std::string& target() const { return pending_.target(); }

 private:
  // Gives the filled block to the writer and takes the next free one.
  void hand_over();
  // The writer thread: every block handed over, in order, until the end.
  void write_blocks() noexcept;
  // One block, unless a write failed before.
  void write_block(const char* data, std::size_t size) noexcept;
  // Tells the writer to end after the blocks handed over, and joins it.
  void stop_writer() noexcept;

  PendingOutput pending_;
  struct Free {
    void operator()(char* p) const { std::free(p); }
  };
  std::unique_ptr<char, Free> storage_;  // kBlocks blocks
  char* block_ = nullptr;                // the one being filled
  std::size_t used_ = 0;
  // Shared with the writer, under mutex_.
  std::mutex mutex_;
  std::condition_variable changed_;
  std::size_t sizes_[kBlocks] = {};
  std::size_t filled_ = 0;   // blocks handed over
  std::size_t written_ = 0;  // blocks written (or dropped after a failure)
  bool ending_ = false;
  // The writer's alone until it is joined (the caller's when there is none).
  bool failed_ = false;
  int error_ = 0;
  std::thread writer_;
};

}  // namespace outputs
