/*
 * Feeds byte strings, both well formed and damaged, to the frame scanner and checks which records
 * it finds and how it says the file ended. Most tests go through the scan helpers, which call
 * next() until an item is not a record, keeping the lengths passed on the way and the final item.
 * The byte sources vary how data arrives: all from memory, in small steps, or not at all. The last
 * test mixes plain_run() with next() on one scanner and expects the same records and numbering as
 * the input.
 */
#include "vmtfile/frame_scan.h"

#include <gtest/gtest.h>

#include <vector>

#include "test_records.h"

namespace {

using vmtfile::Frame;
using vmtfile::FrameItem;
using vmtfile_test::framed;
using vmtfile_test::Rec;
using vmtfile_test::vmt_file;

// A view, not a copy: the string must outlive the span and whatever source reads from it.
std::span<const unsigned char> bytes(const std::string& s) {
  return {reinterpret_cast<const unsigned char*>(s.data()), s.size()};
}

// Hands out its bytes a few at a time, to cross buffer refills anywhere.
class TrickleSource final : public vmtfile::ByteSource {
 public:
  TrickleSource(const std::string& s, std::size_t step) : s_(s), step_(step) {}
  long read(std::span<unsigned char> to) override {
    // Gives the least of the room offered, the step and what is left. At the end of the string
    // that is 0, which tells the scanner there is no more data, so step itself must not be 0.
    const std::size_t n = std::min({to.size(), step_, s_.size() - at_});
    for (std::size_t i = 0; i < n; ++i) to[i] = static_cast<unsigned char>(s_[at_ + i]);
    at_ += n;
    return static_cast<long>(n);
  }

 private:
  // Held by reference, so the string must outlive the source.
  const std::string& s_;
  std::size_t step_;
  std::size_t at_ = 0;
};

class FailingSource final : public vmtfile::ByteSource {
 public:
  // A negative count means failure, as distinct from the 0 that means end of data.
  long read(std::span<unsigned char>) override { return -1; }
};

struct Scan {
  std::vector<std::uint64_t> lengths;  // of each record
  FrameItem end;                       // the ending
};

Scan scan(vmtfile::ByteSource& source) {
  vmtfile::FrameScanner scanner(source);
  Scan s;
  for (;;) {
    const FrameItem& item = scanner.next();
    if (item.kind != Frame::record) {
      // Copied into the result because the scanner that returned the reference ends with this
      // function.
      s.end = item;
      return s;
    }
    s.lengths.push_back(item.length);
  }
}

Scan scan(const std::string& file) {
  vmtfile::MemorySource source(bytes(file));
  return scan(source);
}

const Rec kRecord{1917, 7225, 123456, 2346, 8};

TEST(FrameScan, WorkedExampleRecordBytes) {
  const std::string file = vmt_file({kRecord});
  // File mark 4B, length 0C (12), the fields low byte first (7D 07 is 1917, 40 E2 01 00 is
  // 123456), the length again, end mark 82. The size is passed because the zero bytes would
  // otherwise end the string early.
  const std::string expected("\x4B\x0C\x7D\x07\x39\x1C\x40\xE2\x01\x00\x2A\x09\x08\x00\x0C\x82",
                             16);
  ASSERT_EQ(file, expected);
  vmtfile::MemorySource source(bytes(file));
  vmtfile::FrameScanner scanner(source);
  const FrameItem& item = scanner.next();
  ASSERT_EQ(item.kind, Frame::record);
  EXPECT_EQ(item.number, 1u);
  EXPECT_EQ(item.offset, 1u);
  EXPECT_EQ(item.length, 12u);
  ASSERT_EQ(item.head_length, 12u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(item.head), 12), expected.substr(2, 12));
  const FrameItem& end = scanner.next();
  EXPECT_EQ(end.kind, Frame::end_mark);
  EXPECT_EQ(end.number, 1u);
  // Byte 0 is the file mark and the record takes 1 to 14, so the end mark is at 15. For an ending,
  // number counts the records before it and length the bytes after it.
  EXPECT_EQ(end.offset, 15u);
  EXPECT_EQ(end.length, 0u);
  EXPECT_EQ(scanner.next().kind, Frame::end_mark) << "the ending stays";
}

