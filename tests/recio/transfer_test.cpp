#include "recio/transfer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <span>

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
  EXPECT_EQ(read(in, RecordLayout("I6"), big), Status::ok);
  EXPECT_EQ(big, -32768);
  float f = 0;
  EXPECT_EXIT(read(in, RecordLayout("F5.0"), f), ::testing::ExitedWithCode(1), "F6104");
}

// A plan given field by field matches the layout only column for column.
TEST(Transfer, FixedFieldsMatchTheLayoutsPlanExactly) {
  using K = LayoutElement::Kind;
  const RecordLayout layout("A1,I5,T9,F4.2,2X,2I2");
  const FixedField plan[] = {{0, 1, 0, K::text},
                             {1, 5, 0, K::integer},
                             {8, 4, 2, K::real},
                             {14, 2, 0, K::integer},
                             {16, 2, 0, K::integer}};
  EXPECT_TRUE(plan_is(layout, plan));
  struct Case {
    std::size_t field;
    FixedField instead;
  };
  const Case wrong[] = {
      {1, {2, 5, 0, K::integer}},  // column
      {1, {1, 4, 0, K::integer}},  // width
      {2, {8, 4, 1, K::real}},     // digits
      {3, {14, 2, 0, K::real}},    // kind
  };
  for (const Case& c : wrong) {
    FixedField other[std::size(plan)];
    std::copy(std::begin(plan), std::end(plan), other);
    other[c.field] = c.instead;
    EXPECT_FALSE(plan_is(layout, other)) << c.field;
  }
  EXPECT_FALSE(plan_is(layout, std::span<const FixedField>(plan).first(4)));
  // A layout that goes on to a new record has no plan to match.
  const FixedField two[] = {{0, 2, 0, K::integer}, {2, 2, 0, K::integer}};
  EXPECT_TRUE(plan_is(RecordLayout("2I2"), two));
  EXPECT_FALSE(plan_is(RecordLayout("I2,/,I2"), two));
}

// A transfer may start on a record its caller has already read; the next
// transfer reads on from the one after it.
TEST(Transfer, ATransferStartsOnARecordAlreadyRead) {
  MemoryChannel in({"  12 3.5", "   7"});
  std::string_view record;
  ASSERT_EQ(in.next_record(record), Status::ok);
  const RecordLayout layout("I4,F4.1");
  std::int32_t i = 0;
  float f = 0;
  Reader first(in, layout, record);
  first(i)(f);
  EXPECT_EQ(first.finish(), Status::ok);
  EXPECT_EQ(i, 12);
  EXPECT_EQ(f, 3.5f);
  EXPECT_EQ(read(in, RecordLayout("I4"), i), Status::ok);
  EXPECT_EQ(i, 7);
  EXPECT_EQ(read(in, RecordLayout("I4"), i), Status::end_of_file);
}

// A transfer ends when the caller says so, never in a destructor.
TEST(Transfer, AnUnfinishedWriteWritesNothing) {
  MemoryChannel out;
  const RecordLayout i3("I3");
  auto leave_unfinished = [&] {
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
