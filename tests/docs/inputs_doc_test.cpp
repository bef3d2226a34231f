// The walk-through of docs/inputs.md, as a reader would follow it: the
// blocks marked file=NAME are written as the files of a new region, beside
// the example region's emission-factor files, and netinv then emisinv run
// on them; every line of a block marked expect=NAME (console: standard
// output of emisinv) must stand as a whole line in what they left. Then the
// same region through inventory run.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "scratch.h"

namespace {

using test_support::Scratch;

const std::string kNetinv = NETINV_BIN;
const std::string kEmisinv = EMISINV_BIN;
const std::string kDocument = INPUTS_DOC;
const std::string kRegion = EXAMPLE_REGION;

struct Blocks {
  std::map<std::string, std::string> files;                 // name -> bytes
  std::map<std::string, std::vector<std::string>> expects;  // name -> lines
};

// The marked fenced blocks of a Markdown text; a block's lines lose the
// indentation of its opening fence.
Blocks marked_blocks(const std::string& text) {
  Blocks blocks;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    const std::size_t indent = line.find_first_not_of(' ');
    if (indent == std::string::npos || line.compare(indent, 8, "```text ") != 0) continue;
    const std::string info = line.substr(indent + 8);
    const std::size_t eq = info.find('=');
    if (eq == std::string::npos) continue;
    const std::string kind = info.substr(0, eq), name = info.substr(eq + 1);
    std::string body;
    std::vector<std::string> lines;
    while (std::getline(in, line) && line.find_first_not_of(' ') != std::string::npos &&
           line.substr(line.find_first_not_of(' ')) != "```") {
      const std::string kept = line.size() > indent ? line.substr(indent) : "";
      body += kept + "\n";
      lines.push_back(kept);
    }
    if (kind == "file") blocks.files[name] = body;
    if (kind == "expect") blocks.expects[name] = lines;
  }
  return blocks;
}

// The lines of a text, line ends (LF, CR LF) removed.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

bool has_line(const std::vector<std::string>& lines, const std::string& wanted) {
  for (const std::string& l : lines)
    if (l == wanted) return true;
  return false;
}

// The region of the document in the scratch directory, beside the example
// region's emission-factor files.
Blocks lay_out(const Scratch& s) {
  const Blocks blocks = marked_blocks(test_support::slurp(kDocument));
  for (const char* name : {"TRNPLN.IN", "VEHFACT", "OFFNET", "MHOURPCT.FAC", "ZFACT", "seasonal"})
    EXPECT_TRUE(blocks.files.count(name)) << "docs/inputs.md has no block file=" << name;
  for (const char* name : {"INVENT.PRT", "console", "REPORT.PRT"})
    EXPECT_TRUE(blocks.expects.count(name)) << "docs/inputs.md has no block expect=" << name;
  for (const char* name :
       {"fapa96st.PHL", "fapa96st.FAC", "jersey.fac", "FAPA05ST.DEL", "FAPA05ST.MD"})
    s.write(name, test_support::slurp(kRegion + "/" + name));
  for (const auto& [name, bytes] : blocks.files) s.write(name, bytes);
  return blocks;
}

// Every expected line of the document in the output it names.
void expect_lines(const Blocks& blocks, const std::map<std::string, std::string>& produced) {
  for (const auto& [name, wanted] : blocks.expects) {
    if (!produced.count(name)) continue;
    const std::vector<std::string> lines = lines_of(produced.at(name));
    for (const std::string& w : wanted)
      EXPECT_TRUE(has_line(lines, w)) << name << " lacks the line\n[" << w << "]\nit holds\n"
                                      << produced.at(name);
  }
}

TEST(InputsDocument, ItsRegionRunsThroughBothPrograms) {
  Scratch s;
  const Blocks blocks = lay_out(s);
  ASSERT_FALSE(HasFailure());

  const auto net = s.run(kNetinv, {}, "TRNPLN.IN\nmy.vmt\n");
  ASSERT_EQ(net.status, 0) << net.out << net.err;
  EXPECT_EQ(net.err, "");
  const std::string listing = s.read("INVENT.PRT");
  // A clean run: no record ignored, no link lost to the grid or a fourth county.
  for (const char* problem : {"IGNORED", "LINK BYPASSED", "ERROR", "NO NODE CARD", "NO RECORD"})
    EXPECT_EQ(listing.find(problem), std::string::npos) << problem << " in\n" << listing;

  const auto emis = s.run(kEmisinv, {}, "my.vmt\nREPORT.PRT\n");
  ASSERT_EQ(emis.status, 0) << emis.out << emis.err;
  EXPECT_EQ(emis.err, "");
  expect_lines(
      blocks,
      {{"INVENT.PRT", listing}, {"console", emis.out}, {"REPORT.PRT", s.read("REPORT.PRT")}});
}

#ifdef INVENTORY_BIN
// "inventory run does the same in one command".
TEST(InputsDocument, InventoryRunGivesTheSameResult) {
  Scratch s;
  const Blocks blocks = lay_out(s);
  ASSERT_FALSE(HasFailure());
  const auto run = s.run(INVENTORY_BIN, {"run", "--vmt", "my.vmt"});
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_NE(s.read("run.json").find("\"result\": \"done\""), std::string::npos);
  expect_lines(blocks,
               {{"INVENT.PRT", s.read("INVENT.PRT")}, {"REPORT.PRT", s.read("REPORT.PRT")}});
}
#endif

}  // namespace
