// Three county slots per cell: a fourth county in a cell gets the two error
// lines and its link is abandoned there.
#include <gtest/gtest.h>

#include <string>

#include "run_netinv.h"

namespace netinv::testing {
namespace {

// Cell east 12, north 30 spans 445-450 km east, 4440-4445 km north.
std::string four_county_cards() {
  return "$FOUR COUNTIES\n" + node_card(2001, 27700, 75950) + node_card(2002, 27750, 75960) +
         node_card(2003, 27760, 76000) + node_card(2004, 27800, 76010) +
         node_card(2005, 27820, 76050) + node_card(2006, 27850, 76060) +
         node_card(2007, 27100, 76000) + node_card(2008, 27760, 76000) + "$LINKS\n" +
         link_record(2001, 2002, 1, "0100", 3, 2, 40, 16000, 10000) +  // county 1
         link_record(2003, 2004, 1, "0100", 3, 2, 1, 16000, 10000) +   // county 5
         link_record(2005, 2006, 1, "0100", 3, 2, 13, 16000, 10000) +  // county 3
         // County 2, west to east through cells (10,30), (11,30), (12,30).
         link_record(2007, 2008, 1, "0660", 3, 2, 19, 16000, 10000);
}

TEST(CountySlots, FourthCountyIsListedAndItsLinkAbandoned) {
  Scratch s;
  Region region = small_region(four_county_cards());
  region.offnet += "    2           1.0\n";
  region.write_to(s);
  ASSERT_EQ(s.run(kReplies).status, 0);

  const std::string listing = s.read("INVENT.PRT");
  const std::string errors =
      "   ERROR  GRID     12    30  HAS MORE THAN THREE COUNTIES    1    5    3    2\r\n"
      "   2007  2008     6.600    10000.   13      .000      .000      .000      .000      .000"
      "      .000    19    19\r\n"
      "1  INPUT FILE READ - RECORDS READ -       4  RECORDS BYPASSED =       0\r\n";
  ASSERT_GE(listing.size(), errors.size());
  EXPECT_EQ(listing.substr(listing.size() - errors.size()), errors);

  const auto records = s.vmt("out.vmt");
  // Three whole links, then the two segments the fourth wrote in hour 1
  // before it met the full cell, then 5 occupied slots x 24 hours.
  ASSERT_EQ(records.size(), 3u * 24 + 2 + 5 * 24);
  EXPECT_EQ(records[72].pgrid, 1030);
  EXPECT_EQ(records[73].pgrid, 1130);
  EXPECT_EQ(records[72].pcodes, 2121);
  EXPECT_EQ(records[72].ph, 1);
  EXPECT_EQ(records[73].ph, 1);

  // Off-network: east 10 then 11 then 12; in cell 12 the slots in the order
  // the links claimed them.
  const int expected[5][2] = {{1030, 2135}, {1130, 2135}, {1230, 1134}, {1230, 5133}, {1230, 3134}};
  int county2_vmt = 0;
  for (int slot = 0; slot < 5; ++slot)
    for (int h = 1; h <= 24; ++h) {
      const auto& r = records[74 + static_cast<std::size_t>(slot * 24 + h - 1)];
      EXPECT_EQ(r.pgrid, expected[slot][0]);
      EXPECT_EQ(r.pcodes, expected[slot][1]);
      EXPECT_EQ(r.ph, h);
      if (slot < 2) {
        if (h > 1) {
          EXPECT_EQ(r.pvmt, 0);  // the abandoned link had only hour 1
        }
        county2_vmt += r.pvmt;
        EXPECT_EQ(r.psped, 2410);  // OFFSPD(2)
      }
    }
  // County 2's whole off-network total, 1000 vehicle-miles, lies in its two slots.
  EXPECT_NEAR(county2_vmt, 100000, 1);
}

TEST(CountySlots, FreewayClaimsSlotsButAddsNoVmt) {
  // County 5's only link is a freeway: CTYVMT(5) is 0, so its slot gets
  // off-network records of 0 VMT at OFFSPD(5), with no division by zero.
  Scratch s;
  small_region("$FREEWAY\n" + node_card(2001, 30000, 72000) + node_card(2002, 30100, 72050) +
               "$LINKS\n" + link_record(2001, 2002, 1, "0100", 1, 3, 1, 60000, 40000))
      .write_to(s);
  ASSERT_EQ(s.run(kReplies).status, 0);
  const auto records = s.vmt("out.vmt");
  ASSERT_EQ(records.size(), 48u);
  for (int h = 1; h <= 24; ++h) {
    SCOPED_TRACE(h);
    EXPECT_EQ(records[static_cast<std::size_t>(h - 1)].pcodes, 5111);
    const auto& off = records[static_cast<std::size_t>(23 + h)];
    EXPECT_EQ(off.pcodes, 5133);
    EXPECT_EQ(off.pvmt, 0);
    EXPECT_EQ(off.psped, 1070);
  }
}

}  // namespace
}  // namespace netinv::testing