TEST(FrameScan, RecordLengthsAcrossSegments) {
  std::string file = "\x4B";
  // Data is split into segments of at most 128 bytes, so the sizes lie at, just under and just
  // over that limit; 256 fills two segments exactly and 300 needs three.
  const std::vector<std::size_t> sizes = {0, 1, 12, 127, 128, 129, 256, 300};
  for (std::size_t n : sizes) file += framed(std::string(n, '\x55'));
  file += '\x82';
  const Scan s = scan(file);
  EXPECT_EQ(s.end.kind, Frame::end_mark);
  ASSERT_EQ(s.lengths.size(), sizes.size());
  for (std::size_t i = 0; i < sizes.size(); ++i) EXPECT_EQ(s.lengths[i], sizes[i]) << i;
  // 129 bytes: 81, 128 bytes, 81, 01, 1 byte, 01.
  EXPECT_EQ(framed(std::string(129, 'a')).size(), 133u);
}

TEST(FrameScan, Endings) {
  const std::string two = vmt_file({kRecord, kRecord});  // 30 bytes
  std::string mismatch = two;
  mismatch[14] = '\x0D';  // trailing length byte of record 1
  std::string bad_length = two;
  // C8 is 200, above the largest value a length byte may take.
  bad_length[15] = '\xC8';  // leading length byte of record 2
  std::string end_inside = "\x4B" + framed(std::string(200, 'x'));
  // Keeps the file mark, 81, 128 data bytes and the closing 81, which says that the record goes
  // on. The end mark added next thus stands at byte 131, where a further segment's length byte is
  // due.
  end_inside.resize(1 + 130);
  end_inside += '\x82';
  struct Case {
    const char* what;
    std::string file;
    Frame kind;
    // Complete records before the ending; where the end mark is or should be, or where the broken
    // record starts; and the offending byte, with 0 for not checked.
    std::uint64_t records, offset, fault_at;
  };
  // Record 1 takes bytes 1 to 14 and record 2 bytes 15 to 28. Cutting to 29 bytes therefore loses
  // only the end mark, while cutting to 28 loses record 2's trailing length byte, so only one
  // record counts and the offset falls back to 15.
  const Case cases[] = {
      {"complete", two, Frame::end_mark, 2, 29, 0},
      {"empty file", "", Frame::empty_file, 0, 0, 0},
      {"only marks", "\x4B\x82", Frame::end_mark, 0, 1, 0},
      {"file mark only", "\x4B", Frame::no_end_mark, 0, 1, 0},
      {"cut after a record", two.substr(0, 29), Frame::no_end_mark, 2, 29, 0},
      {"cut in the data", two.substr(0, 20), Frame::cut_in_record, 1, 15, 0},
      {"cut before the trailing byte", two.substr(0, 28), Frame::cut_in_record, 1, 15, 0},
      {"cut after a full segment", end_inside.substr(0, 131), Frame::cut_in_record, 0, 1, 0},
      {"end mark in a continued record", end_inside, Frame::end_in_record, 0, 1, 131},
      {"text file", "hello\n", Frame::not_record_file, 0, 0, 0},
      {"trailing byte differs", mismatch, Frame::length_mismatch, 0, 1, 14},
      {"length byte above 130", bad_length, Frame::bad_length_byte, 1, 15, 15},
  };
  for (const Case& c : cases) {
    const Scan s = scan(c.file);
    EXPECT_EQ(s.end.kind, c.kind) << c.what;
    EXPECT_EQ(s.end.number, c.records) << c.what;
    EXPECT_EQ(s.lengths.size(), c.records) << c.what;
    EXPECT_EQ(s.end.offset, c.offset) << c.what;
    if (c.fault_at != 0) {
      EXPECT_EQ(s.end.fault_at, c.fault_at) << c.what;
    }
  }
}

TEST(FrameScan, FaultBytesAreReported) {
  std::string file = vmt_file({kRecord});
  file[14] = '\x0D';
  Scan s = scan(file);
  // On a mismatch lead is the length byte before the data and found the one after it; for a file
  // that does not start with the file mark, found is its first byte.
  EXPECT_EQ(s.end.lead, 0x0Cu);
  EXPECT_EQ(s.end.found, 0x0Du);
  s = scan("<svg");
  EXPECT_EQ(s.end.found, static_cast<unsigned>('<'));
}

