#include <gtest/gtest.h>

#include <array>
#include <memory>

#include "emisinv/region.h"
#include "fixtures.h"
#include "memory_channel.h"

namespace emisinv_test {
namespace {

using test_support::MemoryChannel;

class EmissionFactors : public testing::Test {
 protected:
  std::unique_ptr<emisinv::RunState> state = std::make_unique<emisinv::RunState>();
  void SetUp() override {
    for (int a = 1; a <= emisinv::kAreas; ++a) text[a] = factor_file("AREA " + std::to_string(a));
  }

  // Reads the five texts and returns the listing.
  std::string run() {
    emisinv::FactorFiles files{};
    for (int a = 1; a <= emisinv::kAreas; ++a) {
      channel[a] = std::make_unique<MemoryChannel>(
          text[a], std::string(region::builtin().area_file[a].view()));
      files[a] = channel[a].get();
    }
    MemoryChannel out;
    emisinv::read_emission_factors(files, out, state->factors, state->flags);
    return out.written();
  }

  static std::size_t count(const std::string& s, std::string_view what) {
    std::size_t n = 0;
    for (std::size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + 1)) ++n;
    return n;
  }

  std::array<std::string, emisinv::kAreas + 1> text;
  std::array<std::unique_ptr<MemoryChannel>, emisinv::kAreas + 1> channel;
};

TEST_F(EmissionFactors, CompleteFilesGiveFifteenPagesAndNoError) {
  const std::string listing = run();
  EXPECT_FALSE(state->flags.factor_error);
  EXPECT_EQ(count(listing, "\r\n1\r\n"), 14u);  // the first page starts the text
  EXPECT_EQ(count(listing, "MISSING"), 0u);
  EXPECT_EQ(state->factors.gpm[45][1][3][1], 10.0f);
  EXPECT_EQ(state->factors.gpm[1][3][5][3], 2.0f);

  std::vector<std::string> page = {"1",
                                   " PHILA.; " + pad("AREA 1 LOCAL", 72),
                                   "",
                                   "   EMISSION FACTORS BY SPEED AND POLLUTANT",
                                   "",
                                   "",
                                   "   SPEED       CO         NMHC        NOX   ",
                                   "   (MPH)   (GM/MILE)   (GM/MILE)   (GM/MILE)",
                                   " " + std::string(45, '-'),
                                   "       3      10.00        1.00        2.00",
                                   "       4      10.00        1.00        2.00"};
  EXPECT_EQ(listing.substr(0, records(page).size()), records(page));
  // An area's pages all carry the title of its last block.
  EXPECT_EQ(count(listing, " PHILA.; AREA 1 LOCAL"), 3u);
  EXPECT_EQ(count(listing, " M.D.;   AREA 5 LOCAL"), 3u);
  EXPECT_EQ(count(listing, "      55      10.00        1.00        2.00\r\n"), 15u);
  EXPECT_EQ(count(listing, "       2      10.00"), 0u);
}

TEST_F(EmissionFactors, ZeroFactorIsListedUnderItsRow) {
  // NMHC of area 2, ARTERIAL, speed 3.
  const std::string line3 = factor_line(3, 10.0, 1.0, 2.0);
  const std::size_t arterial = text[2].find("ARTERIAL");
  text[2].replace(text[2].find(line3, arterial), line3.size(), factor_line(3, 10.0, 0.0, 2.0));
  const std::string listing = run();
  EXPECT_TRUE(state->flags.factor_error);
  EXPECT_EQ(count(listing, "MISSING"), 1u);
  EXPECT_NE(listing.find(records({"       3      10.00         .00        2.00",
                                  " MISSING EMISSIONS FACTOR         3         2       .00",
                                  "       4      10.00        1.00        2.00"})),
            std::string::npos);
  // Fifth page: area 2, second class.
  const std::size_t page4 = listing.find(" SUB.PA.;");
  const std::size_t missing = listing.find("MISSING");
  EXPECT_LT(page4, missing);
  EXPECT_EQ(count(listing.substr(page4, missing - page4), "\r\n1\r\n"), 1u);
}

TEST_F(EmissionFactors, MissingOnlyAtSpeedsOneAndTwoIsNotAnError) {
  text[1] = replaced(text[1], factor_line(1, 10.0, 1.0, 2.0), factor_line(1, 0.0, 0.0, 0.0));
  text[4] = replaced(text[4], factor_line(2, 10.0, 1.0, 2.0), factor_line(2, 0.0, 1.0, 0.0));
  const std::string listing = run();
  EXPECT_FALSE(state->flags.factor_error);
  EXPECT_EQ(count(listing, "MISSING"), 0u);
}

TEST_F(EmissionFactors, SpeedsOutsideOneToFiftyFiveAreReadButNotStored) {
  const std::string line20 = factor_line(20, 10.0, 1.0, 2.0);
  // Every file gets the two extra records so that the five stay in step.
  for (int a = 1; a <= emisinv::kAreas; ++a)
    text[a] = replaced(
        text[a], line20,
        line20 + "\n" + factor_line(0, 7.0, 7.0, 7.0) + "\n" + factor_line(56, 7.0, 7.0, 7.0));
  run();
  EXPECT_FALSE(state->flags.factor_error);
  for (int s : {1, 20, 21, 55}) EXPECT_EQ(state->factors.gpm[s][1][1][1], 10.0f) << s;
}

TEST_F(EmissionFactors, FifthFileEndsTheBlockAndAnotherFileFallsOutOfStep) {
  // File 1 has one record more in its FREEWAY block.
  const std::string last = factor_line(55, 10.0, 1.0, 2.0);
  const std::string extra = factor_line(56, 3.0, 3.0, 3.0);
  text[1] = replaced(text[1], last + "\n", last + "\n" + extra + "\n");
  const std::string listing = run();
  EXPECT_EQ(state->factors.gpm[55][1][1][1], 10.0f);
  // From the ARTERIAL block on, file 1 is one record behind: its speed 55
  // is never read as a data record.
  EXPECT_EQ(state->factors.gpm[54][1][1][2], 10.0f);
  EXPECT_EQ(state->factors.gpm[55][1][1][2], 0.0f);
  EXPECT_EQ(state->factors.gpm[55][1][1][3], 0.0f);
  EXPECT_EQ(state->factors.gpm[55][1][2][3], 10.0f);
  EXPECT_EQ(std::string(state->factors.title[1].data(), 80), pad(last, 80));
  EXPECT_TRUE(state->flags.factor_error);
  EXPECT_EQ(count(listing, "MISSING"), 6u);
}

TEST_F(EmissionFactors, FileEndingInTheArterialBlockEndsItForAllAndLocalGetsNothing) {
  // File 3 ends after speed 20 of its ARTERIAL block.
  const std::size_t arterial = text[3].find("ARTERIAL");
  const std::string line21 = factor_line(21, 10.0, 1.0, 2.0);
  text[3].resize(text[3].find(line21, arterial));
  run();
  EXPECT_TRUE(state->flags.factor_error);
  for (int a = 1; a <= emisinv::kAreas; ++a) {
    EXPECT_EQ(state->factors.gpm[55][2][a][1], 1.0f) << a;
    EXPECT_EQ(state->factors.gpm[20][2][a][2], 1.0f) << a;
    EXPECT_EQ(state->factors.gpm[22][2][a][2], 0.0f) << a;
    for (int s = 1; s <= emisinv::kTopSpeed; ++s)
      ASSERT_EQ(state->factors.gpm[s][2][a][3], 0.0f) << a << " " << s;
  }
  // The cycle that met the end had stored speed 21 of the first two files.
  EXPECT_EQ(state->factors.gpm[21][1][2][2], 10.0f);
  EXPECT_EQ(state->factors.gpm[21][1][4][2], 0.0f);
}

TEST_F(EmissionFactors, EmptyFileGetsTheNoTitleLine) {
  text[4].clear();
  const std::string listing = run();
  EXPECT_TRUE(state->flags.factor_error);
  EXPECT_EQ(count(listing, "\r\n " + pad("DEL.;   NO TITLE RECORD IN FAPA05ST.DEL", 80) + "\r\n"),
            3u);
  // Every block ends at the title read of file 4; files 1 to 3 give one
  // record more each time, so their last titles are their third records.
  EXPECT_EQ(std::string(state->factors.title[3].data(), 80),
            pad(factor_line(1, 10.0, 1.0, 2.0), 80));
  EXPECT_EQ(count(listing, "MISSING"), 15u * 53u * 3u);
  EXPECT_EQ(state->factors.gpm[1][1][1][1], 0.0f);
}

TEST_F(EmissionFactors, ShortTitleIsPaddedAndOnlySeventyTwoCharactersArePrinted) {
  const std::string long_title = std::string(72, 'T') + "ABCDEFGH";
  text[5] = replaced(text[5], "AREA 5 LOCAL", long_title);
  const std::string listing = run();
  EXPECT_EQ(std::string(state->factors.title[5].data(), 80), long_title);
  EXPECT_EQ(count(listing, " M.D.;   " + std::string(72, 'T') + "\r\n"), 3u);
  EXPECT_EQ(count(listing, "ABCDEFGH"), 0u);
  EXPECT_EQ(std::string(state->factors.title[2].data(), 80), pad("AREA 2 LOCAL", 80));
}

}  // namespace
}  // namespace emisinv_test
