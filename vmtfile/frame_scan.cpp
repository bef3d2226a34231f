/*
 * Walks a length-framed file one record per next() call, over a single buffer that get() and
 * skip() drain and refill() replaces. The first call also checks the file mark; from then on
 * scan_record() joins a record's segments, keeping its first bytes and counting the rest. The
 * first ending, good or bad, goes through finish() and is final. Results share one item, so the
 * next call overwrites them.
 */
#include "frame_scan.h"

#include <algorithm>
#include <cstring>

namespace vmtfile {

long MemorySource::read(std::span<unsigned char> to) {
  const std::size_t n = std::min(to.size(), bytes_.size() - next_);
  if (n > 0) std::memcpy(to.data(), bytes_.data() + next_, n);
  next_ += n;
  return static_cast<long>(n);
}

// Call it only with the buffer used up, since it overwrites the bytes. The new first byte is
// returned and already counted, hence next_ = 1 and the step of offset_. A failed read, or a count
// larger than the buffer, sticks: later calls return -1 without reading.
int FrameScanner::refill() {
  if (failed_) return -1;
  const long got = source_.read(std::span<unsigned char>(buffer_, sizeof buffer_));
  if (got < 0 || static_cast<unsigned long>(got) > sizeof buffer_) failed_ = true;
  if (got <= 0 || failed_) return -1;
  length_ = static_cast<std::size_t>(got);
  next_ = 1;
  ++offset_;
  return buffer_[0];
}

bool FrameScanner::skip(std::uint64_t n, std::uint64_t& skipped) {
  skipped = 0;
  while (skipped < n) {
    if (next_ == length_) {
      if (refill() < 0) return false;
      ++skipped;  // refill() hands over the new buffer's first byte
      continue;
    }
    const std::uint64_t take = std::min<std::uint64_t>(length_ - next_, n - skipped);
    next_ += static_cast<std::size_t>(take);
    offset_ += take;
    skipped += take;
  }
  return true;
}

// A failed read looks like the end of input to the callers, so it overrides the kind they pass.
const FrameItem& FrameScanner::finish(Frame kind) {
  item_.kind = failed_ ? Frame::read_failed : kind;
  item_.number = records_;
  ended_ = true;
  return item_;
}

const FrameItem& FrameScanner::next() {
  if (ended_) return item_;
  if (!started_) {
    started_ = true;
    const int mark = get();
    if (mark < 0) {
      item_.offset = 0;
      return finish(Frame::empty_file);
    }
    if (mark != kFileMark) {
      item_.offset = 0;
      item_.fault_at = 0;
      item_.found = static_cast<unsigned>(mark);
      return finish(Frame::not_record_file);
    }
  }
  return scan_record();
}

const FrameItem& FrameScanner::scan_record() {
  item_.offset = offset_;
  item_.length = 0;
  // Only the count is reset; head bytes past head_length may be left from an earlier record.
  item_.head_length = 0;
  int lead = get();
  if (lead < 0) return finish(Frame::no_end_mark);
  if (lead == kEndMark) {
    // Whatever follows the end mark is never read by the programs; count it.
    std::uint64_t rest = 0;
    // The count is larger than any input, so this stops at the end of input and its false result
    // is expected.
    skip(UINT64_MAX, rest);
    item_.length = rest;
    return finish(Frame::end_mark);
  }
  for (;;) {
    if (lead == kEndMark) {
      item_.fault_at = offset_ - 1;
      return finish(Frame::end_in_record);
    }
    if (lead > kEndMark) {
      item_.fault_at = offset_ - 1;
      item_.found = static_cast<unsigned>(lead);
      return finish(Frame::bad_length_byte);
    }
    const std::size_t n = lead == kContinued ? kSegment : static_cast<std::size_t>(lead);
    std::size_t i = 0;
    // The head fills across segments; once it is full, skip() passes over the remaining n - i
    // bytes.
    for (; i < n && item_.head_length < kHeadBytes; ++i) {
      const int b = get();
      if (b < 0) return finish(Frame::cut_in_record);
      item_.head[item_.head_length++] = static_cast<unsigned char>(b);
      ++item_.length;
    }
    std::uint64_t skipped = 0;
    const bool whole = skip(n - i, skipped);
    item_.length += skipped;
    if (!whole) return finish(Frame::cut_in_record);
    const int trail = get();
    if (trail < 0) return finish(Frame::cut_in_record);
    if (trail != lead) {
      // get() has already counted the byte, hence the - 1: with length byte 3 at offset 1 and data
      // at 2 to 4, a wrong trailing byte is reported at 5.
      item_.fault_at = offset_ - 1;
      item_.lead = static_cast<unsigned>(lead);
      item_.found = static_cast<unsigned>(trail);
      return finish(Frame::length_mismatch);
    }
    if (lead != kContinued) break;
    lead = get();
    if (lead < 0) return finish(Frame::cut_in_record);
  }
  item_.kind = Frame::record;
  item_.number = ++records_;
  return item_;
}

const char* describe(Frame kind) {
  switch (kind) {
    case Frame::record:
      return "a record";
    case Frame::end_mark:
      return "the end mark";
    case Frame::empty_file:
      return "an empty file";
    case Frame::no_end_mark:
      return "no end mark (the file is cut off)";
    case Frame::cut_in_record:
      return "the file is cut off inside a record";
    case Frame::end_in_record:
      return "an end mark inside a continued record";
    case Frame::not_record_file:
      return "not a VMT record file (no file mark)";
    case Frame::bad_length_byte:
      return "a corrupt length byte";
    case Frame::length_mismatch:
      return "a corrupt record (its length bytes disagree)";
    case Frame::read_failed:
      return "a read error";
  }
  return "an unknown ending";
}

}  // namespace vmtfile
