// The console: replies come from standard input, records go to standard
// output under carriage control. The open line (a shown record whose line
// end is still due) is one flag shared by input and output when both are a
// terminal, and the output's own flag when either is redirected.
#pragma once

#include <memory>
#include <string_view>

#include "line_buffer.h"
#include "text_channel.h"

namespace recio {

class Console final : public TextChannel {
 public:
  Status next_record(std::string_view& record) override;
  void put_record(std::string_view record) override;
  std::string_view name() const override { return "CON"; }

  // Writes out what standard output holds.
  void flush();
  bool line_open() const { return line_open_; }
  // Writes CR LF when the line is open; the flag stays as it is.
  void end_open_line();
  // Raw bytes to standard output, through the console buffer.
  void put_bytes(std::string_view bytes);

  // Longest reply an interactive console accepts.
  static constexpr std::size_t kMaxInteractiveReply = 130;

  Console();

 private:
  bool shared_flag_ = false;  // both standard input and output are terminals
  bool interactive_ = false;  // standard input is a terminal
  bool line_open_ = false;
  LineBuffer in_;
  std::unique_ptr<char[]> out_;
  std::size_t out_length_ = 0;
};

// The program's console.
Console& console();

}  // namespace recio
