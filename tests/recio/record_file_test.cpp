/*
 * Checks how unformatted record files are laid out on disk and what reading does with whole, cut
 * and corrupt ones. Files are made either through the library or byte by byte with spit(), then
 * looked at from the other side: raw with slurp(), or through open_records() and read(). Failures
 * that end the program run in a child process, so the test itself goes on and can look at the
 * files left behind. The paths lie in the fixture's scratch directory, and a file has to be closed
 * before its bytes are compared.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "child.h"
#include "recio/files.h"
#include "scratch.h"
#include "vmtrecord/vmt_record.h"

namespace recio {
namespace {

// The VMT record serves as a sample record of 12 bytes.
using vmtrecord::VmtFields;
using vmtrecord::VmtRecord;

using Bytes = std::vector<unsigned char>;

// Binary mode keeps the bytes as they are on disk, which the exact size checks rely on. A file
// that can't be opened also gives an empty result.
Bytes slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// The stream is a temporary, so it is flushed and closed at the end of the statement and the file
// is complete before a test opens it.
void spit(const std::string& path, const Bytes& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

class RecordFileTest : public ::testing::Test {
 protected:
  std::string path(const char* name) const { return scratch_.path(name); }

  // The bytes on disk of a file holding one record of each size.
  Bytes written(const std::vector<std::size_t>& sizes) {
    // OpenMode::new_file refuses a name that exists (F6302), so the file is removed again below;
    // without that the second call in one test would end the program.
    RecordFile& f = *open_records(path("out"), OpenMode::new_file);
    for (std::size_t size : sizes) {
      std::vector<std::byte> data(size);
      // The values wrap after 255, so a record of 300 bytes also holds 0x4B and 0x82 as data.
      // Marks can therefore not be found by searching, only by walking the frames.
      for (std::size_t i = 0; i < size; ++i) data[i] = static_cast<std::byte>(i);
      f.write_record(data);
    }
    close(f);
    Bytes b = slurp(path("out"));
    std::remove(path("out").c_str());
    return b;
  }
  test_support::Scratch scratch_;
  // Refers into scratch_, so it must stay declared after it: members are initialised in the order
  // of their declaration.
  const std::string& dir_ = scratch_.dir();
};

// Leading and trailing length bytes of each segment of the only record.
std::vector<int> frame_of(const Bytes& file) {
  // Needs a file that is not empty, as size() - 1 is unsigned and would wrap. The walk starts
  // after the file mark and stops before the end mark. A length of 0x81 stands for 128 data bytes
  // with another segment to follow; other values are the data length itself.
  std::vector<int> lengths;
  std::size_t at = 1;
  while (at < file.size() - 1) {
    const int l = file[at];
    const std::size_t n = l == 0x81 ? 128 : static_cast<std::size_t>(l);
    lengths.push_back(l);
    EXPECT_EQ(file[at + 1 + n], l);
    // Data plus the two length bytes: from 1, a full segment leads to 1 + 130 = 131.
    at += n + 2;
  }
  return lengths;
}

TEST_F(RecordFileTest, FramingOfRecordSizes) {
  // A record of exactly 128 bytes is a single 0x80 segment; one byte more needs a continued one.
  // 300 bytes split into 128 + 128 + 44, and 44 is 0x2C. The file size adds two length bytes for
  // each segment and the two marks.
  struct {
    std::size_t size;
    std::vector<int> segments;
    std::size_t file_bytes;
  } cases[] = {
      {0, {0x00}, 4},
      {12, {0x0C}, 16},
      {128, {0x80}, 132},
      {129, {0x81, 0x01}, 1 + 130 + 3 + 1},
      {300, {0x81, 0x81, 0x2C}, 1 + 130 + 130 + 46 + 1},
  };
  for (const auto& c : cases) {
    const Bytes b = written({c.size});
    // Must be an ASSERT: front(), back() and frame_of() below need bytes to look at.
    ASSERT_EQ(b.size(), c.file_bytes) << c.size;
    EXPECT_EQ(b.front(), 0x4B);
    EXPECT_EQ(b.back(), 0x82);
    EXPECT_EQ(frame_of(b), c.segments) << c.size;
  }
  EXPECT_EQ(written({}).size(), 0u);  // created and closed with no record: empty
}

TEST_F(RecordFileTest, VmtRecordBytesAndRoundTrip) {
  RecordFile& f = *open_records(path("vmt"), OpenMode::new_file);
  write(f, VmtRecord{1917, 7225, 123456, 2346, 8});
  write(f, VmtRecord{-1, -2, -3, -4, -5});
  close(f);
  const Bytes b = slurp(path("vmt"));
  // File mark, two records of 12 + 2 bytes, end mark: 1 + 14 + 14 + 1 = 30.
  ASSERT_EQ(b.size(), 30u);
  const Bytes first(b.begin(), b.begin() + 15);
  // Numbers lie low byte first: 1917 is 0x077D, stored as 7D 07, and 123456 is 0x0001E240, stored
  // as 40 E2 01 00.
  EXPECT_EQ(first, (Bytes{0x4B, 0x0C, 0x7D, 0x07, 0x39, 0x1C, 0x40, 0xE2, 0x01, 0x00, 0x2A, 0x09,
                          0x08, 0x00, 0x0C}));
  EXPECT_EQ(b.back(), 0x82);

  RecordFile& in = *open_records(path("vmt"), OpenMode::existing);
  VmtRecord r;
  ASSERT_EQ(read(in, r), Status::ok);
  // Several fields share one number: 1917 splits into 19 and 17, and 7225 into 7, 2, 2 and 5. The
  // last two quantities are stored in hundredths, so 123456 gives 1234.56.
  const VmtFields d = decode(r);
  EXPECT_EQ(d.east, 19);
  EXPECT_EQ(d.north, 17);
  EXPECT_EQ(d.county, 7);
  EXPECT_EQ(d.state, 2);
  EXPECT_EQ(d.fclass, 2);
  EXPECT_EQ(d.area, 5);
  EXPECT_EQ(d.vmt, 1234.56f);
  EXPECT_EQ(d.speed, 23.46f);
  EXPECT_EQ(d.hour, 8);
  ASSERT_EQ(read(in, r), Status::ok);
  EXPECT_EQ(r.pvmt, -3);
  EXPECT_EQ(read(in, r), Status::end_of_file);
  // Asked twice on purpose: the end of the file has to be reported again, not turned into an error
  // or a record.
  EXPECT_EQ(read(in, r), Status::end_of_file);
  close(in);
}

TEST_F(RecordFileTest, ReadingEndsCleanlyOnEmptyMarkedAndCutFiles) {
  const Bytes record{0x0C, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 0x0C};
  // One whole record, then a length byte with only 6 of its 12 data bytes. The whole record still
  // counts and the piece is taken as the end of the file.
  Bytes cut{0x4B};
  cut.insert(cut.end(), record.begin(), record.end());
  cut.insert(cut.end(), record.begin(), record.begin() + 7);  // killed mid-record
  const struct {
    const char* name;
    Bytes bytes;
    int records;
  } cases[] = {
      {"empty", {}, 0},
      {"marks", {0x4B, 0x82}, 0},
      {"cut", cut, 1},
      {"no-end-mark", Bytes{0x4B, 0x0C, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 0x0C}, 1},
      {"cut-before-trailer", Bytes{0x4B, 0x0C, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, 0},
  };
  // A missing end mark costs no record, but a missing trailing length byte does, even with all 12
  // data bytes present: the record isn't known to be whole.
  for (const auto& c : cases) {
    spit(path(c.name), c.bytes);
    RecordFile& f = *open_records(path(c.name), OpenMode::existing);
    VmtRecord r;
    int n = 0;
    while (read(f, r) == Status::ok) ++n;
    EXPECT_EQ(n, c.records) << c.name;
    close(f);
  }
}

TEST_F(RecordFileTest, LongerRecordsAreSkippedPastTheItems) {
  RecordFile& f = *open_records(path("mixed"), OpenMode::new_file);
  std::vector<std::byte> big(300, std::byte{7});
  f.write_record(big);
  write(f, VmtRecord{1, 2, 3, 4, 5});
  close(f);
  RecordFile& in = *open_records(path("mixed"), OpenMode::existing);
  std::int32_t a = 0, b = 0;
  // The other 292 bytes cross two segment boundaries and must be skipped, or the next read would
  // start inside this record. Equal bytes make the expected value independent of byte order.
  ASSERT_EQ(in.read(a, b), Status::ok);  // 8 of 300 bytes
  EXPECT_EQ(a, 0x07070707);
  VmtRecord r;
  ASSERT_EQ(read(in, r), Status::ok);
  EXPECT_EQ(r.ph, 5);
  close(in);
}

TEST_F(RecordFileTest, CorruptFilesAreFatalOnTheFirstBadRead) {
  // In order: a first byte that is no file mark, a trailing length that differs from the leading
  // one (0x0D against 0x0C), a record of 8 bytes where 12 are asked for, and a length byte above
  // 0x81. In the patterns, .* takes up the scratch directory before the name.
  const struct {
    const char* name;
    Bytes bytes;
    const char* report;
  } cases[] = {
      {"text", {'h', 'e', 'l', 'l', 'o', '\n'}, "F6201: READ\\(.*text\\)"},
      {"trailer", Bytes{0x4B, 0x0C, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 0x0D, 0x82},
       "F6202: READ\\(.*trailer\\)"},
      {"short", Bytes{0x4B, 0x08, 1, 2, 3, 4, 5, 6, 7, 8, 0x08, 0x82}, "F6203: READ\\(.*short\\)"},
      {"length", Bytes{0x4B, 0xC0, 1, 2, 0x82}, "F6202"},
  };
  for (const auto& c : cases) {
    spit(path(c.name), c.bytes);
    // The block runs in a child process, so its exit leaves this loop free to go on to the next
    // case.
    EXPECT_EXIT(
        {
          RecordFile& f = *open_records(path(c.name), OpenMode::existing);
          VmtRecord r;
          while (read(f, r) == Status::ok) {
          }
        },
        ::testing::ExitedWithCode(1), c.report)
        << c.name;
  }
}

TEST_F(RecordFileTest, FatalErrorStillWritesTheEndMark) {
  // The child writes two records, then fails to open a missing input.
  const auto r =
      test_support::run_child(RECIO_PROBE, {"newrec:out.vmt:2", "readint:missing"}, "", dir_);
  // The probe never closes out.vmt itself, so the end mark checked below must come from the fatal
  // stop closing the files still open.
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "\r\nrun-time error F6301: OPEN(missing)\r\n- file does not exist\r\n");
  const Bytes b = slurp(path("out.vmt"));
  ASSERT_EQ(b.size(), 30u);
  EXPECT_EQ(b.back(), 0x82);
  // The file reads back completely.
  const auto back = test_support::run_child(RECIO_PROBE, {"readrec:out.vmt", "stop"}, "", dir_);
  EXPECT_EQ(back.err, "records=2\n");
  EXPECT_EQ(back.status, 0);
}

// A file whose write failed lost records: it gets no further write, so no
// end mark follows the cut and the run has one report, not one more for
// the same file at its close.
TEST_F(RecordFileTest, FailedWriteLeavesTheFileCutWithOneReport) {
  // 6000 records of 14 bytes make about 84,000 bytes, far beyond the limit of 1000 set for the
  // child.
  const auto r = test_support::run_child(RECIO_PROBE, {"newrec:out.vmt:6000", "stop"}, "", dir_,
                                         false, {.file_size = 1000});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "\r\nrun-time error F6402: WRITE(out.vmt)\r\n- the disk did not accept the write (File "
            "too large)\r\n");
  const Bytes b = slurp(path("out.vmt"));
  // The cut falls inside a record: after the file mark, 71 records take 994 bytes and 5 bytes of
  // the next one remain. The last byte is thus data, and an end mark there could only come from a
  // later write.
  ASSERT_EQ(b.size(), 1000u);
  EXPECT_NE(b.back(), 0x82);
}

}  // namespace
}  // namespace recio
