/*
 * Checks vmtfile's value arithmetic in process, without running commands: decoding and range
 * faults, colours and ticks, SVG text, exact sums and printed figures. Tables pair inputs with
 * expected results, often on both sides of a limit. The decoding and fault tests pass records
 * through fields(), which packs them to bytes first. The code lookup test holds the looked-up
 * results against decode() and range_faults(), so it relies on the tests of those two.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "test_records.h"
#include "vmtfile/code_lookup.h"
#include "vmtfile/colour_scale.h"
#include "vmtfile/figures.h"
#include "vmtfile/svg_map.h"
#include "vmtfile/travel_sums.h"
#include "vmtfile/vmt_values.h"

namespace {

using namespace vmtfile;

// Writes the record out as file bytes and reads it back before decoding, so the byte layout is
// tested along with the splitting of the numbers.
vmtrecord::VmtFields fields(const vmtfile_test::Rec& r) {
  const std::string data = vmtfile_test::data_of(r);
  return vmtrecord::decode(record_from_bytes(reinterpret_cast<const unsigned char*>(data.data())));
}

TEST(VmtValues, DecodesTheExampleRecord) {
  // The packed numbers split by decimal place: 1917 is E 19, N 17, and 7225 is county 7, state 2,
  // class 2, area 5. VMT and speed are in hundredths, so 123456 means 1234.56.
  const vmtrecord::VmtFields f = fields({1917, 7225, 123456, 2346, 8});
  EXPECT_EQ(f.east, 19);
  EXPECT_EQ(f.north, 17);
  EXPECT_EQ(f.county, 7);
  EXPECT_EQ(f.state, 2);
  EXPECT_EQ(f.fclass, 2);
  EXPECT_EQ(f.area, 5);
  EXPECT_EQ(f.vmt, 1234.56f);
  EXPECT_EQ(f.speed, 23.46f);
  EXPECT_EQ(f.hour, 8);
}

TEST(VmtValues, NegativeFieldsComeBackSigned) {
  // Division must cut towards zero and the remainder keep the sign: -1917 gives -19 and -17, where
  // rounding down would give -20 and 83. Likewise -32768, the lowest 16-bit value, gives county
  // -32.
  const vmtrecord::VmtFields f = fields({-1917, -32768, -5, -1, -2});
  EXPECT_EQ(f.east, -19);
  EXPECT_EQ(f.north, -17);
  EXPECT_EQ(f.county, -32);
  EXPECT_EQ(f.vmt, -0.05f);
  EXPECT_EQ(f.speed, -0.01f);
  EXPECT_EQ(f.hour, -2);
}

TEST(VmtValues, RangeFaultsAsEmisinvTests) {
  struct Case {
    vmtfile_test::Rec r;
    unsigned faults;
  };
  // Faults add up as bits. The last case has N 42, county 15, state 5, speed 60.00 and hour 25, so
  // five bits are set, while its E 33 and class 3 are in range. Too slow is a fault only where
  // counted VMT is not zero; too fast is one regardless.
  const Case cases[] = {
      {{1917, 7225, 123456, 2346, 8}, 0},
      {{3341, 2231, 100, 5500, 24}, 0},  // E 33, N 41, speed 55.00
      {{101, 1211, 100, 300, 1}, 0},     // speed exactly 3.00
      {{3342, 2231, 100, 4000, 1}, bad_north},
      {{100, 2231, 100, 4000, 1}, bad_north},  // E 1, N 0
      {{3441, 2231, 100, 4000, 1}, bad_east},
      {{-101, 2231, 100, 4000, 1}, bad_east | bad_north},
      {{1917, 15231, 100, 4000, 1}, bad_county},
      {{1917, 231, 100, 4000, 1}, bad_county},  // county 0
      {{1917, 2531, 100, 4000, 1}, bad_state},
      {{1917, 2241, 100, 4000, 1}, bad_class},
      {{1917, 2201, 100, 4000, 1}, bad_class},  // class 0
      {{1917, 2231, 100, 5501, 1}, bad_speed},
      {{1917, 2231, 100, 299, 1}, bad_speed},
      {{1917, 2231, 0, 299, 1}, 0},  // slow but no VMT
      {{1917, 2231, 0, 0, 1}, 0},
      {{1917, 1131, 100, 200, 1}, 0},           // state 1 is not counted: VMT 0
      {{1917, 10231, 100, 200, 1}, 0},          // county 10 is never counted
      {{1917, 1131, 100, 5600, 1}, bad_speed},  // too fast whatever the VMT
      {{1917, 2231, 100, 4000, 0}, bad_hour},
      {{1917, 2231, 100, 4000, 25}, bad_hour},
      {{3342, 15531, 100, 6000, 25}, bad_county | bad_north | bad_state | bad_speed | bad_hour},
  };
  // The whole mask is compared, so a fault reported in excess fails just like a missing one.
  for (const Case& c : cases)
    EXPECT_EQ(range_faults(fields(c.r)), c.faults)
        << c.r.pgrid << " " << c.r.pcodes << " " << c.r.pvmt << " " << c.r.psped << " " << c.r.ph;
}

TEST(ColourScale, EndsAndMiddle) {
  EXPECT_EQ(std::string(hex_colour(colour_at(0.0)).data()), "#440154");
  EXPECT_EQ(std::string(hex_colour(colour_at(1.0)).data()), "#fde725");
  EXPECT_EQ(std::string(hex_colour(colour_at(0.5)).data()), "#21918c");
  EXPECT_EQ(std::string(hex_colour(colour_at(-3.0)).data()), "#440154");
  EXPECT_EQ(std::string(hex_colour(colour_at(7.0)).data()), "#fde725");
  // NaN compares false with everything, so a clamp must treat it explicitly or by the way its
  // comparisons are arranged; it has to land on the low end.
  EXPECT_EQ(std::string(hex_colour(colour_at(std::nan(""))).data()), "#440154");
  // A quarter of the way between the last two control points.
  EXPECT_EQ(std::string(hex_colour(colour_at(0.925)).data()), "#cde126");
}

// Each half of a change map's scale reaches its own largest change; the
// ticks go over the halves the changes take.
TEST(ChangeScale, EachHalfReachesItsOwnLargestChange) {
  // Place 0.5 is no change, falls lie below it and rises above. With rises only, the five ticks
  // share the upper half: 0.625 is a quarter of the way from 0.5 to 1.0, hence 2.0 of 8.0. By
  // logarithm, a fall sits at 1 - 1001^f, f being its share of the lower half: place 0.25 gives f
  // = 0.5 and about -30.6.
  const struct {
    const char* what;
    std::vector<double> changes;
    Scale scale;
    std::vector<double> places;  // of the ticks
    std::vector<double> values;  // at those places
  } cases[] = {
      {"symmetric",
       {-4.0, -1.0, 0.0, 2.0, 4.0},
       Scale::linear,
       {0.0, 0.25, 0.5, 0.75, 1.0},
       {-4.0, -2.0, 0.0, 2.0, 4.0}},
      {"small falls, large rises",
       {-3.42, 5593.0, 5593.0},
       Scale::linear,
       {0.0, 0.25, 0.5, 0.75, 1.0},
       {-3.42, -1.71, 0.0, 2796.5, 5593.0}},
      {"by rank within each half",
       {-3.42, 5593.0, 5593.0},
       Scale::quantile,
       {0.0, 0.25, 0.5, 0.75, 1.0},
       {-3.42, -3.42, 0.0, 5593.0, 5593.0}},
      {"rises only",
       {0.0, 1.0, 8.0},
       Scale::linear,
       {0.5, 0.625, 0.75, 0.875, 1.0},
       {0.0, 2.0, 4.0, 6.0, 8.0}},
      {"falls only, by logarithm",  // the largest 1000, straight through 0 below 1
       {-1000.0, -1.0},
       Scale::log,
       {0.0, 0.125, 0.25, 0.375, 0.5},
       {-1000.0, 1.0 - std::pow(1001.0, 0.75), 1.0 - std::pow(1001.0, 0.5),
        1.0 - std::pow(1001.0, 0.25), 0.0}},
      {"no change", {0.0, 0.0}, Scale::quantile, {0.5}, {0.0}},
  };
  for (const auto& c : cases) {
    // A new scale for each case keeps changes from carrying over. All changes go in before
    // finish(), since the largest and the ranks are not known until the last one is added.
    auto scale = std::make_unique<ChangeScale>();
    for (double v : c.changes) scale->add(v);
    scale->finish(c.scale);
    const TickPlaces ticks = scale->tick_places();
    // This must stop the test on a mismatch, because the loop below indexes places and values by
    // the scale's own tick count.
    ASSERT_EQ(ticks.count, static_cast<int>(c.places.size())) << c.what;
    for (int i = 0; i < ticks.count; ++i) {
      // The places are multiples of an eighth, exact in binary, so they are compared exactly; the
      // values may come through powers and logarithms and get a tolerance.
      EXPECT_EQ(ticks.at[i], c.places[i]) << c.what << " " << i;
      EXPECT_NEAR(scale->at(ticks.at[i]), c.values[i], 1e-9) << c.what << " " << i;
    }
    // Every change lies on its own half, the largest of a half at its end.
    for (double v : c.changes) {
      const double p = scale->place(v);
      EXPECT_TRUE(v < 0 ? p < 0.5 : v > 0 ? p > 0.5 : p == 0.5) << c.what << " " << v;
    }
  }
}

TEST(DistinctTicks, EndsThenTheMiddleThenTheRest) {
  const struct {
    // A tick is shown only if its text is not shown already. In the fourth case both ends, 0.00
    // and 0.02, go first; the middle repeats 0.00 and is dropped, and 0.01 still fits, giving
    // 10011.
    std::vector<std::string> texts;
    std::string shown;  // one flag per text
  } cases[] = {
      {{"-4", "-2", "0", "2", "4"}, "11111"},
      {{"-5593", "-5593", "0", "5593", "5593"}, "10101"},
      {{"-3.4", "-3.4", "0.0", "5593.0", "5593.0"}, "10101"},
      {{"0.00", "0.00", "0.00", "0.01", "0.02"}, "10011"},  // the end before the middle
      {{"7", "7", "7", "7", "7"}, "10000"},
      {{"0"}, "1"},
  };
  for (const auto& c : cases) {
    // The array starts uninitialised, so distinct_ticks() must set a flag for each text passed,
    // and a case may hold at most kLegendTicks texts.
    bool shown[kLegendTicks];
    distinct_ticks(c.texts.data(), static_cast<int>(c.texts.size()), shown);
    std::string flags;
    for (std::size_t i = 0; i < c.texts.size(); ++i) flags += shown[i] ? '1' : '0';
    EXPECT_EQ(flags, c.shown) << c.texts[0] << " " << c.texts[1];
  }
}

TEST(SvgText, EscapesMarkupAndReplacesBadBytes) {
  EXPECT_EQ(xml_text("a<b>&\"c'"), "a&lt;b&gt;&amp;&quot;c&apos;");
  EXPECT_EQ(xml_text("tab\there"), "tab?here");
  EXPECT_EQ(xml_text("gr\xC3\xBC\xC3\x9F"), "gr\xC3\xBC\xC3\x9F");  // UTF-8 kept
  // Each bad byte becomes one question mark: FF never occurs in UTF-8, and C3 begins a two-byte
  // character that the end of the string cuts off.
  EXPECT_EQ(xml_text("bad\xFF\xC3"), "bad??");
  EXPECT_EQ(xml_text("\xE0\x80\x80"), "???");  // overlong form
}

}  // namespace

namespace {

TEST(Figures, HundredthsPrintedExactly) {
  struct Case {
    std::int64_t hundredths;
    const char* text;
  };
  // For -5 the whole part is 0 and carries no sign, so the minus must be written separately.
  // INT64_MIN has no positive counterpart in 64 bits, so it cannot simply be negated as a signed
  // number.
  const Case cases[] = {
      {0, "0.00"},
      {5, "0.05"},
      {-5, "-0.05"},
      {-100, "-1.00"},
      {123456, "1234.56"},
      {13207332, "132073.32"},  // single precision makes it 132073.31
      {6500008, "65000.08"},
      {2147483647, "21474836.47"},
      {-2147483647 - 1, "-21474836.48"},
      {65357674471, "653576744.71"},
      {INT64_MAX, "92233720368547758.07"},
      {INT64_MIN, "-92233720368547758.08"},
  };
  for (const Case& c : cases) EXPECT_EQ(vmtfile::hundredths_text(c.hundredths), c.text);
}

TEST(TravelSums, ExactVmtAndDoubleHours) {
  vmtfile::TravelSum sum;
  for (int i = 0; i < 10; ++i) sum.add(vmtfile::Travel::of({101, 2211, 6500008, 2000, 1}));
  EXPECT_EQ(sum.vmt, 65000080);  // 650000.80; single precision sums give 650000.78
  vmtfile::TravelSum hours;
  // 45692.93 of VMT at speed 21.07 takes 2168.6251 hours.
  hours.add(vmtfile::Travel::of({101, 2211, 4569293, 2107, 1}));
  EXPECT_EQ(vmtfile::hours_text(hours.hours), "2168.6251");
  // Without a speed: VMT kept apart, no hours, no average speed.
  hours.add(vmtfile::Travel::of({101, 2211, 100, 0, 1}));
  EXPECT_EQ(hours.vmt_without_speed(), 100);
  EXPECT_EQ(vmtfile::speed_text(hours.speed()), "21.07");
}

}  // namespace

namespace {

// The looked-up codes and faults agree with decode() and emisinv's tests
// for every value of each field, with the other fields in and out of range.
TEST(CodeLookup, AgreesWithDecodeForEveryValue) {
  // The slow-speed fault depends on speed, VMT and codes together, so the bases mix zero and
  // nonzero VMT, counted and uncounted codes, and slow and normal speeds.
  const vmtfile_test::Rec bases[] = {{101, 2211, 100, 3000, 1},
                                     {3342, 15531, 0, 250, 25},
                                     {1917, 10211, 5, 299, 0},
                                     {-1, -1, -7, 5501, -3},
                                     {3341, 1131, 0, 0, 24}};
  for (const auto& base : bases)
    for (int v = -32768; v <= 32767; ++v) {
      // The loop counter is an int because a 16-bit one could never pass 32767 and the loop would
      // not end.
      const auto value = static_cast<std::int16_t>(v);
      for (int field = 0; field < 4; ++field) {
        // One 16-bit field is replaced per turn; the chained conditional picks which one to assign
        // to. VMT is wider and varies only through the bases.
        vmtfile_test::Rec r = base;
        (field == 0 ? r.pgrid : field == 1 ? r.pcodes : field == 2 ? r.psped : r.ph) = value;
        const vmtrecord::VmtFields f = vmtrecord::decode(r);
        ASSERT_EQ(vmtfile::looked_up_faults(r), vmtfile::range_faults(f))
            << r.pgrid << " " << r.pcodes << " " << r.pvmt << " " << r.psped << " " << r.ph;
        const vmtfile::CodeEntry c = vmtfile::code_entry(r.pcodes);
        const bool county_ok = f.county >= 1 && f.county <= vmtfile::kCounties;
        const bool class_ok = f.fclass >= 1 && f.fclass <= vmtfile::kClasses;
        // Codes out of range fold into one shared value: pcodes 231 has county 0 and must give
        // kOtherCounty.
        ASSERT_EQ(c.county, county_ok ? f.county : vmtfile::kOtherCounty) << r.pcodes;
        ASSERT_EQ(c.fclass, class_ok ? f.fclass : vmtfile::kOtherClass) << r.pcodes;
        const vmtfile::CellEntry g = vmtfile::cell_entry(r.pgrid);
        // One bad coordinate takes the whole cell off the grid: 100 is E 1, N 0, and east must
        // come back as 0 too.
        const bool on_grid =
            f.east >= 1 && f.east <= vmtfile::kEast && f.north >= 1 && f.north <= vmtfile::kNorth;
        ASSERT_EQ(g.east, on_grid ? f.east : 0) << r.pgrid;
        ASSERT_EQ(g.north, on_grid ? f.north : 0) << r.pgrid;
        ASSERT_EQ(g.slot, on_grid ? vmtfile::cell_slot(f.east, f.north) : 0) << r.pgrid;
        // Unlike the bad_speed fault, this looks at speed alone, so 299 is odd even without VMT;
        // 300 and 5500 are not.
        ASSERT_EQ(vmtfile::odd_speed(r.psped), f.speed > 55.0f || f.speed < 3.0f) << r.psped;
      }
    }
}

// The word of digits against the library's conversion: every value below
// 10^5 (every digit in every place), then a spread up to 10^8 - 1.
TEST(Figures, EightDigitsAsPrinted) {
  // The word is copied out as it lies in memory, so its first byte must be the leading digit: 42
  // gives 00000042. There is no terminator, hence the explicit length 8.
  auto check = [](std::uint32_t v) {
    char want[16];
    std::snprintf(want, sizeof want, "%08u", v);
    const std::uint64_t word = vmtfile::eight_digits(v);
    char got[8];
    std::memcpy(got, &word, 8);
    ASSERT_EQ(std::string(got, 8), std::string(want, 8)) << v;
  };
  for (std::uint32_t v = 0; v < 100000; ++v) check(v);
  for (std::uint32_t v = 100000; v < 100000000; v += 9973) check(v);
  // Both sides of each power of ten, where the number of leading zeros changes, such as 99 and
  // 100. At 10^8 only 99999999 is checked, since 10^8 itself has nine digits; the next step, 10^9,
  // still fits 32 bits and ends the loop.
  for (std::uint32_t p = 10; p <= 100000000; p *= 10) {
    check(p - 1);
    if (p < 100000000) check(p);
  }
}

}  // namespace
