// What bad input gets: keys outside the tables, nodes outside the node
// table or without a card, too many links, a network without links, links
// the grid cannot take, cells outside the tables, and the screening.
#include <gtest/gtest.h>

#include <string>

#include "run_netinv.h"

namespace netinv::testing {
namespace {

// The counts are left out so that the same text serves two purposes: summary() completes it, and a
// stopped run can be checked for having printed no summary line at all, whatever the counts.
const std::string kSummaryStart = "1  INPUT FILE READ - RECORDS READ -";

// Gives the whole closing line of the listing. Both counts are right-aligned in eight columns, so
// summary(3, 2) matches only those exact figures and spacing.
std::string summary(int stored, int bypassed) {
  // With counts of up to eight digits the line takes 73 characters, so 100 leaves room for it and
  // the terminating null.
  char line[100];
  std::snprintf(line, sizeof line, "%s%8d  RECORDS BYPASSED =%8d\r\n", kSummaryStart.c_str(),
                stored, bypassed);
  return line;
}

// The part must occur as one unbroken run. Callers join several listing lines into one string,
// which checks their order and also that nothing was printed between them.
bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// The nodes lie 100 hundredths of a mile apart to the east and 50 to the north, inside one grid
// cell. The text ends with the last node card, so a caller must add a separator record before the
// links: the run takes the first record after the node cards as that separator.
std::string two_nodes() {
  return "$NET\n" + node_card(2001, 30000, 72000) + node_card(2002, 30100, 72050);
}

// Each table gets one key past its range and, except for the hourly factors, one of zero; a blank
// record reads as zero too. The run must go on with status 0 and list each bad key.
TEST(BadInput, FactorKeysOutsideTheirTablesAreListedAndIgnored) {
  Scratch s;
  Region region = small_region(two_nodes() + "$LINKS\n" +
                               link_record(2001, 2002, 1, "0100", 3, 2, 1, 16000, 10000));
  region.vehfact = "         7         1       1.0       1.0\n\n";
  // The bad records go in front of the region's own, so the good ones are reached only if reading
  // goes on after a refusal. The county 5 line in the expected listing shows that it does.
  region.offnet = "   13           1.0\n\n" + region.offnet;
  region.hourpct = hour_record(4, 1) + hour_record(2, 6) + region.hourpct;
  region.zfact = " 1501       1.0\n    0       2.0\n";
  region.write_to(s);
  const RunResult r = s.run(kReplies);
  ASSERT_EQ(r.status, 0);
  const std::string listing = s.read("INVENT.PRT");
  const std::string expected_start =
      "   VEHFACT RECORD IGNORED - BAD FACILITY OR AREA TYPE          7          1\r\n"
      "   VEHFACT RECORD IGNORED - BAD FACILITY OR AREA TYPE          0          0\r\n"
      "   OFF NETWORK COUNTY CONTROL TOTALS\r\n"
      "   OFFNET RECORD IGNORED - BAD COUNTY CODE         13\r\n"
      "   OFFNET RECORD IGNORED - BAD COUNTY CODE          0\r\n"
      "         5   3200.00\r\n"
      "   MHOURPCT.FAC RECORD IGNORED - BAD CLASS OR AREA TYPE          4          1\r\n"
      "   MHOURPCT.FAC RECORD IGNORED - BAD CLASS OR AREA TYPE          2          6\r\n";
  // Comparing the start of the listing, not just searching it, also proves that no other line
  // comes before or between these.
  EXPECT_EQ(listing.substr(0, expected_start.size()), expected_start);
  EXPECT_TRUE(contains(listing,
                       "   ZONAL VMT FACTORS\r\n"
                       "   ZFACT RECORD IGNORED - BAD ZONE KEY       1501\r\n"
                       "   ZFACT RECORD IGNORED - BAD ZONE KEY          0\r\n" +
                           summary(1, 0)));
  // The link lies in one cell and claims one county slot: 24 hourly link records and 24
  // off-network records make 48.
  EXPECT_EQ(s.vmt("out.vmt").size(), 48u);
}

// The table takes nodes 1 to 15000, and both ends are tested from outside with 0, -5 and 15001. A
// refused card leaves its node without coordinates, so a link to 15001 is bypassed just like one
// from node 3000, which has no card at all.
TEST(BadInput, NodeNumbersOutsideTheTableAndNodesWithoutCards) {
  Scratch s;
  small_region(two_nodes() + node_card(0, 30000, 72000) + node_card(15001, 30000, 72000) +
               node_card(-5, 30000, 72000) + node_card(15000, 30050, 72010) + "$LINKS\n" +
               link_record(2001, 15001, 1, "0100", 3, 2, 1, 16000, 10000) +
               link_record(3000, 2002, 1, "0100", 3, 2, 1, 16000, 10000) +
               link_record(2001, 15000, 1, "0100", 3, 2, 1, 16000, 10000))
      .write_to(s);
  ASSERT_EQ(s.run(kReplies).status, 0);
  const std::string listing = s.read("INVENT.PRT");
  EXPECT_TRUE(contains(listing,
                       "   ZONAL VMT FACTORS\r\n"
                       "   NODE CARD IGNORED - NODE NUMBER OUT OF RANGE          0\r\n"
                       "   NODE CARD IGNORED - NODE NUMBER OUT OF RANGE      15001\r\n"
                       "   NODE CARD IGNORED - NODE NUMBER OUT OF RANGE         -5\r\n"
                       "   LINK BYPASSED - NODE WITHOUT NODE CARD  2001 15001\r\n"
                       "   LINK BYPASSED - NODE WITHOUT NODE CARD  3000  2002\r\n" +
                           summary(3, 2)));
  EXPECT_EQ(s.vmt("out.vmt").size(), 48u);  // node 15000 is a node like any other
}

struct NoLinks {
  const char* name;
  std::string cards;
  // Expected between the zonal factor heading and the summary; empty when nothing may be printed
  // there.
  std::string line;
};

// All four inputs end normally with zero links read and zero bypassed. In the last case the only
// link record is used up as the separator, so it is lost without a message and is not counted as
// bypassed.
TEST(BadInput, NoNodeCardOrNothingAfterThemGivesANetworkWithoutLinks) {
  const NoLinks cases[] = {
      {"empty file", "", "   NO NODE CARD IN CONTROL-CARD FILE - NO LINKS READ\r\n"},
      {"no node card", "$TITLE\n" + link_record(2001, 2002, 1, "0100", 3, 2, 1, 16000, 10000),
       "   NO NODE CARD IN CONTROL-CARD FILE - NO LINKS READ\r\n"},
      {"last record a node card", two_nodes(),
       "   NO RECORD AFTER THE NODE CARDS - NO LINKS READ\r\n"},
      {"link right after the node cards is the separator",
       two_nodes() + link_record(2001, 2002, 1, "0100", 3, 2, 1, 16000, 10000), ""},
  };
  for (const NoLinks& c : cases) {
    SCOPED_TRACE(c.name);
    Scratch s;
    small_region(c.cards).write_to(s);
    ASSERT_EQ(s.run(kReplies).status, 0);
    const std::string listing = s.read("INVENT.PRT");
    // The three parts must be adjacent, so an empty line in the case proves that no message was
    // printed.
    EXPECT_TRUE(contains(listing, "   ZONAL VMT FACTORS\r\n" + c.line + summary(0, 0)));
    EXPECT_EQ(s.read("out.vmt"), "");  // no record: an empty file
  }
}

// The counted links have volume 0. They are stored, which is what fills the table, but screening
// bypasses them, so no hourly records are worked out for 42000 links.
std::string many_links(int count) {
  std::string cards = two_nodes() + "$LINKS\n";
  // Dropped types 7 and 9 are not stored and do not count.
  cards += link_record(2001, 2002, 1, "0100", 7, 2, 1, 16000, 10000);
  cards += link_record(2001, 2002, 1, "0100", 9, 2, 1, 16000, 10000);
  for (int i = 0; i < count; ++i) cards += link_record(2001, 2002, 1, "0100", 3, 2, 1, 16000, 0);
  return cards;
}

// The limit is tested from both sides. The two links of dropped types come first, so if they took
// up places the 42000 case would already fail.
TEST(BadInput, FortyTwoThousandLinksFitAndOneMoreStopsTheRun) {
  {
    Scratch s;
    small_region(many_links(42000)).write_to(s);
    const RunResult r = s.run(kReplies);
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(contains(s.read("INVENT.PRT"), summary(42000, 42000)));
  }
  {
    Scratch s;
    small_region(many_links(42001)).write_to(s);
    const RunResult r = s.run(kReplies);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, shown({kCardsPrompt, "", kOutputPrompt, "",
                            "More than 42000 links in the control-card file -- Must Abort"}));
    EXPECT_EQ(r.err, "");
    // The run stops while still reading links, before the summary is printed.
    EXPECT_FALSE(contains(s.read("INVENT.PRT"), kSummaryStart));
    EXPECT_EQ(s.read("out.vmt"), "");
  }
}

// Both refusals count as bypassed and neither ends the run: the third link, an ordinary one, still
// gives its 48 records.
TEST(BadInput, LinksTheGridCannotTakeAreBypassedWithALine) {
  Scratch s;
  // Node 2003 lies 515 km east of node 2001: 103 grid lines; node 2004
  // has coordinates of 10^20 hundredths of a mile.
  small_region(two_nodes() + node_card(2003, 62000, 72000) + "N 2004 1.0E20     1.0E20\n" +
               "$LINKS\n" + link_record(2001, 2003, 1, "0100", 3, 2, 1, 16000, 10000) +
               link_record(2004, 2004, 1, "0100", 3, 2, 1, 16000, 10000) +
               link_record(2001, 2002, 1, "0100", 3, 2, 1, 16000, 10000))
      .write_to(s);
  ASSERT_EQ(s.run(kReplies).status, 0);
  EXPECT_TRUE(contains(s.read("INVENT.PRT"),
                       "   LINK BYPASSED - CROSSES MORE THAN 98 GRID LINES  2001  2003\r\n"
                       "   LINK BYPASSED - NODE FAR OFF THE GRID  2004  2004\r\n" +
                           summary(3, 2)));
  EXPECT_EQ(s.vmt("out.vmt").size(), 48u);
}

struct Outside {
  const char* name;
  int x, y;          // both nodes near this point
  const char* line;  // the listing line
  // The packed cell number is east * 100 + north, so cell (36,17) becomes 3617 and cell (0,17)
  // becomes 17. A north index over 99 would run into the east digits.
  int pgrid;         // of the records written, or -1 for none
};

// Being outside the tables is not a bypass: the link counts as read and gets a listing line.
// Whether it also gives records depends only on whether its cell number can be packed.
TEST(BadInput, CellsOutsideTheTablesClaimNoSlotAndRecordsOnlyWhereTheyPack) {
  const Outside cases[] = {
      // 567 km east: east index 36.
      {"east of the tables", 35232, 72000,
       "   LINK OUTSIDE GRID TABLES  CELL    36    17  NODES  2001  2002  NO COUNTY SLOT\r\n",
       3617},
      // 385 km east: east index 0 (cut toward zero), which packs.
      {"east index 0", 23950, 72000,
       "   LINK OUTSIDE GRID TABLES  CELL     0    17  NODES  2001  2002  NO COUNTY SLOT\r\n", 17},
      // 4797 km north: north index 101, which PGRID cannot hold.
      {"north index over 99", 30000, 98080,
       "   LINK OUTSIDE GRID TABLES  CELL    19   101  NODES  2001  2002  NO COUNTY SLOT\r\n", -1},
      // 370 km east: east index -2.
      {"west of the grid", 23000, 72000,
       "   LINK OUTSIDE GRID TABLES  CELL    -2    17  NODES  2001  2002  NO COUNTY SLOT\r\n", -1},
  };
  for (const Outside& c : cases) {
    SCOPED_TRACE(c.name);
    Scratch s;
    // The second node is only 0.2 miles east and 0.1 north of the first, so the whole link stays
    // in one cell and gives one listing line.
    small_region("$NET\n" + node_card(2001, c.x, c.y) + node_card(2002, c.x + 20, c.y + 10) +
                 "$LINKS\n" + link_record(2001, 2002, 1, "0100", 3, 2, 1, 16000, 10000))
        .write_to(s);
    ASSERT_EQ(s.run(kReplies).status, 0);
    EXPECT_TRUE(contains(s.read("INVENT.PRT"), std::string(c.line) + summary(1, 0)));
    const auto records = s.vmt("out.vmt");
    if (c.pgrid < 0) {
      EXPECT_TRUE(records.empty());
    } else {
      ASSERT_EQ(records.size(), 24u);  // link records only: no slot, no off-network share
      for (const auto& r : records) EXPECT_EQ(r.pgrid, c.pgrid);
    }
  }
}

// The volume is 40000, so dividing it by the capacity would have a zero divisor. The speed must
// instead be 49.72, stored in hundredths, in all 24 hours.
TEST(BadInput, FreewayWithLaneCapacityZeroRunsAtItsZeroVolumeSpeed) {
  Scratch s;
  small_region(two_nodes() + "$LINKS\n" + link_record(2001, 2002, 1, "0100", 1, 2, 1, 0, 40000))
      .write_to(s);
  ASSERT_EQ(s.run(kReplies).status, 0);
  const auto records = s.vmt("out.vmt");
  ASSERT_EQ(records.size(), 48u);
  // Link records come before the off-network ones, so the first 24 are the link's hours 1 to 24.
  for (int h = 0; h < 24; ++h) EXPECT_EQ(records[static_cast<std::size_t>(h)].psped, 4972);
}

struct Screen {
  const char* name;
  std::string link;
  bool accepted;
};

// Each link differs from an acceptable one in one respect, so that value decides the result. Nodes
// 1699 and 1700 stand on either side of the limit for type 5, and type 6 from node 1 shows that
// the limit does not apply to that type. A blank record still counts as a record read.
TEST(BadInput, ScreeningBypassesInItsOrder) {
  const Screen cases[] = {
      {"lanes 0", link_record(2001, 2002, 1, "0100", 3, 0, 1, 16000, 10000), false},
      {"volume 0", link_record(2001, 2002, 1, "0100", 3, 2, 1, 16000, 0), false},
      {"type 5 from node 1699", link_record(1699, 2002, 1, "0100", 5, 2, 1, 16000, 10000), false},
      {"type 5 from node 1700", link_record(1700, 2002, 1, "0100", 5, 2, 1, 16000, 10000), true},
      {"type 6 from node 1", link_record(1, 2002, 1, "0100", 6, 2, 1, 16000, 10000), true},
      {"type 0", link_record(2001, 2002, 1, "0100", 0, 2, 1, 16000, 10000), false},
      {"area type 0", link_record(2001, 2002, 0, "0100", 3, 2, 1, 16000, 10000), false},
      {"area type 7", link_record(2001, 2002, 7, "0100", 3, 2, 1, 16000, 10000), false},
      {"zone 0", link_record(2001, 2002, 1, "0100", 3, 2, 0, 16000, 10000), false},
      {"zone 73", link_record(2001, 2002, 1, "0100", 3, 2, 73, 16000, 10000), false},
      {"blank record", "\n", false},
      {"type 12 is read as 5", link_record(2001, 2002, 1, "0100", 12, 2, 1, 16000, 10000), true},
  };
  for (const Screen& c : cases) {
    SCOPED_TRACE(c.name);
    Scratch s;
    // Every node used in the cases has a card, so no link is bypassed for want of one. The
    // possible start nodes share one position, which keeps the link's length and cell the same.
    small_region("$NET\n" + node_card(1, 30000, 72000) + node_card(1699, 30000, 72000) +
                 node_card(1700, 30000, 72000) + node_card(2001, 30000, 72000) +
                 node_card(2002, 30100, 72050) + "$LINKS\n" + c.link)
        .write_to(s);
    ASSERT_EQ(s.run(kReplies).status, 0);
    // No line may stand between heading and summary: screening bypasses a link without a message.
    EXPECT_TRUE(contains(s.read("INVENT.PRT"),
                         "   ZONAL VMT FACTORS\r\n" + summary(1, c.accepted ? 0 : 1)));
    EXPECT_EQ(s.vmt("out.vmt").size(), c.accepted ? 48u : 0u);
  }
}

}  // namespace
}  // namespace netinv::testing
