#include "record_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>

#include "cpu.h"
#include "raw_io.h"

namespace recio {
bool RecordFile::prepare(std::string_view name) {
  name_.assign(name);
  if (!buffer_) buffer_.reset(new (std::nothrow) unsigned char[kBuffer]);
  return buffer_ != nullptr;
}

void RecordFile::attach(const OpenedFile& file) {
  file_ = file;
  ++opening_;
  length_ = next_ = 0;
  started_ = at_end_ = written_ = failed_ = input_eof_ = false;
}

void RecordFile::write_failed(int error) {
  failed_ = true;
  fatal(Error::write_failed, Op::write, name_, std::strerror(error));
}

bool RecordFile::flush(int fd) {
  const bool ok = write_all(fd, buffer_.get(), length_);
  length_ = 0;
  return ok;
}

void RecordFile::put(const void* bytes, std::size_t n) {
  const unsigned char* from = static_cast<const unsigned char*>(bytes);
  while (n > 0) {
    if (length_ == kBuffer && !flush(file_.fd)) write_failed(errno);
    const std::size_t room = kBuffer - length_;
    const std::size_t step = n < room ? n : room;
    std::memcpy(buffer_.get() + length_, from, step);
    length_ += step;
    from += step;
    n -= step;
  }
}

void RecordFile::start_writing() {
  if (!file_.writable) reopen_for_writing(file_, name_);
  // A file opened for reading and then written starts again from empty.
  if ((started_ || next_ > 0) && file_.regular) {
    if (::ftruncate(file_.fd, 0) != 0 || ::lseek(file_.fd, 0, SEEK_SET) < 0) write_failed(errno);
  }
  length_ = next_ = 0;
  written_ = true;
  put(&kFileMark, 1);
}

void RecordFile::write_record(std::span<const std::byte> data) {
  if (!written_) start_writing();
  const std::byte* at = data.data();
  std::size_t left = data.size();
  if (unsigned char* to = segment_room(left)) {
    std::memcpy(to, at, left);
    return;
  }
  while (left > kSegment) {
    put(&kContinued, 1);
    put(at, kSegment);
    put(&kContinued, 1);
    at += kSegment;
    left -= kSegment;
  }
  const unsigned char last = static_cast<unsigned char>(left);
  put(&last, 1);
  put(at, left);
  put(&last, 1);
}

int RecordFile::get() {
  if (next_ == length_) {
    if (input_eof_) return -1;
    const long got = read_some(file_.fd, buffer_.get(), kBuffer, file_.pipe);
    if (got < 0) fatal(Error::read_failed, Op::read, name_, std::strerror(errno));
    if (got == 0) {
      input_eof_ = true;
      return -1;
    }
    length_ = static_cast<std::size_t>(got);
    next_ = 0;
  }
  return buffer_[next_++];
}

std::size_t RecordFile::get_bytes(std::byte* to, std::size_t n) {
  std::size_t done = 0;
  while (done < n) {
    if (next_ == length_ && get() >= 0) --next_;  // refill, keep the byte
    if (next_ == length_) break;
    const std::size_t step = std::min(n - done, length_ - next_);
    if (to != nullptr) std::memcpy(to + done, buffer_.get() + next_, step);
    next_ += step;
    done += step;
  }
  return done;
}

bool RecordFile::skip(std::size_t n) { return get_bytes(nullptr, n) == n; }

Status RecordFile::read_record(std::span<std::byte> data) {
  if (at_end_ || written_) return Status::end_of_file;
  auto end = [this] {
    at_end_ = true;
    return Status::end_of_file;
  };
  if (!started_) {
    started_ = true;
    const int mark = get();
    if (mark < 0) return end();
    if (mark != kFileMark) fatal(Error::not_record_file, Op::read, name_);
  }
  if (const unsigned char* at = whole_segment(data.size())) {
    std::memcpy(data.data(), at, data.size());
    return Status::ok;
  }
  int length = get();
  if (length < 0 || length == kEndMark) return end();
  std::size_t filled = 0;
  while (true) {
    if (length > kEndMark) fatal(Error::corrupt_record, Op::read, name_, "length byte over 130");
    const std::size_t n = length == kContinued ? kSegment : static_cast<std::size_t>(length);
    const std::size_t take = std::min(n, data.size() - filled);
    if (get_bytes(data.data() + filled, take) < take) return end();
    filled += take;
    if (!skip(n - take)) return end();
    const int trailing = get();
    if (trailing < 0) return end();
    if (trailing != length) fatal(Error::corrupt_record, Op::read, name_);
    if (length != kContinued) break;
    length = get();
    if (length < 0 || length == kEndMark) return end();
  }
  if (filled < data.size()) fatal(Error::short_record, Op::read, name_);
  return Status::ok;
}

namespace {

// The frame test of read_buffered with AVX2, for records whose frames fall
// at the same places every few vectors of 32 bytes (a period of at most
// kMostVectors; the VMT record's 14 framed bytes: 16 records in seven
// vectors): each vector compared with the length byte where a frame byte
// lies. Tested against the pair loop of read_buffered. Without it emisinv
// takes about 2% longer at the table limits, and with the other tricks
// taken out more than 3% (bench/README.md).
using Bytes32 = unsigned char __attribute__((vector_size(32)));
constexpr std::size_t kMostVectors = 8;

// Adds to `bad` the frame bytes of one period of kVectors vectors at `at`
// that differ from the length (lanes not 0). Vectors by reference: by value
// they would change the calling convention with the vector width.
template <std::size_t kVectors>
[[gnu::always_inline]] inline void add_bad_frames(const unsigned char* at, const Bytes32* frames,
                                                  const Bytes32& length, Bytes32& bad) {
  for (std::size_t i = 0; i < kVectors; ++i) {
    Bytes32 v;
    std::memcpy(&v, at + 32 * i, 32);
    bad |= (v ^ length) & frames[i];
  }
}
[[gnu::always_inline]] inline bool any(const Bytes32& v) {
  std::uint64_t lanes[4];
  std::memcpy(lanes, &v, sizeof lanes);
  return (lanes[0] | lanes[1] | lanes[2] | lanes[3]) != 0;
}

// The periods at `at` whose frame bytes all equal the length, up to
// `periods`: two periods tested as one while they are good.
template <std::size_t kVectors>
[[gnu::always_inline]] inline std::size_t good_periods(const unsigned char* at, std::size_t periods,
                                                       const Bytes32* frames,
                                                       const Bytes32& length) {
  constexpr std::size_t kPeriod = 32 * kVectors;
  std::size_t p = 0;
  for (; p + 2 <= periods; p += 2, at += 2 * kPeriod) {
    Bytes32 bad{};
    add_bad_frames<kVectors>(at, frames, length, bad);
    add_bad_frames<kVectors>(at + kPeriod, frames, length, bad);
    if (any(bad)) break;
  }
  for (; p < periods; ++p, at += kPeriod) {
    Bytes32 bad{};
    add_bad_frames<kVectors>(at, frames, length, bad);
    if (any(bad)) break;
  }
  return p;
}

// How many of the `whole` records of `m` data bytes at `at` have good
// frames, counted in whole periods; 0 when their period is too long.
[[gnu::target("avx2")]] std::size_t good_frames_avx2(const unsigned char* at, std::size_t m,
                                                     std::size_t whole) {
  const std::size_t size = m + 2;
  std::size_t period = size;  // bytes: the least multiple of both 32 and size
  while (period % 32 != 0) period += size;
  const std::size_t vectors = period / 32, records = period / size;
  if (vectors > kMostVectors) return 0;
  unsigned char mask[32 * kMostVectors] = {};
  for (std::size_t at_record = 0; at_record < period; at_record += size)
    mask[at_record] = mask[at_record + size - 1] = 0xFF;
  Bytes32 frames[kMostVectors];
  std::memcpy(frames, mask, sizeof frames);
  const Bytes32 length = Bytes32{} + static_cast<unsigned char>(m);
  const std::size_t periods = whole / records;
  std::size_t good = 0;
  switch (vectors) {
    case 1:
      good = good_periods<1>(at, periods, frames, length);
      break;
    case 2:
      good = good_periods<2>(at, periods, frames, length);
      break;
    case 3:
      good = good_periods<3>(at, periods, frames, length);
      break;
    case 4:
      good = good_periods<4>(at, periods, frames, length);
      break;
    case 5:
      good = good_periods<5>(at, periods, frames, length);
      break;
    case 6:
      good = good_periods<6>(at, periods, frames, length);
      break;
    case 7:
      good = good_periods<7>(at, periods, frames, length);
      break;
    default:
      good = good_periods<8>(at, periods, frames, length);
      break;
  }
  return good * records;
}

}  // namespace

std::size_t RecordFile::read_buffered(std::size_t m, std::size_t most,
                                      const unsigned char*& first) {
  if (!started_ || at_end_ || written_ || m < 1 || m > kSegment) return 0;
  const unsigned char* at = buffer_.get() + next_;
  const std::size_t size = m + 2;
  const std::size_t whole = std::min(most, (length_ - next_) / size);
  if (whole == 0 || at[0] != m) return 0;
  std::size_t k = 0;
  if (kernel() == Kernel::avx2) {
    k = good_frames_avx2(at, m, whole);
    if (k == whole || at[k * size] != m) {
      first = at;
      next_ += k * size;
      return k;
    }
  }
  // A record's trailing byte and the next record's length byte lie side by
  // side and are tested as one pair, eight pairs at a time. `k` records
  // have good frames and the length byte of the next is good.
  const auto pair_at = [&](std::size_t k) {
    std::uint16_t pair;
    std::memcpy(&pair, at + k * size + m + 1, 2);
    return pair;
  };
  const auto good = static_cast<std::uint16_t>(m * 0x0101u);
  for (; k + 8 < whole; k += 8) {
    unsigned bad = 0;
    for (std::size_t j = 0; j < 8; ++j) bad |= pair_at(k + j) ^ good;
    if (bad != 0) break;
  }
  while (k + 1 < whole && pair_at(k) == good) ++k;
  // Record k: its length byte is good; its trailing byte decides.
  const std::size_t n = k + (at[k * size + m + 1] == m ? 1 : 0);
  first = at;
  next_ += n * size;
  return n;
}

unsigned char* RecordFile::write_buffered(std::size_t m, std::size_t n) {
  if (m < 1 || m > kSegment || n > kBuffer / (m + 2)) return nullptr;
  if (!written_) start_writing();
  const std::size_t size = n * (m + 2);
  if (kBuffer - length_ < size && !flush(file_.fd)) write_failed(errno);
  unsigned char* first = buffer_.get() + length_;
  length_ += size;
  return first;
}

void RecordFile::release(Disposition d) {
  const int fd = file_.fd;
  file_.fd = -1;  // a fatal error while finishing must not come back here
  bool ok = true;
  int error = 0;
  // A file whose write failed lost records: no end mark may make it read
  // as complete, and it is not tried again.
  if (written_ && !failed_) {
    if (length_ == kBuffer) {
      ok = flush(fd);
      error = errno;
    }
    if (ok) {
      buffer_[length_++] = kEndMark;
      ok = flush(fd);
      error = errno;
    }
  }
  ::close(fd);
  if (!ok) write_failed(error);
  if (d == Disposition::remove && ::unlink(name_.c_str()) != 0) {
    fatal(Error::cannot_delete, Op::close, name_, std::strerror(errno));
  }
}

}  // namespace recio
