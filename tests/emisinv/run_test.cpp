// The emisinv program run end to end in a scratch directory.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "emisinv/region.h"
#include "fixtures.h"
#include "run_support.h"

namespace emisinv_test {
namespace {

// The labels of the rows 1 to n and of the total row n + 1.
std::vector<std::string> labels_of(const region::Label* labels, int n) {
  // Index 0 stays an empty string so that row numbers can index the result directly. With 14
  // counties the vector has 16 entries: labels at 1 to 14 and the total label at 15.
  std::vector<std::string> out(static_cast<std::size_t>(n) + 2);
  for (int k = 1; k <= n; ++k)
    out[static_cast<std::size_t>(k)] = std::string(region::view(labels[k]));
  out[static_cast<std::size_t>(n) + 1] = "   TOTAL";
  return out;
}

const std::string kProgram = EMISINV_PATH;
// The second prompt has no line end here because what follows it differs from test to test; the
// expected strings built on this one supply their own \r\n.
const std::string kPrompts =
    "Please enter the VMT filename:\r\nPlease enter the Printed Output filename:";
const std::string kNames = "vmt.dat\nreport.prt\n";
const std::string kFactorStop = " EXECUTION TERMINATED BECAUSE OF EMISSIONS FACTOR ERRORS\r\n";
const std::string kDataStop = " EXECUTION TERMINATED BECAUSE OF VMT DATA ERRORS\r\n";

// County 7 (CAMDEN), state 2, FREEWAY: 1234.56 miles at 45.0 mph.
const vmtrecord::VmtRecord kCamdenFreeway{1917, 7215, 123456, 4500, 8};

// The caller passes the total as printed, with leading blanks and trailing point, so a changed
// field width fails the comparison just as a changed value does.
std::string normal_end(std::string_view tvmt) {
  return kPrompts + "\r\n TVMT=" + std::string(tvmt) + "\r\nStop - Program terminated.\r\n\r\n";
}
// Text in before needs its own leading \r\n, since it directly follows the second prompt. An empty
// before stands for a run that ended without a TVMT line.
std::string code_end(std::string_view before, std::string_view code) {
  return kPrompts + std::string(before) + "\r\nReturn code " + std::string(code) + "\r\n\r\n";
}

// The search resumes one character after the start of the last match, so overlapping matches count
// too: \r\n1\r\n1\r\n holds \r\n1\r\n twice, with the middle line end shared.
std::size_t count(const std::string& s, std::string_view what) {
  std::size_t n = 0;
  for (std::size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + 1)) ++n;
  return n;
}

// The sizes are compared first because the subtraction is unsigned and would wrap for a text
// shorter than the ending.
bool ends_with(const std::string& s, std::string_view end) {
  return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

// The reports after the factor pages, for county and state rows that are
// zero except those given.
std::string expected_report(const std::map<int, std::string>& county_vmt,
                            const std::map<int, std::string>& state_vmt,
                            const std::map<int, std::string>& county_kg,
                            const std::map<int, std::string>& state_kg) {
  // Builds the n + 1 rows of one table, with a line of two blanks ahead of the total row. A row
  // number found in the map gets its label and the given figures; the others get the zero row. For
  // states, n is 4, so key 5 addresses the total.
  auto rows = [](int n, const auto& labels, const std::map<int, std::string>& given,
                 auto zero_row) {
    std::vector<std::string> r;
    for (int k = 1; k <= n + 1; ++k) {
      if (k == n + 1) r.push_back("  ");
      auto it = given.find(k);
      r.push_back(it != given.end() ? " " + std::string(labels[k]) + it->second
                                    : zero_row(labels[k]));
    }
    return r;
  };
  const std::vector<std::string> titles = {"AREA 1 LOCAL", "AREA 2 LOCAL", "AREA 3 LOCAL",
                                           "AREA 4 LOCAL", "AREA 5 LOCAL"};
  // The order of the parts is the order expected in the listing: titles, VMT by county and by
  // state, titles again, then pollutants by county and by state. The comparison is on the whole
  // text, so a part out of place fails.
  std::vector<std::string> lines = title_page(titles);
  for (const auto& part :
       {vmt_table(true, rows(emisinv::kCounties,
                             labels_of(region::builtin().county_label, emisinv::kCounties),
                             county_vmt, zero_vmt_row)),
        vmt_table(false,
                  rows(emisinv::kStates, labels_of(region::builtin().state_label, emisinv::kStates),
                       state_vmt, zero_vmt_row)),
        title_page(titles),
        pollutant_table(true, rows(emisinv::kCounties,
                                   labels_of(region::builtin().county_label, emisinv::kCounties),
                                   county_kg, zero_pollutant_row)),
        pollutant_table(false, rows(emisinv::kStates,
                                    labels_of(region::builtin().state_label, emisinv::kStates),
                                    state_kg, zero_pollutant_row))})
    lines.insert(lines.end(), part.begin(), part.end());
  return records(lines);
}

// This table has no total row, unlike the report tables, so the loop stops at the last county.
std::string seasonal_table_of_ones() {
  std::vector<std::string> lines = {"1     SEASONAL VMT FACTORS BY COUNTY AND FUNCTIONAL CLASS", "",
                                    "", "   COUNTY    FREEWAY   ARTERIAL    LOCAL  ", ""};
  for (int k = 1; k <= emisinv::kCounties; ++k)
    lines.push_back(" " + std::string(region::view(region::builtin().county_label[k])) +
                    "     1.000     1.000     1.000");
  return records(lines);
}

class Run : public testing::Test {
 protected:
  // An empty seasonal file leaves the factors at one, so a test that doesn't replace it sees
  // unadjusted miles. Together with one factor file for each area this is a complete set of inputs
  // except for the VMT file, which a test must write itself.
  void SetUp() override {
    scratch.write("seasonal", "");
    for (int a = 1; a <= emisinv::kAreas; ++a)
      scratch.write(region::builtin().area_file[a].view(),
                    factor_file("AREA " + std::to_string(a)));
  }
  // The default input answers both prompts, naming vmt.dat and report.prt; listing() reads that
  // second name, so a test that passes other names must read its listing itself.
  RunResult run(std::string_view input = kNames) const {
    return scratch.run(kProgram, {}, std::string(input));
  }
  std::string listing() const { return scratch.read("report.prt"); }
  // Cuts off the seasonal table and the factor pages, which come before the first report title. If
  // the title is missing, the result is an empty string, so the comparison fails normally instead
  // of substr throwing on npos.
  std::string report_part() const {
    const std::string l = listing();
    const std::size_t at = l.find("1PHILA. ;");
    return at == std::string::npos ? std::string() : l.substr(at);
  }

  Scratch scratch;
};

TEST_F(Run, SingleRecordIsReportedInCountyStateAndTotalRows) {
  write_vmt_file(scratch, "vmt.dat", {kCamdenFreeway});
  const RunResult r = run();
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, normal_end("     1235."));
  EXPECT_EQ(r.err, "");

  const std::string l = listing();
  EXPECT_EQ(l.substr(0, seasonal_table_of_ones().size()), seasonal_table_of_ones());
  EXPECT_EQ(count(l, "\r\n1\r\n"), 15u);
  EXPECT_EQ(count(l, "MISSING"), 0u);
  const std::string vmt = "       1.2   45.0        .0     .0        .0     .0       1.2   45.0";
  const std::string kg = "      12.3       1.2       2.5";
  EXPECT_EQ(report_part(), expected_report({{7, vmt}, {15, vmt}}, {{2, vmt}, {5, vmt}},
                                           {{7, kg}, {15, kg}}, {{2, kg}, {5, kg}}));
}

TEST_F(Run, FramedBytesWrittenDirectlyAreRead) {
  // Cell (19, 17), county 7, state 2, ARTERIAL: 1234.56 miles at 23.46 mph,
  // twice; and a county 10 record that counts for nothing.
  const vmtrecord::VmtRecord r{1917, 7225, 123456, 2346, 8};
  // Twice 1234.56 is 2469.12 miles, so TVMT prints 2469. and the tables print 2.5; the kilograms
  // are 24.69, 2.47 and 4.94 before rounding. The 5000 miles of county 10 would show up in each of
  // these figures if they were counted. The speed of 23.46 prints as 23.5.
  scratch.write("vmt.dat", vmt_bytes({r, {1917, 10225, 500000, 3000, 9}, r}));
  const RunResult run_result = run();
  EXPECT_EQ(run_result.status, 0) << run_result.err;
  EXPECT_EQ(run_result.out, normal_end("     2469."));
  const std::string vmt = "        .0     .0       2.5   23.5        .0     .0       2.5   23.5";
  const std::string kg = "      24.7       2.5       4.9";
  EXPECT_EQ(report_part(), expected_report({{7, vmt}, {15, vmt}}, {{2, vmt}, {5, vmt}},
                                           {{7, kg}, {15, kg}}, {{2, kg}, {5, kg}}));
}

TEST_F(Run, EmptyVmtFilePrintsTablesOfZeros) {
  // Two forms of empty file must give the same result: no bytes at all, and a file mark followed
  // at once by the end mark. The second pass of the loop overwrites both vmt.dat and the listing
  // of the first.
  for (const std::string& bytes : {std::string(), std::string("\x4B\x82")}) {
    scratch.write("vmt.dat", bytes);
    const RunResult r = run();
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, normal_end("        0."));
    EXPECT_EQ(report_part(), expected_report({}, {}, {}, {}));
  }
}

