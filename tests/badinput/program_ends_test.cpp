// The programs' ends inside a command: recio's fatal report and stops come
// back as the status, with every file closed and nothing of the unwound run
// left to reach; recio serves the next run, and once the command is done
// the ends exit again as in the programs.
#include "inventory/program_ends.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>

#include "recio/recio.h"

namespace {

std::string scratch_file(const char* name) {
  return ::testing::TempDir() + "program-ends-" + std::to_string(::getpid()) + "-" + name;
}

struct EndCase {
  const char* name;
  int (*run)(const std::string& path);
  int status;
};

int bad_field(const std::string& path) {
  const recio::RecordLayout layout("I5");
  std::int32_t value = 0;
  recio::read(*recio::open_text(path, recio::OpenMode::existing), layout, value);
  return 0;
}

int plain_stop(const std::string&) { recio::stop(); }
int coded_stop(const std::string&) { recio::stop_with_code(33); }

TEST(ProgramEnds, EachEndComesBackAsItsStatusWithItsFilesClosed) {
  const std::string path = scratch_file("input");
  std::ofstream(path) << "abc\n";
  const EndCase cases[] = {
      {"fatal report", bad_field, 1},
      {"plain stop", plain_stop, 0},
      {"stop with a return code", coded_stop, 33},
  };
  for (const EndCase& c : cases) {
    recio::TextHandle kept;
    const int status = inventory::with_program_ends_returned([&] {
      kept = recio::open_text(path, recio::OpenMode::existing);
      return c.run(path);
    });
    EXPECT_EQ(status, c.status) << c.name;
    // The handle the unwound run kept reaches nothing, even once its slot
    // holds another file.
    EXPECT_FALSE(kept.is_open()) << c.name;
    const recio::TextHandle again = recio::open_text(path, recio::OpenMode::existing);
    EXPECT_FALSE(kept.is_open()) << c.name;
    std::string_view record;
    ASSERT_EQ(again->next_record(record), recio::Status::ok) << c.name;
    EXPECT_EQ(record, "abc") << c.name;
    recio::close(again);
  }
  std::remove(path.c_str());
}

// A fatal report reported once per run: the next run's own report is
// written in full.
TEST(ProgramEnds, EveryRunGetsItsOwnReport) {
  const std::string path = scratch_file("twice");
  std::ofstream(path) << "abc\n";
  for (int run = 0; run < 2; ++run) {
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(inventory::with_program_ends_returned([&] { return bad_field(path); }), 1);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("run-time error F6101: READ("), std::string::npos) << run << err;
  }
  std::remove(path.c_str());
}

TEST(ProgramEndsDeathTest, OutsideACommandTheEndsExitAgain) {
  EXPECT_EXIT(
      {
        EXPECT_EQ(inventory::with_program_ends_returned([]() -> int { recio::stop_with_code(13); }),
                  13);
        recio::stop_with_code(13);
      },
      ::testing::ExitedWithCode(13), "");
}

}  // namespace
