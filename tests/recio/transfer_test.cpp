/*
 * Checks the rules of formatted transfers without any file, using channels that keep their records
 * in memory. Reads take the records given at construction, and writes leave theirs in output.
 * Fatal cases run in child processes, so what they do to a channel isn't seen by the test.
 */
#include "recio/transfer.h"

#include <gtest/gtest.h>

#include "memory_channel.h"

namespace recio {
namespace {

using test_support::MemoryChannel;

TEST(Transfer, AFieldEditThatDoesNotSuitTheItemIsFatal) {
  MemoryChannel in({"   12"});
  float f = 0;
  EXPECT_EXIT(read(in, RecordLayout("I5"), f), ::testing::ExitedWithCode(1),
              "F6105: READ\\(MEMORY\\)");
  MemoryChannel out;
  EXPECT_EXIT(write(out, RecordLayout("F5.1"), 3), ::testing::ExitedWithCode(1),
              "F6105: WRITE\\(MEMORY\\)");
  // A layout with no field edit at all has nothing to take the item, and is refused in the same
  // way.
  EXPECT_EXIT(write(out, RecordLayout("'text only'"), 3), ::testing::ExitedWithCode(1), "F6105");
}

TEST(Transfer, OutputRecordsCannotOverrunTheirBuffer) {
  MemoryChannel out;
  EXPECT_EXIT(write(out, RecordLayout("T5000,I1"), 1), ::testing::ExitedWithCode(1), "F6106");
  // Positioning that is never followed by a character costs nothing.
  write(out, RecordLayout("I1,T5000"), 1);
  EXPECT_EQ(out.output.back(), "1");
}

TEST(Transfer, ValuesBeyondTheItemRangeAreFatal) {
  MemoryChannel in({"-32768", "99E99"});
  std::int16_t small = 0;
  EXPECT_EXIT(read(in, RecordLayout("I6"), small), ::testing::ExitedWithCode(1), "F6102");
  std::int32_t big = 0;
  // Reads "-32768" again: the failed read took it only in the child's copy of the channel. The
  // 16-bit item refuses this value, the 32-bit one accepts it.
  EXPECT_EQ(read(in, RecordLayout("I6"), big), Status::ok);
  EXPECT_EQ(big, -32768);
  float f = 0;
  EXPECT_EXIT(read(in, RecordLayout("F5.0"), f), ::testing::ExitedWithCode(1), "F6104");
}

// A transfer ends when the caller says so, never in a destructor.
TEST(Transfer, AnUnfinishedWriteWritesNothing) {
  MemoryChannel out;
  const RecordLayout i3("I3");
  auto leave_unfinished = [&] {
    // The writer goes out of scope holding an item but never told to finish. With assertions on,
    // that stops the program; with NDEBUG the record is dropped.
    Writer w(out, i3);
    w(7);
  };
#ifdef NDEBUG
  leave_unfinished();
  EXPECT_TRUE(out.output.empty());
#else
  EXPECT_DEATH(leave_unfinished(), "finished_");
#endif
}

}  // namespace
}  // namespace recio