// The factor check must finish and stop the run before the VMT file is touched; otherwise the
// unreadable file would change the outcome.
TEST_F(Run, MissingFactorStopsWithCodeThirteenBeforeTheVmtFileIsRead) {
  // NOX of area 3 at 30 mph in the LOCAL block is zero; the VMT file is not
  // a record file at all, which only a read would find out.
  std::string jersey = factor_file("AREA 3");
  // The same line stands in the blocks of the other classes as well, so rfind is what picks the
  // last one, LOCAL. A plain find would put the zero into an earlier block.
  const std::string line30 = factor_line(30, 10.0, 1.0, 2.0);
  jersey.replace(jersey.rfind(line30), line30.size(), factor_line(30, 10.0, 1.0, 0.0));
  scratch.write("jersey.fac", jersey);
  scratch.write("vmt.dat", "this is no VMT file\n");
  const RunResult r = run();
  EXPECT_EQ(r.status, 13) << r.err;
  // The empty first argument asserts that no TVMT line was printed, which shows that the VMT pass
  // did not get to its end.
  EXPECT_EQ(r.out, code_end("", "13"));
  EXPECT_EQ(r.err, "");
  const std::string l = listing();
  EXPECT_NE(l.find(records({"      30      10.00        1.00         .00",
                            " MISSING EMISSIONS FACTOR        30         3       .00"})),
            std::string::npos);
  EXPECT_EQ(count(l, "MISSING"), 1u);
  // The table still runs to its 55 mph row after the missing factor was reported at 30, so the
  // error is remembered and acted on only after the factors have been listed.
  EXPECT_TRUE(ends_with(l, "      55      10.00        1.00        2.00\r\n" + kFactorStop));
  EXPECT_EQ(l.find("PHILA. ;"), std::string::npos);
}

