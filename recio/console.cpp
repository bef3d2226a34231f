#include "console.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace recio {
namespace {

constexpr std::size_t kInCapacity = 1 << 16;
constexpr std::size_t kOutCapacity = 1 << 16;
constexpr std::size_t kMaxReply = kInCapacity / 2;  // longer redirected lines are cut
constexpr char kEndOfText = 0x1A;

}  // namespace

Console::Console()
    : shared_flag_(::isatty(0) == 1 && ::isatty(1) == 1),
      interactive_(::isatty(0) == 1),
      in_(std::make_unique<char[]>(kInCapacity)),
      out_(std::make_unique<char[]>(kOutCapacity)) {}

Console& console() {
  static Console instance;
  return instance;
}

void Console::flush() {
  const char* bytes = out_.get();
  std::size_t n = out_length_;
  out_length_ = 0;
  while (n > 0) {
    const ssize_t done = ::write(1, bytes, n);
    if (done < 0) {
      if (errno == EINTR) continue;
      return;  // nowhere left to tell about a console that refuses output
    }
    bytes += done;
    n -= static_cast<std::size_t>(done);
  }
}

void Console::put_bytes(std::string_view bytes) {
  while (!bytes.empty()) {
    if (out_length_ == kOutCapacity) flush();
    const std::size_t step = std::min(bytes.size(), kOutCapacity - out_length_);
    std::memcpy(out_.get() + out_length_, bytes.data(), step);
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

bool Console::fill() {
  if (in_next_ > 0) {
    std::memmove(in_.get(), in_.get() + in_next_, in_length_ - in_next_);
    in_length_ -= in_next_;
    in_next_ = 0;
  }
  while (true) {
    const ssize_t got = ::read(0, in_.get() + in_length_, kInCapacity - in_length_);
    if (got < 0) {
      if (errno == EINTR) continue;
      fatal(Error::read_failed, Op::read, name(), std::strerror(errno));
    }
    if (got == 0) in_eof_ = true;
    in_length_ += static_cast<std::size_t>(got);
    return got > 0;
  }
}

Status Console::next_record(std::string_view& record) {
  // On a terminal the reply is typed on a fresh line.
  if (shared_flag_ && line_open_) put_bytes("\r\n");
  flush();
  while (skip_rest_) {
    const void* lf = std::memchr(in_.get() + in_next_, '\n', in_length_ - in_next_);
    if (lf != nullptr) {
      in_next_ = static_cast<std::size_t>(static_cast<const char*>(lf) - in_.get()) + 1;
      skip_rest_ = false;
    } else {
      in_next_ = in_length_;
      if (in_eof_ || !fill()) skip_rest_ = false;
    }
  }
  const char* line = nullptr;
  std::size_t size = 0;
  while (true) {
    char* start = in_.get() + in_next_;
    const std::size_t left = in_length_ - in_next_;
    const void* lf = std::memchr(start, '\n', left);
    if (lf != nullptr) {
      line = start;
      size = static_cast<std::size_t>(static_cast<const char*>(lf) - start);
      in_next_ += size + 1;
      break;
    }
    if (left >= kMaxReply) {
      line = start;
      size = kMaxReply;
      in_next_ += size;
      skip_rest_ = true;
      break;
    }
    if (in_eof_ || !fill()) {
      if (in_length_ == in_next_) return Status::end_of_file;
      line = in_.get() + in_next_;
      size = in_length_ - in_next_;
      in_next_ = in_length_;
      break;
    }
  }
  const void* cr = std::memchr(line, '\r', size);
  if (cr != nullptr) size = static_cast<std::size_t>(static_cast<const char*>(cr) - line);
  if (size > 0 && line[size - 1] == kEndOfText) return Status::end_of_file;
  if (interactive_ && (size > kMaxInteractiveReply || skip_rest_)) {
    fatal(Error::reply_too_long, Op::read, name());
  }
  record = std::string_view(line, size);
  if (shared_flag_) line_open_ = false;
  return Status::ok;
}

}  // namespace recio
