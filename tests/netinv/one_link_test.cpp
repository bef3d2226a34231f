// One link through the whole program: its 24 link records, the 24
// off-network records of its cell, and the listing around them.
#include <gtest/gtest.h>

#include "run_netinv.h"

namespace netinv::testing {
namespace {

const std::string kTitle = "$TEST NETWORK\n";
const std::string kSeparator = "$LINKS\n";

// Nodes 2001 and 2002 lie in cell east 19, north 17 (482.79 km east,
// 4377.296 km north for node 2001).
std::string one_link_cards(int facility, int zone) {
  // The link is 1.00 mile long, as "0100" has two implied decimals. The facility type decides the
  // road class and the zone decides county and state, so the tests vary these two and keep the
  // geometry.
  return kTitle + node_card(2001, 30000, 72000) + node_card(2002, 30100, 72050) + kSeparator +
         link_record(2001, 2002, 1, "0100", facility, 2, zone, 16000, 10000);
}

// By hand, for facility type 3, area type 1, lane capacity 16000 / 20 = 800,
// 2 lanes, daily volume 10000: S0 = 3600 / (120 + 12.5 x 10) = 14.6939,
// D = 0.69 x 10 - 30.14 = -23.24, speed = 0.9 x (D x V / 7200 + S0).
int hand_speed(float percent) {
  // Comparing floats with == works because the test percentages are small whole numbers, which a
  // float holds exactly. The results are hundredths of a mile per hour, as psped stores them; the
  // last return serves the 12 percent hours.
  if (percent == 0.0f) return 1322;   // V 0: 13.2245
  if (percent == 2.0f) return 1264;   // V 200: 12.6435
  if (percent == 10.0f) return 1032;  // V 1000: 10.3195
  return 974;                         // V 1200: 9.7385
}

// Checks both halves of the VMT file against values worked out by hand. The link lies within one
// cell, so it gives exactly one record per hour, and the cell gives one off-network record per
// hour.
TEST(OneLink, LinkAndOffNetworkRecordsValueByValue) {
  Scratch s;
  small_region(one_link_cards(3, 1)).write_to(s);
  const RunResult r = s.run(kReplies);
  ASSERT_EQ(r.status, 0);
  EXPECT_EQ(r.out, shown({kCardsPrompt, "", kOutputPrompt, ""}));
  EXPECT_EQ(r.err, "");

  const auto records = s.vmt("out.vmt");
  ASSERT_EQ(records.size(), 48u);
  // Daily VMT 10000 x 1 mile; CTYVMT = 100 x 64 = 6400 carries OFFTOT 3200.
  for (int h = 1; h <= 24; ++h) {
    // The link's 24 hours come first and the cell's 24 after them, so hour h is at index h - 1 and
    // at 24 + h - 1.
    SCOPED_TRACE(h);
    const float pct = test_hour_percent(h);
    const vmtrecord::VmtRecord& link = records[static_cast<std::size_t>(h - 1)];
    // East and north share one number, 19 x 100 + 17.
    EXPECT_EQ(link.pgrid, 1917);
    EXPECT_EQ(link.pcodes, 5121);  // county 5, state 1, class 2, area type 1
    // A percentage of 10000 vehicle miles is pct x 100, and the second 100 turns it into
    // hundredths: 2 percent is 200 miles, stored as 20000.
    EXPECT_EQ(link.pvmt, static_cast<int>(pct * 100 * 100));
    EXPECT_EQ(link.psped, hand_speed(pct));
    EXPECT_EQ(link.ph, h);

    const vmtrecord::VmtRecord& off = records[static_cast<std::size_t>(24 + h - 1)];
    EXPECT_EQ(off.pgrid, 1917);
    EXPECT_EQ(off.pcodes, 5133);  // class 3, OFFAT(5) = 3
    // The hour's share of the cell's VMT is applied to the county total: for 2 percent, 200 / 6400
    // x 3200 = 100 miles, stored as 10000. The quotients for 0, 2, 10 and 12 percent are exact in
    // binary, so the cast cuts nothing off.
    EXPECT_EQ(off.pvmt, static_cast<int>(pct * 100 / 6400 * 3200 * 100));
    EXPECT_EQ(off.psped, 1070);  // no local road: OFFSPD(5)
    EXPECT_EQ(off.ph, h);
  }
  // Index 7 is hour 8, a 10 percent hour, hence 1000 miles of the daily 10000 once decoded.
  const vmtrecord::VmtFields f = vmtrecord::decode(records[7]);
  EXPECT_EQ(f.east, 19);
  EXPECT_EQ(f.north, 17);
  EXPECT_EQ(f.county, 5);
  EXPECT_EQ(f.state, 1);
  EXPECT_EQ(f.fclass, 2);
  EXPECT_EQ(f.area, 1);
  EXPECT_FLOAT_EQ(f.vmt, 1000.0f);
}

// Builds the two listing lines for one class and area type, twelve hours on each. A value takes
// six characters, and zero is printed without a digit before the point, so the texts are spelled
// out rather than formatted.
std::string echo(int fclass, int area) {
  std::string line1 = " " + std::to_string(fclass) + " " + std::to_string(area) + " ";
  std::string line2 = " ";
  for (int h = 1; h <= 24; ++h) {
    const float p = test_hour_percent(h);
    const std::string v = p == 0 ? "  .000" : p < 10 ? " 2.000" : p == 10 ? "10.000" : "12.000";
    (h <= 12 ? line1 : line2) += v;
  }
  return line1 + "\r\n" + line2 + "\r\n";
}

// The added rows show how input turns into listing: .5 thousand becomes 500.00, totals keep file
// order (5 before 3), and 1.2345 is shown with three decimals as 1.235. The vehicle factor row
// leaves no line in the listing.
TEST(OneLink, ListingEchoesFactorsAndEndsWithTheRunSummary) {
  Scratch s;
  Region region = small_region(one_link_cards(3, 1));
  region.offnet += "    3            .5\n";
  region.zfact = "    1       1.0\n   80    1.2345\n";
  region.vehfact = "         1         1       1.0       2.0\n";
  region.write_to(s);
  ASSERT_EQ(s.run(kReplies).status, 0);
  EXPECT_EQ(s.read("INVENT.PRT"),
            "   OFF NETWORK COUNTY CONTROL TOTALS\r\n"
            "         5   3200.00\r\n"
            "         3    500.00\r\n" +
                echo(1, 1) + echo(2, 1) + echo(3, 1) +
                "   ZONAL VMT FACTORS\r\n"
                "     1     1.000\r\n"
                "    80     1.235\r\n"
                "1  INPUT FILE READ - RECORDS READ -       1  RECORDS BYPASSED =       0\r\n");
}

// Empty files are accepted input: the headings still appear and the run ends with status 0.
TEST(OneLink, EmptyFactorFilesListOnlyTheHeadings) {
  Scratch s;
  Region region = small_region(one_link_cards(3, 1));
  region.offnet = "";
  region.hourpct = "";
  region.write_to(s);
  ASSERT_EQ(s.run(kReplies).status, 0);
  EXPECT_EQ(s.read("INVENT.PRT"),
            "   OFF NETWORK COUNTY CONTROL TOTALS\r\n"
            "   ZONAL VMT FACTORS\r\n"
            "1  INPUT FILE READ - RECORDS READ -       1  RECORDS BYPASSED =       0\r\n");
  // No hourly factors: zero VMT in every record, off-network totals 0.
  const auto records = s.vmt("out.vmt");
  // Hours without VMT still get their records, so the count stays at 48.
  ASSERT_EQ(records.size(), 48u);
  for (const auto& rec : records) EXPECT_EQ(rec.pvmt, 0);
}

TEST(OneLink, LocalRoadGivesOffNetworkItsSpeed) {
  // Facility type 6 (class 3, speed model type 5) at area type 1.
  Scratch s;
  small_region(one_link_cards(6, 1)).write_to(s);
  ASSERT_EQ(s.run(kReplies).status, 0);
  const auto records = s.vmt("out.vmt");
  ASSERT_EQ(records.size(), 48u);
  for (int h = 1; h <= 24; ++h) {
    SCOPED_TRACE(h);
    const auto& link = records[static_cast<std::size_t>(h - 1)];
    const auto& off = records[static_cast<std::size_t>(24 + h - 1)];
    EXPECT_EQ(link.pcodes, 5131);
    // The harmonic mean of one speed; no local VMT in hour 3: OFFSPD(5).
    if (test_hour_percent(h) == 0) {
      EXPECT_EQ(off.psped, 1070);
    } else {
      // The mean is taken from the unrounded speeds and rounded afterwards, so a difference of one
      // hundredth from the link's own value is allowed.
      EXPECT_NEAR(off.psped, link.psped, 1);
    }
    EXPECT_EQ(off.pvmt, static_cast<int>(test_hour_percent(h) * 100 / 6400 * 3200 * 100));
  }
}

// One variation of the link, with the codes and the VMT expected in its first record.
struct LinkCase {
  const char* name;
  std::string zfact;
  std::string link;
  int pcodes;
  int pvmt_hour1;  // 2 percent of the adjusted daily VMT
};

TEST(OneLink, DerivedValuesReachTheRecords) {
  // Expected VMT follows from 10000 vehicles at 2 percent, in hundredths. A factor of 1.2 gives
  // 240 miles, 24000; 1.25 miles gives 250, 25000; 0.01 mile gives 2, 200. The codes read as
  // county, state, class and area type, so 7231 is county 7, state 2, class 3, area type 1.
  const LinkCase cases[] = {
      {"zonal factor 1.2 in zone 40", "   40       1.2\n",
       link_record(2001, 2002, 1, "0100", 3, 2, 40, 16000, 10000), 1121, 24000},
      {"area type 6 is shown as 5", "", link_record(2001, 2002, 6, "0100", 3, 2, 1, 16000, 10000),
       5125, 20000},
      {"facility type 8 is read as 5", "",
       link_record(2001, 2002, 1, "0100", 8, 2, 63, 16000, 10000), 7231, 20000},
      {"distance with a point", "", link_record(2001, 2002, 1, "1.25", 3, 2, 1, 16000, 10000), 5121,
       25000},
      {"zero distance becomes 0.01 mile", "",
       link_record(2001, 2002, 1, "   0", 3, 2, 1, 16000, 10000), 5121, 200},
  };
  for (const LinkCase& c : cases) {
    SCOPED_TRACE(c.name);
    Scratch s;
    Region region = small_region(kTitle + node_card(2001, 30000, 72000) +
                                 node_card(2002, 30100, 72050) + kSeparator + c.link);
    region.zfact = c.zfact;
    // small_region supplies hourly factors at area type 1 alone. The case shown as area type 5
    // needs these rows too, since without factors its VMT would be zero.
    region.hourpct += hour_record(2, 5) + hour_record(3, 5);
    region.write_to(s);
    ASSERT_EQ(s.run(kReplies).status, 0);
    const auto records = s.vmt("out.vmt");
    ASSERT_EQ(records.size(), 48u);
    EXPECT_EQ(records[0].pcodes, c.pcodes);
    EXPECT_EQ(records[0].pvmt, c.pvmt_hour1);
  }
}

}  // namespace
}  // namespace netinv::testing
