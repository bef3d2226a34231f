#include "console.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "raw_io.h"

namespace recio {
namespace {

constexpr char kEndOfText = 0x1A;

thread_local bool silent = false;

}  // namespace

SilentThread::SilentThread() : before_(silent) { silent = true; }
SilentThread::~SilentThread() { silent = before_; }
bool thread_is_silent() { return silent; }

Console::Console() { restart(); }

void Console::restart() {
  fill_standard_descriptors();
  shared_flag_ = ::isatty(0) == 1 && ::isatty(1) == 1;
  interactive_ = ::isatty(0) == 1;
  line_open_ = refused_ = false;
  in_.use(in_bytes_, kInCapacity);
  out_length_ = 0;
}

Console& console() {
  static Console instance;
  return instance;
}

// False when standard output refused the bytes (errno set); they are
// dropped either way, and after a refusal nothing more is tried.
bool Console::write_out() {
  const std::size_t n = out_length_;
  out_length_ = 0;
  if (refused_ || n == 0) return true;
  if (write_all(1, out_, n)) return true;
  refused_ = true;
  return false;
}

void Console::flush() {
  if (!write_out()) fatal(Error::write_failed, Op::write, name(), std::strerror(errno));
}

void Console::flush_quietly() { (void)write_out(); }

void Console::put_bytes(std::string_view bytes) {
  if (silent) return;
  while (!bytes.empty()) {
    if (out_length_ == kOutCapacity) flush();
    const std::size_t step = std::min(bytes.size(), kOutCapacity - out_length_);
    std::memcpy(out_ + out_length_, bytes.data(), step);
    out_length_ += step;
    bytes.remove_prefix(step);
  }
}

void Console::end_open_line() {
  if (line_open_) put_bytes("\r\n");
}

// The first character moves the display; the rest is shown and the line
// stays open until whatever comes next ends it.
void Console::put_record(std::string_view record) {
  const char control = record.empty() ? ' ' : record[0];
  switch (control) {
    case '0':
      put_bytes(line_open_ ? "\r\n\r\n" : "\r\n");
      break;
    case '1':
      put_bytes("\r\n\f\b \r");
      break;
    case '+':
      put_bytes("\r");
      break;
    default:
      if (line_open_) put_bytes("\r\n");
      break;
  }
  if (!record.empty()) put_bytes(record.substr(1));
  line_open_ = true;
}

Status Console::next_record(std::string_view& record) {
  // On a terminal the reply is typed on a fresh line.
  if (shared_flag_ && line_open_) put_bytes("\r\n");
  flush();
  std::string_view line;
  // A redirected line longer than half the buffer is cut there.
  const bool got = in_.next_line(line, kInCapacity / 2, [this](char* to, std::size_t room) {
    const long n = read_some(0, to, room);
    if (n < 0) fatal(Error::read_failed, Op::read, name(), std::strerror(errno));
    return static_cast<std::size_t>(n);
  });
  if (!got) return Status::end_of_file;
  const std::size_t size = line.size();
  if (size > 0 && line[size - 1] == kEndOfText) return Status::end_of_file;
  if (interactive_ && (size > kMaxInteractiveReply || in_.skip_rest)) {
    fatal(Error::reply_too_long, Op::read, name());
  }
  record = line;
  if (shared_flag_) line_open_ = false;
  return Status::ok;
}

}  // namespace recio
