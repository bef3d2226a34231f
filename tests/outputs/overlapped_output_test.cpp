// The overlapped output writes what OutputFile writes, in the same pieces
// a table gives it (rows by room() and commit(), text by put()), over many
// blocks; a failed write and a dropped output end as OutputFile's do.
#include "outputs/overlapped_output.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "scratch.h"

namespace {

using outputs::OutputFile;
using outputs::OverlappedOutput;
using test_support::Scratch;

// Rows of changing length, a long text across block ends now and then.
template <typename Output>
void fill(Output& out, std::size_t rows) {
  const std::string long_text(OverlappedOutput::kBlock / 3 + 5, 'x');
  for (std::size_t i = 0; i < rows; ++i) {
    if (i % 20011 == 7) out.put(long_text);
    char* p = out.room(64);
    const int n = std::snprintf(p, 64, "%zu,%zu\r\n", i, i * 7919 % 100003);
    out.commit(p + n);
  }
}

TEST(OverlappedOutput, WritesWhatOutputFileWrites) {
  Scratch s;
  for (const std::size_t rows : {0, 1, 1000, 600000}) {
    SCOPED_TRACE(rows);
    std::string why;
    OutputFile plain;
    ASSERT_TRUE(plain.open(s.path("plain"), why)) << why;
    fill(plain, rows);
    ASSERT_TRUE(plain.finish(why) && plain.place(why)) << why;
    OverlappedOutput overlapped;
    ASSERT_TRUE(overlapped.open(s.path("overlapped"), why)) << why;
    fill(overlapped, rows);
    ASSERT_TRUE(overlapped.finish(why) && overlapped.place(why)) << why;
    EXPECT_EQ(s.read("overlapped"), s.read("plain"));
    EXPECT_EQ(s.files(), (std::vector<std::string>{"overlapped", "plain"}));
  }
}

TEST(OverlappedOutput, FullDeviceIsAFailedWrite) {
  std::string why;
  OverlappedOutput out;
  ASSERT_TRUE(out.open("/dev/full", why)) << why;
  fill(out, 300000);
  EXPECT_FALSE(out.finish(why));
  EXPECT_EQ(why, std::strerror(ENOSPC));
}

TEST(OverlappedOutput, DroppedOutputLeavesWhatWasThere) {
  Scratch s;
  s.write("out.csv", "before\n");
  {
    std::string why;
    OverlappedOutput out;
    ASSERT_TRUE(out.open(s.path("out.csv"), why)) << why;
    fill(out, 300000);  // blocks handed over, the writer still at work
  }
  {
    std::string why;
    OverlappedOutput out;
    ASSERT_TRUE(out.open(s.path("out.csv"), why)) << why;
    fill(out, 1000);
    out.discard();
  }
  EXPECT_EQ(s.files(), std::vector<std::string>{"out.csv"});
  EXPECT_EQ(s.read("out.csv"), "before\n");
}

}  // namespace
