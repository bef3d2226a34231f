/*
 * Reads and writes a text file through one line buffer, which holds input until the first
 * put_record and output from then on. prepare takes the name and buffer, attach then installs the
 * descriptor, and release flushes and closes it. The position, the buffer's file offset plus its
 * next index, is what step_back moves and where the first write cuts a regular file.
 */
#include "text_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "raw_io.h"
#include "status.h"

namespace recio {
namespace {

constexpr std::size_t kCapacity = 2 * TextFile::kMaxRecord;

}  // namespace

bool TextFile::prepare(std::string_view name) {
  name_.assign(name);
  return lines_.allocate(kCapacity);
}

void TextFile::attach(const OpenedFile& file) {
  file_ = file;
  ++opening_;
  writing_ = failed_ = false;
  record_number_ = 0;
}

// Sets failed_ before the report, so that a later flush finds nothing to do instead of writing
// again.
void TextFile::write_failed(int error) {
  failed_ = true;
  fatal(Error::write_failed, Op::write, name_, std::strerror(error));
}

Status TextFile::next_record(std::string_view& record) {
  if (writing_) return Status::end_of_file;
  const bool got = lines_.next_line(record, kMaxRecord, [this](char* to, std::size_t room) {
    const long n = read_some(file_.fd, to, room, file_.pipe);
    if (n < 0) fatal(Error::read_failed, Op::read, name_, std::strerror(errno));
    return static_cast<std::size_t>(n);
  });
  if (!got) return Status::end_of_file;
  ++record_number_;
  return Status::ok;
}

void TextFile::step_back() {
  if (!is_open() || writing_) return;
  if (!step_back_one()) fatal(Error::read_failed, Op::backspace, name_, std::strerror(errno));
}

// Moves back over the last line end and to the start of that record.
bool TextFile::step_back_one() {
  LineBuffer& b = lines_;
  std::int64_t p = position();
  char chunk[4096];
  std::int64_t chunk_start = 0, chunk_end = 0;  // file range held in chunk
  // The byte at a file offset, or -1 when it cannot be read. Outside the line buffer it reads a
  // chunk that ends at `off`, because the scan runs backwards: offset 5000 loads bytes 905 to
  // 5000.
  auto byte_at = [&](std::int64_t off) -> int {
    if (off >= b.offset && off < b.offset + static_cast<std::int64_t>(b.length)) {
      return static_cast<unsigned char>(b.bytes[static_cast<std::size_t>(off - b.offset)]);
    }
    if (off < chunk_start || off >= chunk_end) {
      chunk_start = off + 1 > static_cast<std::int64_t>(sizeof chunk)
                        ? off + 1 - static_cast<std::int64_t>(sizeof chunk)
                        : 0;
      const ssize_t got =
          ::pread(file_.fd, chunk, static_cast<std::size_t>(off + 1 - chunk_start), chunk_start);
      if (got <= 0) return -1;
      chunk_end = chunk_start + got;
      if (off >= chunk_end) return -1;
    }
    return static_cast<unsigned char>(chunk[off - chunk_start]);
  };
  // The line end just before p closes the record being stepped over; left in place, it would stop
  // the scan below at once. In "ab\r\ncd\r\n" with p = 8, p becomes 7 and the scan ends at 4.
  if (p > 0 && !b.skip_rest) {
    const int last = byte_at(p - 1);
    if (last < 0) return false;
    if (last == '\n') --p;
  }
  b.skip_rest = false;
  while (p > 0) {
    const int c = byte_at(p - 1);
    if (c < 0) return false;
    if (c == '\n') break;
    --p;
  }
  // A start still inside the buffer needs only a new index; otherwise the buffer is emptied and
  // eof cleared, so that reading resumes at p.
  if (p >= b.offset && p <= b.offset + static_cast<std::int64_t>(b.length)) {
    b.next = static_cast<std::size_t>(p - b.offset);
  } else {
    if (::lseek(file_.fd, p, SEEK_SET) < 0) return false;
    b.offset = p;
    b.length = b.next = 0;
    b.eof = false;
  }
  if (record_number_ > 0) --record_number_;
  return true;
}

void TextFile::put_record(std::string_view record) {
  LineBuffer& b = lines_;
  if (!writing_) {
    // The first write cuts the file where it stands and writes from there;
    // a device or a pipe is only written to.
    const std::int64_t at = position();
    if (!file_.writable) reopen_for_writing(file_, name_);
    // ftruncate does not move the descriptor, which buffered reading may have left beyond `at`, so
    // the seek is needed as well.
    if (file_.regular && (::ftruncate(file_.fd, at) != 0 || ::lseek(file_.fd, at, SEEK_SET) < 0))
      write_failed(errno);
    writing_ = true;
    b.length = b.next = 0;
  }
  if (b.length + record.size() + 2 > b.capacity) {
    if (!flush(file_.fd)) write_failed(errno);
    // Too long even for an empty buffer with its CR LF: written directly, after the flush above so
    // that records keep their order.
    if (record.size() + 2 > b.capacity) {
      if (!write_all(file_.fd, record.data(), record.size()) || !write_all(file_.fd, "\r\n", 2))
        write_failed(errno);
      return;
    }
  }
  std::memcpy(b.bytes + b.length, record.data(), record.size());
  b.length += record.size();
  b.bytes[b.length++] = '\r';
  b.bytes[b.length++] = '\n';
}

// Takes the descriptor as an argument because release has already set file_.fd to -1.
bool TextFile::flush(int fd) {
  if (!writing_ || failed_ || lines_.length == 0) return true;
  const bool ok = write_all(fd, lines_.bytes, lines_.length);
  lines_.length = 0;
  return ok;
}

void TextFile::release(Disposition d) {
  // Marked closed first, so that a fatal error while finishing this file
  // does not come back to it. A file whose write failed is not tried again.
  const int fd = file_.fd;
  file_.fd = -1;
  const bool flushed = flush(fd);
  // Saved here because close may change errno.
  const int flush_errno = errno;
  ::close(fd);
  if (!flushed) write_failed(flush_errno);
  if (d == Disposition::remove && ::unlink(name_.c_str()) != 0) {
    fatal(Error::cannot_delete, Op::close, name_, std::strerror(errno));
  }
}

}  // namespace recio
