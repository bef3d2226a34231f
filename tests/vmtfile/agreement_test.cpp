// The scanner and the programs' record reader agree: what recio writes the
// scanner reads back, and the files the tests build read the same through
// recio (as emisinv reads them) and through the scanner.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "recio/files.h"
#include "test_records.h"
#include "vmtfile/frame_scan.h"
#include "vmtfile/vmt_values.h"
#include "vmtrecord/vmt_record.h"

namespace {

using vmtfile_test::Rec;

// The process id in the directory name keeps test processes running at the same time apart. A file
// left under the name is removed, so each use starts without one.
std::string scratch_file(const std::string& name) {
  const auto dir =
      std::filesystem::path(testing::TempDir()) / ("vmtfile-agree-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const auto path = dir / name;
  std::filesystem::remove(path);
  return path.string();
}

// The error_code form does not throw, so a failed clean-up cannot fail a test.
void remove_scratch_files() {
  std::error_code ec;
  std::filesystem::remove_all(
      std::filesystem::path(testing::TempDir()) / ("vmtfile-agree-" + std::to_string(getpid())),
      ec);
}

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

bool same(const vmtrecord::VmtRecord& a, const vmtrecord::VmtRecord& b) {
  return a.pgrid == b.pgrid && a.pcodes == b.pcodes && a.pvmt == b.pvmt && a.psped == b.psped &&
         a.ph == b.ph;
}

// The records the scanner finds, and how the file ends.
std::vector<vmtrecord::VmtRecord> scanned(const std::string& bytes, vmtfile::Frame& ending) {
  vmtfile::MemorySource source(
      {reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()});
  vmtfile::FrameScanner scanner(source);
  std::vector<vmtrecord::VmtRecord> records;
  // Collects records until the scanner returns some other kind, be it an end mark, a cut or a
  // corrupt record, and hands that kind back in `ending`. Each item is turned into a record before
  // next() is called again, since next() returns a reference.
  for (;;) {
    const vmtfile::FrameItem& item = scanner.next();
    if (item.kind != vmtfile::Frame::record) {
      ending = item.kind;
      return records;
    }
    records.push_back(vmtfile::record_from_bytes(item.head));
  }
}

// Two ordinary records, then the lower and upper limits of the field types. The lowest int is
// written as -2147483647 - 1 because 2147483648 does not fit an int literal.
const std::vector<vmtrecord::VmtRecord> kRecords = {{1917, 7225, 123456, 2346, 8},
                                                    {3341, 2231, 500, 4500, 1},
                                                    {-101, -15231, -2147483647 - 1, -32768, -1},
                                                    {32767, 32767, 2147483647, 32767, 32767}};

TEST(Agreement, ScannerReadsWhatRecioWrites) {
  const std::string path = scratch_file("written.vmt");
  recio::RecordFile& file = *recio::open_records(path, recio::OpenMode::new_file);
  for (const auto& r : kRecords) vmtrecord::write(file, r);
  recio::close(file);
  vmtfile::Frame ending{};
  // The file is closed before it is read back, so the scan sees the finished bytes, end mark
  // included.
  const auto got = scanned(slurp(path), ending);
  EXPECT_EQ(ending, vmtfile::Frame::end_mark);
  // Stops the test on a wrong count, because the loop below indexes kRecords by the scanner's
  // records.
  ASSERT_EQ(got.size(), kRecords.size());
  for (std::size_t i = 0; i < got.size(); ++i) EXPECT_TRUE(same(got[i], kRecords[i])) << i;
  remove_scratch_files();
}

TEST(Agreement, RecioReadsTheTestFilesAsTheScannerDoes) {
  std::vector<Rec> recs;
  for (const auto& r : kRecords) recs.push_back({r.pgrid, r.pcodes, r.pvmt, r.psped, r.ph});
  const std::string whole = vmtfile_test::vmt_file(recs);
  // The `false` leaves out the end mark, so that one more record and then the mark can be added by
  // hand. That record has 12 + 300 = 312 bytes, more than a single length byte can express.
  std::string long_record = vmtfile_test::vmt_file(recs, false);
  long_record += vmtfile_test::framed(vmtfile_test::data_of(recs[0]) + std::string(300, 'x'));
  long_record += '\x82';
  // The whole file has 1 + 4 * 14 + 1 = 58 bytes. Without its last byte it lacks just the end
  // mark; its first 20 bytes hold the file mark, one whole record and 5 bytes of the second. The
  // last two inputs hold no record at all.
  for (const std::string& bytes : {whole, whole.substr(0, whole.size() - 1), whole.substr(0, 20),
                                   long_record, std::string("\x4B\x82"), std::string()}) {
    const std::string path = scratch_file("read.vmt");
    std::ofstream(path, std::ios::binary) << bytes;
    recio::RecordFile& file = *recio::open_records(path, recio::OpenMode::existing);
    std::vector<vmtrecord::VmtRecord> by_recio;
    // Stops at the first status that is not ok, so a file that is cut short gives the records
    // before the cut, as the scanner's loop does.
    for (vmtrecord::VmtRecord r; vmtrecord::read(file, r) == recio::Status::ok;)
      by_recio.push_back(r);
    recio::close(file);
    vmtfile::Frame ending{};
    const auto by_scanner = scanned(bytes, ending);
    ASSERT_EQ(by_scanner.size(), by_recio.size()) << bytes.size() << " bytes";
    for (std::size_t i = 0; i < by_recio.size(); ++i) {
      EXPECT_TRUE(same(by_scanner[i], by_recio[i])) << i;
      // Compares the decoded VMT as well as the raw fields.
      const vmtrecord::VmtFields a = vmtrecord::decode(by_scanner[i]);
      EXPECT_EQ(a.vmt, vmtrecord::decode(by_recio[i]).vmt);
    }
  }
  remove_scratch_files();
}

}  // namespace
