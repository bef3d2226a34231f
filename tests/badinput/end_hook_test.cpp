// A fatal error inside a formatted transfer, with an end hook that throws
// (as tests and fuzz targets install): the report is written once and the
// hook's exception reaches the caller. The transfer left behind does no I/O
// as it is destroyed: finishing it would meet a second fatal error (the
// record still too long; a read from the file already closed) and end the
// process in std::terminate.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>

#include "recio/recio.h"

namespace {

struct Ended {
  int status;
};
[[noreturn]] void throw_end(int status) { throw Ended{status}; }

// Runs `transfer` under the throwing hook; exits 0 when the hook's
// exception came back with status 1.
template <class Transfer>
[[noreturn]] void run_under_throwing_hook(Transfer transfer) {
  recio::set_end_hook(throw_end);
  try {
    transfer();
  } catch (const Ended& e) {
    std::exit(e.status == 1 ? 0 : 2);
  }
  std::exit(3);
}

std::string scratch_file(const char* name) {
  return ::testing::TempDir() + "end-hook-" + std::to_string(::getpid()) + "-" + name;
}

TEST(EndHookDeathTest, RecordTooLongEndsTheWriteOnce) {
  const std::string path = scratch_file("write");
  EXPECT_EXIT(run_under_throwing_hook([&] {
                const recio::RecordLayout layout("4095X,I5,'abcde'");
                recio::write(*recio::open_text(path, recio::OpenMode::existing_or_new), layout,
                             std::int32_t{1});
              }),
              ::testing::ExitedWithCode(0), "F6106");
  std::remove(path.c_str());
}

TEST(EndHookDeathTest, BadFieldEndsTheReadOnce) {
  const std::string path = scratch_file("read");
  std::ofstream(path) << "abc\n";
  EXPECT_EXIT(run_under_throwing_hook([&] {
                const recio::RecordLayout layout("I5,/,I5");
                std::int32_t a = 0, b = 0;
                recio::read(*recio::open_text(path, recio::OpenMode::existing), layout, a, b);
              }),
              ::testing::ExitedWithCode(0), "F6101");
  std::remove(path.c_str());
}

}  // namespace
