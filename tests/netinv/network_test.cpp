/*
 * One control-card file is read twice over, in two ways that must agree. The text is written to a
 * scratch directory and read by read_network into a Network, then the same records are read again
 * from memory through a recio::Reader told to take each field by itself. The stored values must
 * equal those of the second reading once the adjustments made while storing links are repeated on
 * it. A second test feeds a bad field and checks that the process ends with a message placing it.
 */
#include "netinv/network.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "memory_channel.h"
#include "netinv/input_layouts.h"
#include "recio/files.h"
#include "recio/transfer.h"
#include "run_netinv.h"

namespace netinv::testing {
namespace {

constexpr auto FieldByField = recio::Reader::FixedColumns::field_by_field;

// Node cards and link records of every shape are stored as a transfer that
// reads every field by itself gives them: the plain ones are read in one
// go, the rest (left-justified, commas, blanks, signs, short records, long
// fields) field by field.
TEST(Network, CardsOfEveryShapeReadAsTheirLayoutsSay) {
  // The card at index k must carry node number k + 1, because the loop below checks for that
  // number and uses it as the index into the network.
  const std::vector<std::string> nodes = {
      "N    1     123456      654321",   "N    2 -123.5      +77",       "N3,1.5,2.25", "N    4",
      "N   5      12345678901234567890", "N    6     -12345     +54321",
  };
  // The empty record counts too: it is stored as a link of its own, so link_count must come to the
  // full size of this table.
  const std::vector<std::string> links = {
      "    1   231 155   66xxxxxx 1 3 2  1800 12000",
      "    1    2312.5 2.66      -1-3+2-1800.+12000",
      "1    2    31   1  1       1 2 3 1     2     ",
      "1,2,3,.5,.25,1,2,3,4,5",
      "    3    4",
      "",
      "    5    6 1 1   1          1 1 1 1800 1200099",
      "   -7  -12 2-125  -66       1 1 1 -1800 -1200",
      "    8    9 3 250 9999      12 2 1 99999999999",
  };
  auto lines = [](const std::vector<std::string>& records) {
    std::string text;
    for (const std::string& r : records) text += r + "\n";
    return text;
  };
  Scratch s;
  std::string cards = "header\n";
  // Node cards end in CR LF here while the links end in a bare LF, so both line ends pass through
  // the same reading.
  for (const std::string& n : nodes) cards += n + "\r\n";
  cards += "separator\n";
  for (const std::string& l : links) cards += l + "\n";
  s.write("TRNPLN.IN", cards);

  auto network = std::make_unique<Network>();
  auto& file = *recio::open_text(s.path("TRNPLN.IN"), recio::OpenMode::existing);
  auto& listing = *recio::open_text(s.path("LIST"), recio::OpenMode::new_file);
  read_network(file, listing, *network, nullptr);

  ::test_support::MemoryChannel node_records(lines(nodes));
  for (std::size_t k = 0; k < nodes.size(); ++k) {
    recio::TextWord mark;
    std::int32_t node = 0;
    float x = 0, y = 0;
    recio::Reader in(node_records, kNodeCard, FieldByField);
    in(mark)(node)(x)(y);
    ASSERT_EQ(in.finish(), recio::Status::ok);
    // This has to stop the test on a mismatch, since node is the index into has_card, x and y
    // right after it.
    ASSERT_EQ(node, static_cast<std::int32_t>(k + 1));
    EXPECT_TRUE(network->has_card[node]);
    EXPECT_EQ(network->x[node], x) << nodes[k];
    EXPECT_EQ(network->y[node], y) << nodes[k];
  }

  ::test_support::MemoryChannel link_records(lines(links));
  ASSERT_EQ(network->link_count, static_cast<int>(links.size()));
  for (std::size_t k = 0; k < links.size(); ++k) {
    Link l;
    recio::Reader in(link_records, kLinkRecord, FieldByField);
    in(l.anode)(l.bnode)(l.area)(l.distance)(l.speed_field)(l.facility)(l.lanes)(l.zone)(
        l.capacity)(l.volume);
    ASSERT_EQ(in.finish(), recio::Status::ok);
    // The repeated adjustment below has no rule for types 7 and 9, so the table may hold neither.
    // A dropped record would also shift the later links away from index k.
    ASSERT_NE(l.facility, 7);
    ASSERT_NE(l.facility, 9);
    // The last record has type 12 and is therefore expected as 5.
    if (l.facility > 6) l.facility = 5;
    // Capacity is stored per lane and divided by a further 10: the first record gives 1800 / (3 x
    // 10) = 60. With zero lanes it stays as read, which avoids a division by zero.
    if (l.lanes != 0) l.capacity = l.capacity / (l.lanes * 10.0f);
    const Link& got = network->links[k];
    EXPECT_EQ(got.anode, l.anode) << links[k];
    EXPECT_EQ(got.bnode, l.bnode) << links[k];
    EXPECT_EQ(got.area, l.area) << links[k];
    EXPECT_EQ(got.distance, l.distance) << links[k];
    EXPECT_EQ(got.speed_field, l.speed_field) << links[k];
    EXPECT_EQ(got.facility, l.facility) << links[k];
    EXPECT_EQ(got.lanes, l.lanes) << links[k];
    EXPECT_EQ(got.zone, l.zone) << links[k];
    EXPECT_EQ(got.capacity, l.capacity) << links[k];
    EXPECT_EQ(got.volume, l.volume) << links[k];
  }
  // The first link record is the plain one.
  EXPECT_EQ(network->links[0].bnode, 23);
  // These literals do not depend on the second reading, so an error shared by both ways would
  // still show. " 155" has no point and takes two implied decimals, giving 1.55; "2.66" keeps its
  // own point.
  EXPECT_EQ(network->links[0].volume, 12000.0f);
  EXPECT_EQ(network->links[0].distance, 1.55f);
  EXPECT_EQ(network->links[1].speed_field, 2.66f);
}

// A link record that is no number where one is due ends the run naming
// the record of the file and its columns, the fast reads notwithstanding.
TEST(Network, ABadLinkFieldNamesItsRecordAndColumns) {
  Scratch s;
  // The count includes every line of the file: header 1, node card 2, separator 3, good link 4,
  // bad link 5. Columns 33 to 38 are the capacity field, which holds "  18x0".
  s.write("TRNPLN.IN",
          "header\nN    1          1          1\nseparator\n"
          "    1    21 100  100       1 1 1  1800 12000\n"
          "    1    21 100  100       1 1 1  18x0 12000\n");
  auto network = std::make_unique<Network>();
  auto& file = *recio::open_text(s.path("TRNPLN.IN"), recio::OpenMode::existing);
  auto& listing = *recio::open_text(s.path("LIST"), recio::OpenMode::new_file);
  // The call runs in a child process, so its exit with code 1 does not end the test program; the
  // text is matched against what the child wrote to standard error.
  EXPECT_EXIT(read_network(file, listing, *network, nullptr), ::testing::ExitedWithCode(1),
              "record 5, columns 33-38: \"  18x0\"");
}

}  // namespace
}  // namespace netinv::testing
