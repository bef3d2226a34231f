// inventory region: --print writes a file that --check finds good; a
// broken file is every problem on standard error and status 1.
#include <gtest/gtest.h>

#include <sstream>

#include "child.h"
#include "region/region_file.h"
#include "scratch.h"

namespace {

using test_support::run_child;
using test_support::Scratch;

// What --print writes goes into a scratch REGION unchanged and back through --check, so the two
// options are held to one format. The text is first compared with region::print, which ties the
// command to the library's own output.
TEST(RegionCommand, PrintWritesTheBuiltInRegionThatCheckFindsGood) {
  const auto printed = run_child(INVENTORY_BIN, {"region", "--print"}, "");
  EXPECT_EQ(printed.status, 0);
  EXPECT_EQ(printed.out, region::print(region::builtin()));
  Scratch s;
  s.write("REGION", printed.out);
  const auto checked = run_child(INVENTORY_BIN, {"region", "--check", s.path("REGION")}, "");
  EXPECT_EQ(checked.status, 0) << checked.err;
  EXPECT_EQ(checked.out, s.path("REGION") +
                             ": 14 counties, 4 states, 5 emission-factor areas, 72 factor zones\n");
  EXPECT_EQ(checked.err, "");
}

TEST(RegionCommand, ABrokenFileIsStatusOneWithItsLines) {
  Scratch s;
  s.write("REGION", "grid 1 5\ncounted-state 1\n");
  const auto r = run_child(INVENTORY_BIN, {"region", "--check", s.path("REGION")}, "");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  const std::string f = s.path("REGION");
  EXPECT_EQ(r.err, f + ": no states table\n" + f + ": no counties table\n" + f +
                       ": no areas table\n" + f + ": no zones table\n" + f +
                       ":1: the grid begins at 1 km: a multiple of 5 km within 100000 km\n" + f +
                       ":2: the counted state 1 is not in the states table\n");
  // NONE was never written, so the one problem names the path without a line number.
  const auto missing = run_child(INVENTORY_BIN, {"region", "--check", s.path("NONE")}, "");
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.err, s.path("NONE") + ": is not a regular file that can be read\n");
}

// The region of the walk-through in docs/inputs.md is a good file.
TEST(RegionCommand, TheDocumentsRegionIsGood) {
  const std::string doc = test_support::slurp(INPUTS_DOC);
  const std::size_t step = doc.find("2. Edit the tables.");
  ASSERT_NE(step, std::string::npos);
  // The search for the fence starts at the step's heading, so blocks earlier in the document are
  // passed over. The 8 is the length of the opening fence with its line end.
  const std::size_t begin = doc.find("```text\n", step) + 8, end = doc.find("```", begin);
  std::istringstream block(doc.substr(begin, end - begin));
  std::string text;
  // The block is indented by three columns under its step: "   end" becomes "end", and a line of
  // three characters or fewer becomes an empty one.
  for (std::string line; std::getline(block, line);)
    text += (line.size() > 3 ? line.substr(3) : "") + "\n";
  const region::Parsed parsed = region::parse(text);
  // The message is evaluated only when the expectation fails, so front() is not called on an empty
  // list.
  EXPECT_TRUE(parsed.problems.empty()) << region::problem_line("REGION", parsed.problems.front());
  EXPECT_EQ(region::summary("REGION", parsed.region),
            "REGION: 3 counties, 2 states, 2 emission-factor areas, 24 factor zones");
}

TEST(RegionCommand, MisuseIsStatusTwo) {
  // In order: no option, both options at once, an operand --print does not take, two files for
  // --check, and an unknown option. Misuse is status 2, where a file with problems is status 1.
  for (const std::vector<std::string>& args : {std::vector<std::string>{"region"},
                                               {"region", "--print", "--check"},
                                               {"region", "--print", "FILE"},
                                               {"region", "--check", "A", "B"},
                                               {"region", "--frob"}}) {
    const auto r = run_child(INVENTORY_BIN, args, "");
    EXPECT_EQ(r.status, 2) << args.back();
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("inventory region: "), std::string::npos) << r.err;
  }
}

}  // namespace
