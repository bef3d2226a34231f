/*
 * Checks text files as the library reads, rewrites, opens and closes them, comparing the bytes on
 * disk before and after. Input is put down with spit(), moved through a TextFile with a
 * RecordLayout, and looked at with slurp() once the file is closed. Calls that must end the
 * program run in child processes, which share the disk but not the memory of the test, so a file
 * can be checked afterwards for damage.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "child.h"
#include "recio/files.h"
#include "recio/transfer.h"
#include "scratch.h"

namespace recio {
namespace {

// Binary on both sides, so that carriage returns and line feeds are compared exactly as stored.
std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void spit(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

class TextFileTest : public ::testing::Test {
 protected:
  std::string path(const char* name) const { return scratch_.path(name); }
  test_support::Scratch scratch_;
  // Bound to a member of scratch_, which must therefore be declared first.
  const std::string& dir_ = scratch_.dir();
};

// A carriage return ends the record's text, and what follows up to the line feed is dropped:
// "two\rjunk\n" is one record, "two". Short records are filled with blanks to the ten characters
// asked for. The last line counts as a record though no line feed ends it.
TEST_F(TextFileTest, RecordsEndAtLineFeedAndCarriageReturn) {
  spit(path("in"), "one\r\ntwo\rjunk\nthree");  // last line without a line end
  TextFile& f = *open_text(path("in"), OpenMode::existing);
  const RecordLayout a10("A10");
  std::array<char, 10> text{};
  ASSERT_EQ(read(f, a10, text), Status::ok);
  EXPECT_EQ(std::string(text.data(), 10), "one       ");
  ASSERT_EQ(read(f, a10, text), Status::ok);
  EXPECT_EQ(std::string(text.data(), 10), "two       ");
  ASSERT_EQ(read(f, a10, text), Status::ok);
  EXPECT_EQ(std::string(text.data(), 10), "three     ");
  EXPECT_EQ(read(f, a10, text), Status::end_of_file);
  EXPECT_EQ(read(f, a10, text), Status::end_of_file);
  close(f);
  EXPECT_EQ(slurp(path("in")), "one\r\ntwo\rjunk\nthree");  // only read: unchanged
}

TEST_F(TextFileTest, StepBackRereadsTheLastRecord) {
  std::string lines;
  for (int i = 1; i <= 9; ++i) lines += "    " + std::to_string(i) + "\n";
  spit(path("in"), lines);
  TextFile& f = *open_text(path("in"), OpenMode::existing);
  const RecordLayout i5("I5");
  std::int32_t v = 0;
  for (int i = 1; i <= 5; ++i) ASSERT_EQ(read(f, i5, v), Status::ok);
  step_back(f);
  ASSERT_EQ(read(f, i5, v), Status::ok);
  EXPECT_EQ(v, 5);
  // After record 5 was read again, the first step returns to its start and the second to the start
  // of record 4, so steps add up without a read between them.
  step_back(f);
  step_back(f);
  ASSERT_EQ(read(f, i5, v), Status::ok);
  EXPECT_EQ(v, 4);
  close(f);
}

TEST_F(TextFileTest, StepBackAcrossBufferRefills) {
  // Long records push earlier ones out of the read buffer.
  std::string lines;
  // About 9000 bytes a line and 360,000 in all, so the file can't be held in one 64 KiB buffer.
  for (int i = 1; i <= 40; ++i) lines += std::to_string(i) + std::string(9000, ' ') + "\n";
  spit(path("in"), lines);
  TextFile& f = *open_text(path("in"), OpenMode::existing);
  const RecordLayout i2("I2");
  std::int32_t v = 0;
  for (int i = 1; i <= 40; ++i) {
    ASSERT_EQ(read(f, i2, v), Status::ok);
    ASSERT_EQ(v, i);
    // Stepping back after every record makes some steps fall where the start of the record has
    // already left the buffer, wherever the refills happen.
    step_back(f);
    ASSERT_EQ(read(f, i2, v), Status::ok);
    ASSERT_EQ(v, i);
  }
  close(f);
}

TEST_F(TextFileTest, VeryLongLinesKeepTheirStart) {
  // The first line is 200,005 characters long and only its first five are used. The rest has to be
  // passed over up to the line feed, or the second read would find x's instead of 7.
  spit(path("in"), "   42" + std::string(200000, 'x') + "\n    7\n");
  TextFile& f = *open_text(path("in"), OpenMode::existing);
  const RecordLayout i5("I5");
  std::int32_t v = 0;
  ASSERT_EQ(read(f, i5, v), Status::ok);
  EXPECT_EQ(v, 42);
  ASSERT_EQ(read(f, i5, v), Status::ok);
  EXPECT_EQ(v, 7);
  close(f);
}

TEST_F(TextFileTest, WritingReplacesOldContentAndEndsRecordsWithCrLf) {
  std::string hundred;
  // 2200 bytes of old text against 25 new ones: anything not cut off would show up behind the new
  // records.
  for (int i = 0; i < 100; ++i) hundred += "an older, longer line\n";
  spit(path("out"), hundred);
  TextFile& f = *open_text(path("out"), OpenMode::existing_or_new);
  const RecordLayout page("'1PAGE'");
  for (int i = 0; i < 3; ++i) write(f, page);
  // A slash ends one record and the end of the transfer ends another, hence two empty lines at the
  // end of the file.
  write(f, RecordLayout("/"));
  close(f);
  EXPECT_EQ(slurp(path("out")), "1PAGE\r\n1PAGE\r\n1PAGE\r\n\r\n\r\n");
}

// Opened as existing, a file is opened for reading only; written to, it is
// opened again for writing and cut where the reading stood.
TEST_F(TextFileTest, AFileOpenedToReadIsOpenedForWritingWhenWrittenTo) {
  spit(path("cards"), "one\ntwo\nthree\n");
  TextFile& f = *open_text(path("cards"), OpenMode::existing);
  std::array<char, 3> text{};
  ASSERT_EQ(read(f, RecordLayout("A3"), text), Status::ok);
  write(f, RecordLayout("'X'"));
  close(f);
  // Reading stood after "one\n", at byte 4. The lines behind it are gone, and the line already
  // read keeps its bare line feed while the new one gets both characters.
  EXPECT_EQ(slurp(path("cards")), "one\nX\r\n");
}

TEST_F(TextFileTest, OpenModesAndDeletion) {
  EXPECT_FALSE(file_exists(path("fresh")));
  TextFile& made = *open_text(path("fresh"), OpenMode::new_file);
  // Checked before the close: the file exists from the moment it is opened, not only from the
  // first write.
  EXPECT_TRUE(file_exists(path("fresh")));
  close(made);
  EXPECT_EQ(slurp(path("fresh")), "");  // created empty
  TextFile& again = *open_text(path("fresh"), OpenMode::existing);
  close(again, Disposition::remove);
  EXPECT_FALSE(std::filesystem::exists(path("fresh")));
  // Blanks round a typed name are not part of it.
  spit(path("data.txt"), "x\n");
  EXPECT_TRUE(file_exists("  " + path("data.txt") + "   "));
  EXPECT_EQ(file_name("  data.txt   "), "data.txt");
}

TEST_F(TextFileTest, AHandleKeptPastItsCloseReachesNoOtherFile) {
  spit(path("first"), "1\n");
  spit(path("second"), "2\n");
  const TextHandle first = open_text(path("first"), OpenMode::existing);
  // The address of the object behind the handle, kept only to compare it later; it isn't used to
  // reach the file.
  const TextFile* slot = &*first;
  close(first);
  const TextHandle second = open_text(path("second"), OpenMode::existing);
  // Without this the rest would prove little: the old handle is only put to the test when another
  // file occupies the same place.
  ASSERT_EQ(&*second, slot);  // the slot is reused
  EXPECT_FALSE(first.is_open());
  close(first);  // closed already: the file now in its slot stays open
  EXPECT_TRUE(second.is_open());
  // Using a stale handle ends the program, whereas closing it again, as above, does nothing. The
  // read is tried in a child process, so the second file is still open here for its own close.
  EXPECT_DEATH(read(*first, RecordLayout("I1")), "file handle was used after its file was closed");
  close(second);
  EXPECT_EQ(slurp(path("second")), "2\n");
}

TEST_F(TextFileTest, OpenFailuresAreFatalAndLeaveFilesAlone) {
  spit(path("kept"), "precious\n");
  EXPECT_EXIT(open_text(path("kept"), OpenMode::new_file), ::testing::ExitedWithCode(1),
              "run-time error F6302: OPEN\\(.*kept\\)\r\n- file already exists");
  // The child worked on the same disk, so this shows that the refused open neither emptied nor
  // changed the file.
  EXPECT_EQ(slurp(path("kept")), "precious\n");
  EXPECT_EXIT(open_text(path("missing"), OpenMode::existing), ::testing::ExitedWithCode(1),
              "F6301: OPEN\\(.*missing\\)");
  // A directory exists but can't be opened as a text file, so it gets a report of its own.
  EXPECT_EXIT(open_text(dir_, OpenMode::existing), ::testing::ExitedWithCode(1), "F6304");
  EXPECT_EXIT(open_records(path("kept"), OpenMode::new_file), ::testing::ExitedWithCode(1),
              "F6302");
  // The explicit length keeps the zero byte in the name; made from the literal alone, the string
  // would end at "bad".
  EXPECT_EXIT(open_text(std::string("bad\0name", 8), OpenMode::existing_or_new),
              ::testing::ExitedWithCode(1), "F6307");
}

TEST_F(TextFileTest, BadFieldReportNamesRecordAndColumns) {
  // The first record ends after column 5, so its real field lies wholly past the end, yet it is
  // read without an error. In the second, I5 takes columns 1-5 and 5X skips 6-10. F10.0 would take
  // 11-20, but the record ends at 14, and the report names only the columns present.
  spit(path("seasonal"), "    1\n    2     0.9x\n");
  EXPECT_EXIT(
      {
        TextFile& f = *open_text(path("seasonal"), OpenMode::existing);
        std::int32_t k = 0;
        float v = 0;
        while (read(f, RecordLayout("I5,5X,F10.0"), k, v) == Status::ok) {
        }
      },
      ::testing::ExitedWithCode(1),
      "\r\nrun-time error F6103: READ\\(.*seasonal\\)\r\n- field is not a valid real number "
      "\\(record 2, columns 11-14: \"0.9x\"\\)\r\n");
}

}  // namespace
}  // namespace recio