// Three inputs are bad at once: a seasonal factor of 2.00, an empty factor file and a VMT record
// with grid 9999. Code 13 takes precedence over 33, and no VMT message may appear because the run
// stops before those records are tested.
TEST_F(Run, FactorAndDataErrorsTogetherStopWithCodeThirteen) {
  scratch.write("seasonal", "    3          2.00      1.00      1.00\n");
  scratch.write("FAPA05ST.MD", "");
  write_vmt_file(scratch, "vmt.dat", {{9999, 7215, 100, 100, 1}});
  const RunResult r = run();
  EXPECT_EQ(r.status, 13);
  EXPECT_EQ(r.out, code_end("", "13"));
  const std::string l = listing();
  EXPECT_EQ(l.find(" BAD SEASONAL VMT FACTOR    3    1     2.000\r\n"), 0u);
  // The substitute title is expected three times for the one empty file, padded to 80 characters
  // like a title that had been read.
  EXPECT_EQ(count(l, "\r\n " + pad("M.D.;   NO TITLE RECORD IN FAPA05ST.MD", 80) + "\r\n"), 3u);
  EXPECT_TRUE(ends_with(l, kFactorStop));
  EXPECT_EQ(count(l, "IN VMT DATA"), 0u);
}

TEST_F(Run, BadRecordsAreAllListedThenCodeThirtyThreeAfterTheTvmtLine) {
  write_vmt_file(
      scratch, "vmt.dat",
      {kCamdenFreeway, {1917, 15215, 1000, 4000, 1}, kCamdenFreeway, {3442, 7215, 1000, 6000, 1}});
  const RunResult r = run();
  EXPECT_EQ(r.status, 33) << r.err;
  EXPECT_EQ(r.out, code_end("\r\n TVMT=     2479.", "33"));
  const std::string l = listing();
  // A record gets one line for each test it fails, so the last record yields three lines with
  // identical figures. Its 3442 is split into 34 and 42, and 7215 into county 7, state 2 and class
  // 1; the final digit is not shown.
  const std::string lines =
      records({"  BAD COUNTY DESIGNATION IN VMT DATA   19   17   15    2    1     10.00     40.00",
               "  BAD X GRID DESIGNATION IN VMT DATA   34   42    7    2    1     10.00     60.00",
               "  BAD Y GRID DESIGNATION IN VMT DATA   34   42    7    2    1     10.00     60.00",
               "  BAD OPERATING SPEED IN VMT DATA   34   42    7    2    1     10.00     60.00"});
  EXPECT_TRUE(ends_with(l, "      55      10.00        1.00        2.00\r\n" + lines + kDataStop))
      << l.substr(l.size() - 600);
  EXPECT_EQ(l.find("PHILA. ;"), std::string::npos);
}

