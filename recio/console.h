// The console: replies come from standard input, records go to standard
// output under carriage control. The open line (a shown record whose line
// end is still due) is one flag shared by input and output when both are a
// terminal, and the output's own flag when either is redirected.
#pragma once

#include <cstddef>
#include <string_view>

#include "line_buffer.h"
#include "text_channel.h"

namespace recio {

class Console final : public TextChannel {
 public:
  Status next_record(std::string_view& record) override;
  void put_record(std::string_view record) override;
  std::string_view name() const override { return "CON"; }

  // Writes out what standard output holds; a standard output that refuses
  // it is a fatal error, reported once.
  void flush();
  // The same, with a refusal only noted: for the way out of a fatal error,
  // whose own report comes first.
  void flush_quietly();
  bool line_open() const { return line_open_; }
  // Writes CR LF when the line is open; the flag stays as it is.
  void end_open_line();
  // Raw bytes to standard output, through the console buffer.
  void put_bytes(std::string_view bytes);
  // Forgets buffered input and output and the open line, and looks at the
  // standard streams again: for tests and fuzz targets that put another
  // file on standard input and run a dialogue again.
  void restart();

  // Longest reply an interactive console accepts.
  static constexpr std::size_t kMaxInteractiveReply = 130;

  Console();
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

 private:
  static constexpr std::size_t kInCapacity = 1 << 16;
  static constexpr std::size_t kOutCapacity = 1 << 16;

  bool write_out();

  bool shared_flag_ = false;  // both standard input and output are terminals
  bool interactive_ = false;  // standard input is a terminal
  bool line_open_ = false;
  bool refused_ = false;  // standard output refused a write: nothing more goes to it
  LineBuffer in_;
  std::size_t out_length_ = 0;
  // The console's buffers are part of it, so that it needs no memory from
  // the heap: it can still report when memory runs out.
  char in_bytes_[kInCapacity];
  char out_[kOutCapacity];
};

// The program's console.
Console& console();

// While one lives, what this thread shows on the console and in its error
// reports goes nowhere: for a command that runs a program's phases beside
// the program itself, whose own words are the ones shown.
class SilentThread {
 public:
  SilentThread();
  ~SilentThread();
  SilentThread(const SilentThread&) = delete;
  SilentThread& operator=(const SilentThread&) = delete;

 private:
  bool before_;
};
bool thread_is_silent();

}  // namespace recio
