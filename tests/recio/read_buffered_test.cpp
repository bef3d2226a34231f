// Whole records taken straight out of the read buffer: only records of the
// asked size with good frames, never past the buffer, and read() takes over
// wherever they stop.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "recio/files.h"
#include "scratch.h"
#include "vmtrecord/vmt_record.h"

namespace recio {
namespace {

using vmtrecord::VmtRecord;

constexpr std::size_t kSize = vmtrecord::kVmtRecordBytes;

VmtRecord numbered(int i) {
  return {static_cast<std::int16_t>(i), 2, i * 7, 4, static_cast<std::int16_t>(i % 24 + 1)};
}

class ReadBuffered : public ::testing::Test {
 protected:
  std::string path(const char* name) const { return scratch_.path(name); }
  test_support::Scratch scratch_;
};

// Reads the whole file, records taken from the buffer where it gives them
// and with read() elsewhere; the numbers of the records, in order.
std::vector<int> read_all(RecordFile& f, std::size_t most, std::size_t* buffered = nullptr) {
  std::vector<int> pgrid;
  while (true) {
    const unsigned char* first = nullptr;
    const std::size_t n = f.read_buffered(kSize, most, first);
    EXPECT_LE(n, most);
    for (std::size_t i = 0; i < n; ++i) {
      const unsigned char* at = first + i * (kSize + 2);
      EXPECT_EQ(at[0], kSize);
      EXPECT_EQ(at[kSize + 1], kSize);
      pgrid.push_back(vmtrecord::record_from_bytes(at + 1).pgrid);
    }
    if (buffered) *buffered += n;
    if (n > 0) continue;
    VmtRecord r;
    if (vmtrecord::read(f, r) != Status::ok) break;
    pgrid.push_back(r.pgrid);
  }
  return pgrid;
}

TEST_F(ReadBuffered, RecordsAcrossManyBuffersComeOutInOrder) {
  RecordFile& out = *open_records(path("many"), OpenMode::new_file);
  constexpr int kRecords = 12000;  // about 2.6 buffers of 64 KiB
  for (int i = 0; i < kRecords; ++i) vmtrecord::write(out, numbered(i));
  close(out);

  RecordFile& in = *open_records(path("many"), OpenMode::existing);
  const unsigned char* first = nullptr;
  EXPECT_EQ(in.read_buffered(kSize, 100, first), 0u);  // the file mark is not yet read
  std::size_t buffered = 0;
  const std::vector<int> got = read_all(in, 333, &buffered);
  ASSERT_EQ(got.size(), static_cast<std::size_t>(kRecords));
  for (int i = 0; i < kRecords; ++i) ASSERT_EQ(got[i], i);
  EXPECT_GT(buffered, kRecords - 10u);
  EXPECT_EQ(in.read_buffered(kSize, 100, first), 0u);  // at the end it stays there
  close(in);
}

TEST_F(ReadBuffered, StopsAtRecordsOfOtherSizesAndBadFrames) {
  RecordFile& out = *open_records(path("mixed"), OpenMode::new_file);
  for (int i = 0; i < 20; ++i) vmtrecord::write(out, numbered(i));
  std::vector<std::byte> big(300, std::byte{1});
  out.write_record(big);  // read() reads its first 12 bytes
  for (int i = 20; i < 30; ++i) vmtrecord::write(out, numbered(i));
  std::vector<std::byte> small(8, std::byte{2});
  out.write_record(small);  // too short: read() stops the program
  close(out);

  RecordFile& in = *open_records(path("mixed"), OpenMode::existing);
  VmtRecord r;
  ASSERT_EQ(vmtrecord::read(in, r), Status::ok);
  const unsigned char* first = nullptr;
  EXPECT_EQ(in.read_buffered(kSize, 5, first), 5u);
  EXPECT_EQ(vmtrecord::record_from_bytes(first + 1).pgrid, 1);
  EXPECT_EQ(in.read_buffered(kSize, 100, first), 14u);
  EXPECT_EQ(vmtrecord::record_from_bytes(first + 13 * (kSize + 2) + 1).pgrid, 19);
  EXPECT_EQ(in.read_buffered(kSize, 100, first), 0u);
  ASSERT_EQ(vmtrecord::read(in, r), Status::ok);
  EXPECT_EQ(r.pgrid, 0x0101);
  EXPECT_EQ(in.read_buffered(kSize, 100, first), 10u);
  EXPECT_EQ(in.read_buffered(kSize, 100, first), 0u);
  EXPECT_EXIT(vmtrecord::read(in, r), ::testing::ExitedWithCode(1), "F6203");
  close(in);
}

TEST_F(ReadBuffered, RecordWithAWrongTrailingByteIsLeftToRead) {
  RecordFile& out = *open_records(path("trailer"), OpenMode::new_file);
  for (int i = 0; i < 40; ++i) vmtrecord::write(out, numbered(i));
  close(out);
  // The trailing length byte of record 25 (counting from 0) made 13.
  std::fstream f(path("trailer"), std::ios::in | std::ios::out | std::ios::binary);
  f.seekp(1 + 25 * (kSize + 2) + kSize + 1);
  f.put(13);
  f.close();

  RecordFile& in = *open_records(path("trailer"), OpenMode::existing);
  VmtRecord r;
  ASSERT_EQ(vmtrecord::read(in, r), Status::ok);
  const unsigned char* first = nullptr;
  EXPECT_EQ(in.read_buffered(kSize, 100, first), 24u);  // records 1 to 24
  EXPECT_EXIT(vmtrecord::read(in, r), ::testing::ExitedWithCode(1), "F6202");
  close(in);
}

// The frames are tested many records at a time: a bad frame anywhere among
// them, either byte, stops the records taken exactly before its record, and
// `most` still bounds them.
TEST_F(ReadBuffered, BadFrameAtEachPlaceStopsJustBeforeIt) {
  constexpr int kRecords = 80;
  RecordFile& out = *open_records(path("clean"), OpenMode::new_file);
  for (int i = 0; i < kRecords; ++i) vmtrecord::write(out, numbered(i));
  close(out);
  std::ifstream clean(path("clean"), std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(clean)), {});
  for (int bad = 1; bad < kRecords - 1; ++bad) {
    for (const bool trailing : {false, true}) {
      for (const std::size_t most : {1000u, 15u, 16u, 17u, 33u}) {
        SCOPED_TRACE(::testing::Message()
                     << "record " << bad << (trailing ? " trailing" : " leading") << " most "
                     << most);
        std::string changed = bytes;
        changed[1 + bad * (kSize + 2) + (trailing ? kSize + 1 : 0)] = 13;
        std::ofstream(path("bad"), std::ios::binary | std::ios::trunc) << changed;
        RecordFile& in = *open_records(path("bad"), OpenMode::existing);
        VmtRecord r;
        ASSERT_EQ(vmtrecord::read(in, r), Status::ok);
        const unsigned char* first = nullptr;
        const std::size_t n = in.read_buffered(kSize, most, first);
        ASSERT_EQ(n, std::min<std::size_t>(most, bad - 1));
        for (std::size_t i = 0; i < n; ++i)
          ASSERT_EQ(vmtrecord::record_from_bytes(first + i * (kSize + 2) + 1).pgrid,
                    static_cast<int>(i) + 1);
        close(in);
      }
    }
  }
}

// The frame test knows no record size: for records of other sizes, those
// whose frames repeat every few vectors and those whose frames do not, a
// bad frame byte stops the records taken just before its record.
TEST_F(ReadBuffered, BadFrameStopsJustBeforeItForEveryRecordSize) {
  constexpr int kRecords = 70;
  for (const std::size_t m : {1u, 2u, 6u, 10u, 12u, 14u, 26u, 30u, 46u, 127u, 128u}) {
    const std::size_t size = m + 2;
    std::string bytes(1, static_cast<char>(RecordFile::kFileMark));
    for (int i = 0; i < kRecords; ++i) {
      bytes += static_cast<char>(m);
      for (std::size_t b = 0; b < m; ++b) bytes += static_cast<char>((i + b) & 0x7F);
      bytes += static_cast<char>(m);
    }
    bytes += static_cast<char>(RecordFile::kEndMark);
    for (const int bad : {-1, 1, 2, 15, 16, 17, 31, 32, 33, 47, 69}) {
      for (const bool trailing : {false, true}) {
        SCOPED_TRACE(::testing::Message()
                     << "size " << m << " record " << bad << (trailing ? " trailing" : " leading"));
        std::string changed = bytes;
        if (bad >= 0)
          changed[1 + bad * size + (trailing ? size - 1 : 0)] = static_cast<char>(m + 1);
        std::ofstream(path("sizes"), std::ios::binary | std::ios::trunc) << changed;
        RecordFile& in = *open_records(path("sizes"), OpenMode::existing);
        std::vector<std::byte> record(m);
        ASSERT_EQ(in.read_record(record), Status::ok);
        const unsigned char* first = nullptr;
        const std::size_t n = in.read_buffered(m, 1000, first);
        ASSERT_EQ(n, bad < 0 ? static_cast<std::size_t>(kRecords - 1)
                             : static_cast<std::size_t>(bad - 1));
        for (std::size_t i = 0; i < n; ++i)
          ASSERT_EQ(first[i * size + 1], static_cast<unsigned char>((i + 1) & 0x7F));
        close(in);
      }
    }
  }
}

// Records put straight into the write buffer: the file mark comes first
// when they open the file, the buffer is written out to make room, and they
// lie among write()'s records in the order of the calls.
TEST_F(ReadBuffered, RecordsPutInTheWriteBufferReadBackInOrder) {
  RecordFile& out = *open_records(path("put"), OpenMode::new_file);
  int next = 0;
  const auto put = [&](std::size_t n) {
    unsigned char* to = out.write_buffered(kSize, n);
    ASSERT_NE(to, nullptr);
    for (std::size_t i = 0; i < n; ++i, to += kSize + 2) {
      const VmtRecord r = numbered(next++);
      to[0] = to[kSize + 1] = kSize;
      std::memcpy(to + 1, &r, kSize);
    }
  };
  put(3);  // before any write()
  for (int round = 0; round < 40; ++round) {
    put(static_cast<std::size_t>(round * 61 % 2400));  // up to a link's 24 x 100 records
    vmtrecord::write(out, numbered(next++));
  }
  put(0);
  // More than the buffer holds, or records longer than one segment: none.
  EXPECT_EQ(out.write_buffered(kSize, 70000), nullptr);
  EXPECT_EQ(out.write_buffered(129, 1), nullptr);
  EXPECT_EQ(out.write_buffered(0, 1), nullptr);
  close(out);

  RecordFile& in = *open_records(path("put"), OpenMode::existing);
  const std::vector<int> got = read_all(in, 1000);
  close(in);
  ASSERT_EQ(got.size(), static_cast<std::size_t>(next));
  for (int i = 0; i < next; ++i) ASSERT_EQ(got[i], static_cast<std::int16_t>(i));
}

}  // namespace
}  // namespace recio