// The factor 0.50 halves 1234.56 to 617.28, so TVMT shows that the rejected factor was still
// stored and applied. The run fails only at the end, by the data error flag, although the VMT
// records themselves are good.
TEST_F(Run, BadSeasonalFactorWithACleanVmtFileStopsWithCodeThirtyThree) {
  // 0.5 is out of range but gets no line.
  scratch.write("seasonal", "    7          0.50      1.00      1.00\n");
  write_vmt_file(scratch, "vmt.dat", {kCamdenFreeway});
  const RunResult r = run();
  EXPECT_EQ(r.status, 33) << r.err;
  EXPECT_EQ(r.out, code_end("\r\n TVMT=      617.", "33"));
  const std::string l = listing();
  // Position 0 proves that no error line precedes the table.
  EXPECT_EQ(l.find("1     SEASONAL"), 0u);
  EXPECT_NE(l.find("   CAMDEN      .500     1.000     1.000\r\n"), std::string::npos);
  EXPECT_TRUE(ends_with(l, "      55      10.00        1.00        2.00\r\n" + kDataStop));
}

// Row 15 is the total, not a county, so the code is refused. The message must stand at the very
// start of the listing, directly before the seasonal table, and the run goes on to end with the
// data error code.
TEST_F(Run, SeasonalRecordWithoutACountyStopsWithCodeThirtyThree) {
  scratch.write("seasonal", "   15          1.00      1.00      1.00\n");
  write_vmt_file(scratch, "vmt.dat", {kCamdenFreeway});
  const RunResult r = run();
  EXPECT_EQ(r.status, 33);
  EXPECT_EQ(listing().find(" BAD SEASONAL COUNTY CODE   15     1.000     1.000     1.000\r\n"
                           "1     SEASONAL"),
            0u);
}

// Deriving from Run gives each case the full set of inputs, from which the test then takes away
// one.
class MissingInput : public Run, public testing::WithParamInterface<const char*> {};

TEST_P(MissingInput, EndsWithTheOpenReportAndNoListing) {
  write_vmt_file(scratch, "vmt.dat", {kCamdenFreeway});
  // The parameter must name a file that exists by now, spelled exactly as it was written. With any
  // other name nothing would be removed and the run would end normally.
  std::filesystem::remove(scratch.path(GetParam()));
  const RunResult r = run();
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, kPrompts + "\r\n");
  EXPECT_NE(r.err.find("run-time error F6301: OPEN(" + std::string(GetParam()) + ")"),
            std::string::npos)
      << r.err;
  // The output file must not be created until the inputs have been opened, so a failed run leaves
  // no listing behind.
  EXPECT_FALSE(scratch.exists("report.prt"));
}

INSTANTIATE_TEST_SUITE_P(Files, MissingInput,
                         testing::Values("vmt.dat", "seasonal", "fapa96st.PHL", "jersey.fac",
                                         "FAPA05ST.MD"),
                         [](const testing::TestParamInfo<const char*>& info) {
                           // Test names may hold only letters, digits and underscores, so vmt.dat
                           // becomes vmt_dat.
                           std::string name = info.param;
                           for (char& c : name)
                             if (c == '.') c = '_';
                           return name;
                         });