TEST(FrameScan, BytesAfterTheEndMarkAreCounted) {
  const Scan s = scan(vmt_file({kRecord}) + "junk");
  EXPECT_EQ(s.end.kind, Frame::end_mark);
  EXPECT_EQ(s.end.length, 4u);
}

TEST(FrameScan, SameResultWhateverTheReadSizes) {
  // More than one buffer of records, with a long record in the middle.
  std::vector<Rec> records(6000, kRecord);
  // False leaves off the end mark so that more records can follow; it is added by hand below.
  std::string file = vmt_file(records, false);
  file += framed(std::string(1000, 'z'));
  file += framed(vmtfile_test::data_of(kRecord));
  file += '\x82';
  for (std::size_t step : {1u, 7u, 128u, 65536u}) {
    TrickleSource source(file, step);
    const Scan s = scan(source);
    EXPECT_EQ(s.end.kind, Frame::end_mark) << step;
    ASSERT_EQ(s.lengths.size(), 6002u) << step;
    // The long record comes after 6000 usual ones, so its index is 6000, and one usual record
    // after it shows that the scan picks up again.
    EXPECT_EQ(s.lengths[6000], 1000u) << step;
    EXPECT_EQ(s.end.offset, file.size() - 1) << step;
  }
}

TEST(FrameScan, ReadFailureEndsTheScan) {
  FailingSource source;
  // No byte arrives here either, yet the ending must differ from that of an empty file.
  EXPECT_EQ(scan(source).end.kind, Frame::read_failed);
}

}  // namespace

namespace {

// The usual records taken in runs give what next() gives, record for
// record and numbered alike, across buffer refills and odd records.
TEST(FrameScan, PlainRunsReadAsNextDoes) {
  std::vector<Rec> records;
  // The VMT differs in each record, so one lost, repeated or out of place shows in the comparison
  // at the end.
  for (int i = 0; i < 12000; ++i)
    records.push_back({static_cast<std::int16_t>(i), static_cast<std::int16_t>(i * 7), i * 1001,
                       static_cast<std::int16_t>(i % 5000), static_cast<std::int16_t>(i % 24)});
  std::string file = vmt_file({records.begin(), records.begin() + 6000}, false);
  file += framed(vmtfile_test::data_of(records[6000]) + "tail");  // 16 bytes: no plain record
  for (std::size_t i = 6001; i < records.size(); ++i)
    file += framed(vmtfile_test::data_of(records[i]));
  file += '\x82';
  // With steps of 5 no read holds a whole record; with 14, the file mark shifts each read so that
  // it ends one byte short of a record's end.
  for (std::size_t step : {5u, 14u, 1000u, 65536u}) {
    TrickleSource source(file, step);
    vmtfile::FrameScanner scanner(source);
    std::vector<std::string> got;
    std::uint64_t numbered = 0;
    for (;;) {
      const unsigned char* at = nullptr;
      const std::size_t n = scanner.plain_run(at);
      // Records in a run lie kPlainBytes apart, and the 1 skips the leading length byte to reach
      // the 12 data bytes.
      for (std::size_t i = 0; i < n; ++i)
        got.emplace_back(reinterpret_cast<const char*>(at + i * vmtfile::kPlainBytes + 1), 12);
      if (n > 0) {
        numbered += n;
        EXPECT_EQ(scanner.records(), numbered);
        // Runs are tried again until one comes back empty; only then does next() take a single
        // item, be it the odd record, a usual one or the ending.
        continue;
      }
      const FrameItem& item = scanner.next();
      if (item.kind != Frame::record) {
        EXPECT_EQ(item.kind, Frame::end_mark);
        break;
      }
      EXPECT_EQ(item.number, ++numbered);
      // Takes 12 bytes even of the 16-byte record, dropping its tail, so it too compares equal to
      // its source record.
      got.emplace_back(reinterpret_cast<const char*>(item.head), 12);
    }
    ASSERT_EQ(got.size(), records.size()) << step;
    for (std::size_t i = 0; i < records.size(); ++i)
      ASSERT_EQ(got[i], vmtfile_test::data_of(records[i])) << step << " record " << i + 1;
  }
}

}  // namespace
