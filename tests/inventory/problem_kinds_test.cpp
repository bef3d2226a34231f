// The kinds of problem line that inventory run counts, held against the
// record layouts of netinv and emisinv themselves: every literal text a
// layout of either program begins a line with is either a kind of the table
// or named below as no problem, so a new message of a program cannot go
// uncounted; and every kind is still written by its program and documented.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "inventory/problem_lines.h"

namespace {

namespace fs = std::filesystem;

std::string read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The first quoted text of each record layout defined in a program's
// sources, as the layout writes it (leading blanks included).
std::vector<std::string> layout_texts(const std::string& program) {
  static const std::regex layout(
      R"re(RecordLayout(?:\s+\w+)?\s*\(((?:\s*"(?:[^"\\]|\\.)*")+)\s*\))re");
  static const std::regex piece(R"re("((?:[^"\\]|\\.)*)")re");
  std::vector<std::string> texts;
  for (const auto& entry : fs::directory_iterator(fs::path(SOURCE_DIR) / program)) {
    if (entry.path().extension() != ".cpp" && entry.path().extension() != ".h") continue;
    const std::string source = read(entry.path());
    for (std::sregex_iterator m(source.begin(), source.end(), layout), end; m != end; ++m) {
      std::string text;
      const std::string pieces = (*m)[1];
      for (std::sregex_iterator p(pieces.begin(), pieces.end(), piece); p != end; ++p)
        text += std::regex_replace((*p)[1].str(), std::regex(R"(\\(.))"), "$1");
      const std::size_t open = text.find('\'');
      if (open == std::string::npos) continue;  // a layout of numbers only
      texts.push_back(text.substr(open + 1, text.find('\'', open + 1) - open - 1));
    }
  }
  return texts;
}

// Texts that begin no problem line: headings, echoes, prompts, the run
// summary, and the console messages of a stop (which fail the step and are
// its reasons).
const std::set<std::string> kNoProblem = {
    // netinv: the listing's headings and run summary
    "   OFF NETWORK COUNTY CONTROL TOTALS",
    "   ZONAL VMT FACTORS",
    "1  INPUT FILE READ - RECORDS READ -",
    // netinv: the console
    "&",
    " Invalid filename, please try again.",
    " No \"TRNPLN.IN\" or \"trnpln.in\" file present",
    " Output File Already Exists -- Must Abort",
    " Output File Cannot Be INVENT.PRT -- Must Abort",
    " Control Card File Cannot Be INVENT.PRT -- Must Abort",
    " No \"VEHICLE FACTOR\" file present",
    " No \"OFFNET\" file present",
    " No \"ZONAL VMT FACTOR\" file present",
    " No \"HOURLY VMT FACTOR\" file present",
    " More than 42000 links in the control-card file -- Must Abort",
    // emisinv: the report's pages and headings
    "1",
    "  ",
    "       ]----FREEWAY----]-----ARTERIAL---]",
    "      GRID TOTALS BY POLLUTANT",
    " COUNTY VMT AND AVERAGE ",
    " STATE VMT AND AVERAGE ",
    "  COUNTY TOTALS BY POLLUTANT",
    "   STATE TOTALS BY POLLUTANT",
    // emisinv: the console
    "  TVMT=",
    "&Please enter the VMT filename:",
    "&Please enter the Printed Output filename:",
    " Printed Output filename names an input file, please try again.",
    " Printed Output filename names a VMT file, please try again.",
};

struct Program {
  const char* name;
  const inventory::ProblemKind* kinds;
  std::size_t count;
};

const Program kPrograms[] = {
    {"netinv", inventory::kListingProblems, inventory::kListingProblemCount},
    {"emisinv", inventory::kReportProblems, inventory::kReportProblemCount},
};

TEST(ProblemKinds, EveryTextOfTheProgramsIsAKindOrNoProblem) {
  for (const Program& program : kPrograms) {
    SCOPED_TRACE(program.name);
    const std::vector<std::string> texts = layout_texts(program.name);
    EXPECT_GT(texts.size(), 10u);
    for (const std::string& text : texts) {
      // The line as written: the text, then the layout's figures.
      const bool problem =
          inventory::problem_kind(text + "  1600", program.kinds, program.count) != nullptr;
      EXPECT_NE(problem, kNoProblem.count(text) > 0)
          << "'" << text << "' is "
          << (problem ? "a kind and named as no problem"
                      : "neither a kind nor named as no problem");
    }
    // A kind no layout writes any more is a kind nobody can meet.
    for (std::size_t k = 0; k < program.count; ++k) {
      bool written = false;
      for (const std::string& text : texts)
        written |= inventory::problem_kind(text + "  1600", &program.kinds[k], 1) != nullptr;
      EXPECT_TRUE(written) << program.kinds[k].token;
    }
  }
}

TEST(ProblemKinds, EveryKindIsDocumentedOnce) {
  const std::string doc = read(fs::path(SOURCE_DIR) / "docs" / "outputs.md");
  std::set<std::string> tokens;
  for (const Program& program : kPrograms)
    for (std::size_t k = 0; k < program.count; ++k) {
      EXPECT_TRUE(tokens.insert(program.kinds[k].token).second) << program.kinds[k].token;
      EXPECT_NE(doc.find(std::string("`") + program.kinds[k].token + "`"), std::string::npos)
          << program.kinds[k].token << " is not in docs/outputs.md";
    }
}

TEST(ProblemKinds, LinesAreCountedByKindWithTheirFirstFive) {
  std::vector<std::string> lines = {"   ZONAL VMT FACTORS", "     1      .957"};
  for (int i = 0; i < 7; ++i)
    lines.push_back("   LINK BYPASSED - NODE WITHOUT NODE CARD  2003  " + std::to_string(9990 + i));
  lines.push_back("   ZFACT RECORD IGNORED - BAD ZONE KEY       1600");
  lines.push_back("ERROR  GRID");  // a kind's text at the line's start
  std::vector<std::string> all;
  const auto found = inventory::count_problems(lines, inventory::kListingProblems,
                                               inventory::kListingProblemCount, &all);
  ASSERT_EQ(found.size(), 3u);
  EXPECT_STREQ(found[0].kind->token, "link_bypassed_node_without_card");
  EXPECT_EQ(found[0].count, 7u);
  ASSERT_EQ(found[0].first_lines.size(), inventory::kFirstLines);
  EXPECT_EQ(found[0].first_lines[4], "   LINK BYPASSED - NODE WITHOUT NODE CARD  2003  9994");
  EXPECT_STREQ(found[1].kind->token, "zfact_bad_zone_key");
  EXPECT_STREQ(found[2].kind->token, "link_stopped_fourth_county");
  EXPECT_EQ(all.size(), 9u);
  EXPECT_EQ(inventory::problem_line_total(found), 9u);
  // A report's kinds are not a listing's.
  EXPECT_EQ(inventory::problem_kind(" BAD SEASONAL VMT FACTOR    1    1     1.500",
                                    inventory::kListingProblems, inventory::kListingProblemCount),
            nullptr);
}

}  // namespace