// Running out of input is not an error: the status is 0 and there is no TVMT line. The first run
// ends at the first prompt, the second has one name and ends at the other prompt.
TEST_F(Run, EndOfInputAtAPromptIsThePlainStopAndCreatesNothing) {
  write_vmt_file(scratch, "vmt.dat", {kCamdenFreeway});
  RunResult r = run("");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "Please enter the VMT filename:\r\nStop - Program terminated.\r\n\r\n");
  r = run("vmt.dat\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, kPrompts + "\r\nStop - Program terminated.\r\n\r\n");
  EXPECT_FALSE(scratch.exists("report.prt"));
}

TEST_F(Run, BlankNamesAreRefusedAndThePromptRepeated) {
  write_vmt_file(scratch, "vmt.dat", {kCamdenFreeway});
  // The five lines are an empty name, a name of blanks only, the VMT name, an empty name and the
  // output name. That makes two refusals at the first prompt and one at the second, and a refusal
  // at the second does not ask for the VMT name again.
  const RunResult r = run("\n     \nvmt.dat\n\nreport.prt\n");
  EXPECT_EQ(r.status, 0) << r.err;
  const std::string refused = "\r\nInvalid filename, please try again.\r\n\r\n";
  EXPECT_EQ(r.out, "Please enter the VMT filename:" + refused + "Please enter the VMT filename:" +
                       refused + "Please enter the VMT filename:\r\n" +
                       "Please enter the Printed Output filename:" + refused +
                       "Please enter the Printed Output filename:\r\n TVMT=     1235.\r\n"
                       "Stop - Program terminated.\r\n\r\n");
}

TEST_F(Run, PrintedOutputNameOfAnInputFileIsRefused) {
  write_vmt_file(scratch, "vmt.dat", {kCamdenFreeway});
  const std::string vmt = scratch.read("vmt.dat");
  // After the VMT name come three refused names: the VMT file with leading blanks, a different
  // path to the seasonal file, and a factor file. Comparing the text as typed would not catch the
  // first two.
  const RunResult r = run("vmt.dat\n  vmt.dat\n./seasonal\njersey.fac\nreport.prt\n");
  EXPECT_EQ(r.status, 0) << r.err;
  const std::string refused =
      "\r\nPrinted Output filename names an input file, please try again.\r\n\r\n"
      "Please enter the Printed Output filename:";
  EXPECT_EQ(r.out, "Please enter the VMT filename:\r\nPlease enter the Printed Output filename:" +
                       refused + refused + refused +
                       "\r\n TVMT=     1235.\r\nStop - Program terminated.\r\n\r\n");
  // A refused name must not have been opened for writing, since that would already have emptied
  // the input, so the contents are compared too.
  EXPECT_EQ(scratch.read("vmt.dat"), vmt);
  EXPECT_EQ(scratch.read("seasonal"), "");
  EXPECT_EQ(scratch.read("jersey.fac"), factor_file("AREA 3"));
  EXPECT_EQ(listing().find("1     SEASONAL"), 0u);
}

TEST_F(Run, OnlyTheFirstFiftyCharactersNameAFile) {
  write_vmt_file(scratch, "vmt.dat", {kCamdenFreeway});
  // Two leading blanks, seven characters of name and 41 blanks make 50, so IGNORED starts at
  // column 51. Leading blanks use up part of the 50 columns. In the listing name, y is the
  // fiftieth character and must survive.
  const std::string vmt_line = "  vmt.dat" + std::string(41, ' ') + "IGNORED";
  const std::string listing_line = pad("x", 49) + "y" + "IGNORED";
  const RunResult r = run(vmt_line + "\n" + listing_line + "\n");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(scratch.exists(pad("x", 49) + "y"));
  EXPECT_FALSE(scratch.exists(pad("x", 49) + "yIGNORED"));
  // One character is a name.
  EXPECT_EQ(run("vmt.dat\n r\n").status, 0);
  EXPECT_EQ(scratch.read("r").find("1     SEASONAL"), 0u);
}

// If the program wrote over the old file without truncating it, whatever lay beyond the new end
// would still contain OLD. The old file is 140,000 bytes long to leave such a tail.
TEST_F(Run, AnOldListingIsReplacedWhole) {
  write_vmt_file(scratch, "vmt.dat", {kCamdenFreeway});
  std::string old;
  for (int i = 0; i < 5000; ++i) old += "OLD LINE OF AN EARLIER RUN\r\n";
  scratch.write("report.prt", old);
  const RunResult r = run();
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(count(listing(), "OLD"), 0u);
  EXPECT_EQ(listing().find("1     SEASONAL"), 0u);
}

}  // namespace
}  // namespace emisinv_test
