#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "files.h"

namespace recio {
namespace {

constexpr std::size_t kCapacity = 2 * TextFile::kMaxRecord;

// Writes all of `n` bytes; false with errno set when the system refuses.
bool write_all(int fd, const char* bytes, std::size_t n) {
  while (n > 0) {
    const ssize_t done = ::write(fd, bytes, n);
    if (done < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes += done;
    n -= static_cast<std::size_t>(done);
  }
  return true;
}

}  // namespace

void TextFile::open(int fd, std::string_view name) {
  fd_ = fd;
  name_.assign(name);
  if (!buffer_) buffer_ = std::make_unique<char[]>(kCapacity);
  capacity_ = kCapacity;
  buffer_offset_ = 0;
  length_ = next_ = 0;
  eof_ = skip_rest_ = writing_ = false;
  record_number_ = 0;
}

// Moves the unread bytes to the front and reads more after them.
bool TextFile::fill() {
  if (next_ > 0) {
    std::memmove(buffer_.get(), buffer_.get() + next_, length_ - next_);
    buffer_offset_ += static_cast<std::int64_t>(next_);
    length_ -= next_;
    next_ = 0;
  }
  while (true) {
    const ssize_t got = ::read(fd_, buffer_.get() + length_, capacity_ - length_);
    if (got < 0) {
      if (errno == EINTR) continue;
      fatal(Error::read_failed, Op::read, name_, std::strerror(errno));
    }
    if (got == 0) eof_ = true;
    length_ += static_cast<std::size_t>(got);
    return got > 0;
  }
}

Status TextFile::next_record(std::string_view& record) {
  if (writing_) return Status::end_of_file;
  while (skip_rest_) {
    const char* lf = static_cast<const char*>(std::memchr(buffer_.get() + next_, '\n', length_ - next_));
    if (lf != nullptr) {
      next_ = static_cast<std::size_t>(lf - buffer_.get()) + 1;
      skip_rest_ = false;
    } else {
      next_ = length_;
      if (eof_ || !fill()) skip_rest_ = false;
    }
  }
  const char* line = nullptr;
  std::size_t size = 0;
  while (true) {
    char* start = buffer_.get() + next_;
    const std::size_t left = length_ - next_;
    const char* lf = static_cast<const char*>(std::memchr(start, '\n', left));
    if (lf != nullptr) {
      line = start;
      size = static_cast<std::size_t>(lf - start);
      next_ += size + 1;
      break;
    }
    if (left >= kMaxRecord) {  // a line longer than any record: keep its start
      line = start;
      size = kMaxRecord;
      next_ += size;
      skip_rest_ = true;
      break;
    }
    if (eof_ || !fill()) {
      if (length_ == next_) return Status::end_of_file;
      line = buffer_.get() + next_;  // a last line without its line end
      size = length_ - next_;
      next_ = length_;
      break;
    }
  }
  const void* cr = std::memchr(line, '\r', size);
  if (cr != nullptr) size = static_cast<std::size_t>(static_cast<const char*>(cr) - line);
  record = std::string_view(line, size);
  ++record_number_;
  return Status::ok;
}

// Moves back over the last line end and to the start of that record.
bool TextFile::step_back_one() {
  std::int64_t p = position();
  char chunk[4096];
  std::int64_t chunk_start = 0, chunk_end = 0;  // file range held in chunk
  auto byte_at = [&](std::int64_t off) -> int {
    if (off >= buffer_offset_ && off < buffer_offset_ + static_cast<std::int64_t>(length_)) {
      return static_cast<unsigned char>(buffer_[static_cast<std::size_t>(off - buffer_offset_)]);
    }
    if (off < chunk_start || off >= chunk_end) {
      chunk_start = off + 1 > static_cast<std::int64_t>(sizeof chunk) ? off + 1 - static_cast<std::int64_t>(sizeof chunk) : 0;
      const ssize_t got = ::pread(fd_, chunk, static_cast<std::size_t>(off + 1 - chunk_start), chunk_start);
      if (got <= 0) return -1;
      chunk_end = chunk_start + got;
      if (off >= chunk_end) return -1;
    }
    return static_cast<unsigned char>(chunk[off - chunk_start]);
  };
  if (p > 0 && !skip_rest_) {
    const int last = byte_at(p - 1);
    if (last < 0) return false;
    if (last == '\n') --p;
  }
  skip_rest_ = false;
  while (p > 0) {
    const int c = byte_at(p - 1);
    if (c < 0) return false;
    if (c == '\n') break;
    --p;
  }
  if (p >= buffer_offset_ && p <= buffer_offset_ + static_cast<std::int64_t>(length_)) {
    next_ = static_cast<std::size_t>(p - buffer_offset_);
  } else {
    if (::lseek(fd_, p, SEEK_SET) < 0) return false;
    buffer_offset_ = p;
    length_ = next_ = 0;
    eof_ = false;
  }
  if (record_number_ > 0) --record_number_;
  return true;
}

void TextFile::put_record(std::string_view record) {
  if (!writing_) {
    // The first write cuts the file where it stands and writes from there.
    const std::int64_t at = position();
    if (::ftruncate(fd_, at) != 0 || ::lseek(fd_, at, SEEK_SET) < 0) {
      fatal(Error::write_failed, Op::write, name_, std::strerror(errno));
    }
    writing_ = true;
    length_ = next_ = 0;
  }
  if (length_ + record.size() + 2 > capacity_) {
    if (!flush(fd_)) fatal(Error::write_failed, Op::write, name_, std::strerror(errno));
    if (record.size() + 2 > capacity_) {
      if (!write_all(fd_, record.data(), record.size()) || !write_all(fd_, "\r\n", 2)) {
        fatal(Error::write_failed, Op::write, name_, std::strerror(errno));
      }
      return;
    }
  }
  std::memcpy(buffer_.get() + length_, record.data(), record.size());
  length_ += record.size();
  buffer_[length_++] = '\r';
  buffer_[length_++] = '\n';
}

bool TextFile::flush(int fd) {
  if (!writing_ || length_ == 0) return true;
  const bool ok = write_all(fd, buffer_.get(), length_);
  length_ = 0;
  return ok;
}

void TextFile::release(Disposition d) {
  // Marked closed first, so that a fatal error while finishing this file
  // does not come back to it.
  const int fd = fd_;
  fd_ = -1;
  const bool flushed = flush(fd);
  const int flush_errno = errno;
  ::close(fd);
  if (!flushed) fatal(Error::write_failed, Op::write, name_, std::strerror(flush_errno));
  if (d == Disposition::remove && ::unlink(name_.c_str()) != 0) {
    fatal(Error::cannot_delete, Op::close, name_, std::strerror(errno));
  }
}

}  // namespace recio
