// The region file: the built-in region printed and read back, and broken
// files with the exact lines that report them.
#include "region/region_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace {

using region::Region;

// This holds only as much as Region's operator== compares; the round trip below also compares the
// printed text.
bool same_tables(const Region& a, const Region& b) { return a == b; }

// The problems keep the order the parser gave them, so a test that compares the whole list checks
// the order as well.
std::vector<std::string> lines_of(const region::Parsed& p) {
  std::vector<std::string> out;
  for (const region::Problem& problem : p.problems)
    out.push_back(region::problem_line("REGION", problem));
  return out;
}

// The built-in file with `from` replaced by `to` (once; `from` must occur).
std::string changed(const std::string& from, const std::string& to) {
  // The text is printed afresh for each call, so changes never add up. Only the first occurrence
  // is replaced; when there is none the test is marked failed and the unchanged text returned.
  std::string text = region::print(region::builtin());
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// The line of the printed built-in file that begins with `start`.
int line_of(const std::string& start) {
  // Lines are counted from 1 in the unchanged file. A change that adds or drops lines ahead of the
  // reported one would make this number wrong for the broken file.
  const std::string text = region::print(region::builtin());
  int line = 1;
  // `start` is compared from the line's first column, so its leading blanks count, and it may run
  // over several lines. The loop relies on the printed text ending in a line end, which brings
  // `at` to text.size().
  for (std::size_t at = 0; at < text.size(); at = text.find('\n', at) + 1, ++line)
    if (text.compare(at, start.size(), start) == 0) return line;
  // No line has the number 0, so the caller's expected text cannot match by chance.
  ADD_FAILURE() << start;
  return 0;
}

TEST(RegionFile, PrintThenParseGivesTheBuiltInTables) {
  const std::string text = region::print(region::builtin());
  const region::Parsed parsed = region::parse(text);
  EXPECT_TRUE(parsed.problems.empty()) << lines_of(parsed).front();
  EXPECT_TRUE(same_tables(parsed.region, region::builtin()));
  // Printing the parsed tables again must give the same bytes, so the text itself is stable and
  // not just the values read from it.
  EXPECT_EQ(region::print(parsed.region), text);
  EXPECT_EQ(region::summary("REGION", parsed.region),
            "REGION: 14 counties, 4 states, 5 emission-factor areas, 72 factor zones");
}

TEST(RegionFile, BuiltInTablesAreTheProgramsOwn) {
  const Region& r = region::builtin();
  // The tables are indexed by the codes of the file, from 1: zone 1 is in the row "1 12 5" and
  // zone 72 in the row "72 72 10".
  EXPECT_EQ(r.zoncty[1], 5);
  EXPECT_EQ(r.zoncty[72], 10);
  EXPECT_EQ(r.ctyst[14], 4);
  EXPECT_EQ(r.offspd[5], 10.7f);
  EXPECT_EQ(r.offat[5], 3);
  EXPECT_FALSE(r.has_offnet[12] == false);
  // Labels are held at the full 8 columns, so the blanks that pad them are part of the value.
  EXPECT_EQ(region::view(r.county_label[10]), "   BERKS");
  EXPECT_EQ(region::view(r.area_label[1]), "PHILA.; ");
  EXPECT_EQ(region::view(r.area_title_label[1]), "PHILA. ;");
  EXPECT_EQ(r.area_file[3].view(), "jersey.fac");
  // An offset is the grid's beginning in cells of 5 km, less one because cells count from 1: 390 /
  // 5 - 1 = 77 east and 4295 / 5 - 1 = 858 north.
  EXPECT_EQ(r.east_offset(), 77.0f);
  EXPECT_EQ(r.north_offset(), 858.0f);
  // The arguments are county and state. State 2 is the counted one, but county 10 is excluded
  // although its state counts, and county 1 fails by its state.
  EXPECT_TRUE(r.counted(9, 2));
  EXPECT_FALSE(r.counted(10, 2));
  EXPECT_FALSE(r.counted(1, 1));
}

TEST(RegionFile, ShortLabelsAlignRightCommentsAndBlankLinesAreSkipped) {
  // The text mixes both kinds of line end, puts a comment after values, and has a # inside a
  // quoted label, where it must stay part of the label.
  const region::Parsed p = region::parse(
      "# a small region\r\n"
      "grid 0 -5   # cell 1,1 at the origin's south-west\n"
      "counted-state 1\n"
      "states\n  1 \"PA\"\nend\n"
      "counties\n  1 1 1 \"A # B\" 12.5 3\n  2 1 1 \"\"\nend\n"
      "areas\n  1 factors.txt \"ONE;\" \"ONE ;\"\nend\n"
      "zones\n  1 3 1\nend\n");
  ASSERT_TRUE(p.problems.empty()) << lines_of(p).front();
  EXPECT_EQ(region::view(p.region.state_label[1]), "      PA");
  EXPECT_EQ(region::view(p.region.county_label[1]), "   A # B");
  EXPECT_EQ(region::view(p.region.county_label[2]), "        ");
  // Without an excluded-county line the field is 0, which is no county's code.
  EXPECT_EQ(p.region.excluded_county, 0);
  EXPECT_EQ(p.region.zones, 3);
  // The same rule as for the built-in grid, at and below zero: 0 / 5 - 1 = -1 and -5 / 5 - 1 = -2.
  EXPECT_EQ(p.region.east_offset(), -1.0f);
  EXPECT_EQ(p.region.north_offset(), -2.0f);
  // The row of county 2 leaves out the optional speed and area type.
  EXPECT_FALSE(p.region.has_offnet[2]);
  EXPECT_EQ(p.region.crs(), "");
  // A crs line is good after the tables too. The run of blanks inside its value is read as one and
  // the comment is dropped, and the value then survives another print and parse.
  const region::Parsed with_crs =
      region::parse(region::print(p.region) + "crs +proj=utm  +zone=18 # the grid's\n");
  ASSERT_TRUE(with_crs.problems.empty()) << lines_of(with_crs).front();
  EXPECT_EQ(with_crs.region.crs(), "+proj=utm +zone=18");
  EXPECT_EQ(region::parse(region::print(with_crs.region)).region.crs(), "+proj=utm +zone=18");
}

// One change to the built-in file and the single problem it must give. `at` is looked up in the
// unchanged file, so it need not be the text that was changed.
struct Broken {
  std::string from, to;  // the change to the built-in file
  std::string at;        // the line of the built-in file reported (its start)
  std::string problem;   // what is reported
};

TEST(RegionFile, EachBrokenFileGetsItsLine) {
  const Broken cases[] = {
      {"  1      12    5", "  1      12    15", "  1      12",
       "zones 1 to 12 lie in county 15, which the counties table does not hold"},
      {"  72     72    10", "  72     72    13", "  72     72",
       "zone 72 lies in county 13, which has no off-network speed and area type"},
      {"  14    4      5     \"   CECIL\"", "  14    7      5     \"   CECIL\"", "  14    4",
       "county 14 names state 7, which the states table does not hold"},
      {"  14    4      5     \"   CECIL\"", "  14    4      6     \"   CECIL\"", "  14    4",
       "county 14 names area 6, which the areas table does not hold"},
      {"  14    4      5     \"   CECIL\"", "  14    4      \"   CECIL\"", "  14    4",
       "a county row is: code state area \"label\" [off-network speed, area type]"},
      {"  14    4      5     \"   CECIL\"", "  14    4      5     \"   CECIL\"\n  15 4 5 \"X\"",
       "end\n\n# Each emission", "county 15 is beyond the 14 counties the programs hold"},
      {"  13    3      4     \"    KENT\"", "  13    3      4     \"    KENT\" 9.5 4", "  13    3",
       "county 13 has an off-network speed and area type: only counties 1 to 12 can"},
      {"  1     1      2     \"   BUCKS\"  17.7", "  1     1      2     \"   BUCKS\"  77.7",
       "  1     1      2",
       "county 1's off-network speed '77.7' is not a number of mph from 0 to 55"},
      {"  1     1      2     \"   BUCKS\"  17.7               4",
       "  1     1      2     \"   BUCKS\"  17.7               7", "  1     1      2",
       "county 1's off-network area type '7' is not 1 to 6"},
      {"\"   BUCKS\"", "\"BUCKS CO.\"", "  1     1      2",
       "county 1's label \"BUCKS CO.\" is longer than the reports' 8 columns"},
      {"\"   BUCKS\"", "BUCKS", "  1     1      2",
       "county 1's label 'BUCKS' is not between double quotes"},
      {"\"   PENNA\"", "\"   PENNA", "  1     \"   PENNA",
       "a label without its closing double quote"},
      {"  2     fapa96st.FAC    ", "  2     ", "  2     fapa96st.FAC",
       "an area row without its file name"},
      {"  3     jersey.fac", "  3     ../jersey.fac", "  3     jersey.fac",
       "area 3's file name is not a plain name of printable characters"},
      {"  3     jersey.fac", "  4     jersey.fac", "  3     jersey.fac",
       "area 4 where area 3 is due: codes run 1, 2, 3, ... in order"},
      {"  13     18    3", "  14     18    3", "  13     18",
       "zones from 14 where zone 13 is due: the ranges follow one another from zone 1"},
      {"  72     72    10", "  72     73    10", "  72     72",
       "zone 73 is beyond the 72 factor zones the programs hold"},
      {"  72     72    10", "  72     71    10", "  72     72",
       "zones 72 to 71: the last is below the first"},
      {"  72     72    10", "  72     seventy    10", "  72     72",
       "'seventy' is not a whole number"},
      {"grid 390 4295", "grid 392 4295", "grid 390",
       "the grid begins at 392 km: a multiple of 5 km within 100000 km"},
      {"counted-state 2", "counted-state 5", "counted-state",
       "the counted state 5 is not in the states table"},
      {"excluded-county 10", "excluded-county 15", "excluded-county",
       "the excluded county 15 is not in the counties table"},
      {"excluded-county 10", "exclude-county 10", "excluded-county",
       "unknown line 'exclude-county' (grid, counted-state, excluded-county, crs, states, "
       "counties, "
       "areas, zones)"},
      {"counted-state 2", "counted-state 2\ncounted-state 2", "excluded-county",
       "a second 'counted-state' line (the first is line 9)"},
  };
  for (const Broken& c : cases) {
    const region::Parsed p = region::parse(changed(c.from, c.to));
    const std::string want = "REGION:" + std::to_string(line_of(c.at)) + ": " + c.problem;
    // The whole list is compared, so one mistake must not bring further problems in its train.
    EXPECT_EQ(lines_of(p), std::vector<std::string>{want}) << c.to;
  }
}

TEST(RegionFile, EveryProblemIsListedInLineOrder) {
  const region::Parsed p = region::parse(
      "states\n"
      "  1 \"ONE\"\n"
      "end\n"
      "counties\n"
      "  1 2 1 \"C\" 10 3\n"
      "end\n"
      "zones\n"
      "  1 2 3\n");
  EXPECT_EQ(lines_of(p),
            (std::vector<std::string>{
                "REGION: no areas table",
                "REGION: no 'grid' line (where cell 1,1 begins, km east and north)",
                "REGION: no 'counted-state' line",
                "REGION:5: county 1 names state 2, which the states table does not hold",
                "REGION:5: county 1 names area 1, which the areas table does not hold",
                "REGION:7: the zones table has no 'end' line",
                "REGION:8: zones 1 to 2 lie in county 3, which the counties table does not hold",
            }));
  // These fragments lack other tables and lines too, so each expected line is looked for among the
  // problems instead of being compared with the whole list. In the last one the second "states" is
  // read as a row of the open table, not as a new heading.
  for (const auto& [text, line] :
       {std::pair{"states\nend\n", "REGION:1: the states table is empty"},
        std::pair{"end\n", "REGION:1: 'end' without a table to close"},
        std::pair{"zones 1\n", "REGION:1: 'zones' stands alone on its line"},
        std::pair{"states\nstates\n", "REGION:2: a state row is: code \"label\""}}) {
    const std::vector<std::string> got = lines_of(region::parse(text));
    EXPECT_NE(std::find(got.begin(), got.end(), line), got.end()) << line;
  }
}

}  // namespace
