// vmtfile in a region: --region FILE, else the REGION beside the VMT file,
// else the built-in region. check's counted travel and counties follow it,
// summary names its counties, a bad region file is refused with its
// numbered lines, and a printed built-in region changes no byte.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "region/region_file.h"
#include "scratch.h"
#include "test_records.h"
#include "text_split.h"

namespace {

using test_support::Scratch;
using vmtfile_test::Rec;
using vmtfile_test::vmt_file;

const std::string kVmtfile = VMTFILE_BIN;

// The bundled second region: counted state 1 and no excluded county;
// counties 1-6 (1 HARBOR, 5 VALLEY in state 2), states 1-2.
std::string region2() { return test_support::slurp(REGION2_FILE); }
std::string builtin_printed() { return region::print(region::builtin()); }

// Slow records with VMT: county 1 in state 1 (counted in region 2 only),
// county 5 in state 2 (counted in the built-in region only); then county 9,
// beyond region 2's counties, at a usual speed.
const std::vector<Rec> kSlow = {
    {101, 1111, 100, 250, 1}, {101, 5211, 100, 250, 1}, {101, 9211, 100, 3000, 1}};

struct Where {
  const char* beside;  // the REGION beside the VMT file: "" none, "2" region 2, "b" built-in
  const char* flag;    // --region's file: "" none, "r2" region 2, "rb" built-in
};

void lay_out(const Scratch& s, const Where& w, const std::vector<Rec>& records) {
  s.make_dir("d");
  s.write("d/in.vmt", vmt_file(records));
  s.write("r2", region2());
  s.write("rb", builtin_printed());
  const std::string beside = w.beside;
  if (!beside.empty()) s.write("d/REGION", beside == "2" ? region2() : builtin_printed());
}

std::vector<std::string> with_region(std::vector<std::string> args, const Where& w) {
  if (*w.flag != '\0') {
    args.push_back("--region");
    args.push_back(w.flag);
  }
  return args;
}

TEST(Region, CheckTestsTheCountedTravelAndCountiesOfTheRegion) {
  struct Case {
    Where where;
    std::vector<std::string> findings;
  };
  const std::vector<std::string> builtin = {"record 2: speed 2.50 below 3.00 with VMT 1.00"};
  const std::vector<std::string> second = {"record 1: speed 2.50 below 3.00 with VMT 1.00",
                                           "record 3: county 9 outside 1-6"};
  const Case cases[] = {
      {{"", ""}, builtin},  {{"b", ""}, builtin},   {{"2", ""}, second},
      {{"", "r2"}, second}, {{"2", "rb"}, builtin}, {{"b", "r2"}, second},
  };
  for (const Case& c : cases) {
    Scratch s;
    lay_out(s, c.where, kSlow);
    const std::string what =
        std::string("beside '") + c.where.beside + "' --region '" + c.where.flag + "'";
    const auto r = s.run(kVmtfile, with_region({"check", "d/in.vmt"}, c.where));
    EXPECT_EQ(r.status, 1) << what;
    EXPECT_EQ(r.err, "") << what;
    std::vector<std::string> found;
    for (const std::string& line : vmtfile_test::split(r.out, '\n'))
      if (line.starts_with("record ")) found.push_back(line);
    EXPECT_EQ(found, c.findings) << what << "\n" << r.out;
    const auto json =
        s.run(kVmtfile, with_region({"check", "d/in.vmt", "--format", "json"}, c.where));
    EXPECT_EQ(nlohmann::json::parse(json.out)["findings"].size(), c.findings.size()) << what;
  }
}

// The text's name column and the JSON's "name": the region's labels without
// their leading blanks; none for a county the region does not have.
TEST(Region, SummaryNamesTheCountiesOfTheRegion) {
  const std::vector<Rec> records = {
      {101, 1111, 100, 3000, 1}, {101, 7211, 100, 3000, 1}, {101, 12311, 100, 3000, 1}};
  struct Case {
    Where where;
    std::vector<std::string> rows;  // the text's freeway rows up to the class
    nlohmann::json names;           // of the JSON's county rows
  };
  const std::vector<std::string> builtin = {
      "     1  BUCKS     freeway", "     7  CAMDEN    freeway", "    12  N CASTLE  freeway"};
  const std::vector<std::string> second = {"     1  HARBOR    freeway", "     7            freeway",
                                           "    12            freeway"};
  const nlohmann::json builtin_names = {"BUCKS", "CAMDEN", "N CASTLE"};
  const nlohmann::json second_names = {"HARBOR", nullptr, nullptr};
  const Case cases[] = {
      {{"", ""}, builtin, builtin_names},
      {{"2", ""}, second, second_names},
      {{"", "r2"}, second, second_names},
      {{"2", "rb"}, builtin, builtin_names},
  };
  for (const Case& c : cases) {
    Scratch s;
    lay_out(s, c.where, records);
    const std::string what =
        std::string("beside '") + c.where.beside + "' --region '" + c.where.flag + "'";
    const auto text = s.run(kVmtfile, with_region({"summary", "d/in.vmt"}, c.where));
    ASSERT_EQ(text.status, 0) << what << ": " << text.err;
    EXPECT_NE(text.out.find("county  name      class        records"), std::string::npos);
    std::vector<std::string> rows;
    for (const std::string& line : vmtfile_test::split(text.out, '\n'))
      if (line.find("  freeway ") != std::string::npos && !line.starts_with("   all"))
        rows.push_back(line.substr(0, 25));
    EXPECT_EQ(rows, c.rows) << what;
    const auto json =
        s.run(kVmtfile, with_region({"summary", "d/in.vmt", "--format", "json"}, c.where));
    ASSERT_EQ(json.status, 0) << what;
    nlohmann::json names = nlohmann::json::array();
    const nlohmann::json summary = nlohmann::json::parse(json.out);
    for (const auto& row : summary["counties"]) names.push_back(row["name"]);
    EXPECT_EQ(names, c.names) << what;
    // The CSV has no name.
    const auto csv =
        s.run(kVmtfile, with_region({"summary", "d/in.vmt", "--format", "csv"}, c.where));
    EXPECT_EQ(csv.out,
              s.run(kVmtfile, {"summary", "d/in.vmt", "--format", "csv", "--region", "rb"}).out);
  }
}

// Standard input has nothing beside it: the built-in region, whatever the
// directory holds, unless --region.
TEST(Region, StandardInputIsInTheBuiltInRegionUnlessNamed) {
  Scratch s;
  s.write("REGION", region2());
  const std::string bytes = vmt_file({{101, 1111, 100, 3000, 1}});
  const auto plain = s.run(kVmtfile, {"summary", "/dev/stdin"}, bytes);
  ASSERT_EQ(plain.status, 0) << plain.err;
  EXPECT_NE(plain.out.find("     1  BUCKS     freeway"), std::string::npos) << plain.out;
  const auto named = s.run(kVmtfile, {"summary", "/dev/stdin", "--region", "REGION"}, bytes);
  EXPECT_NE(named.out.find("     1  HARBOR    freeway"), std::string::npos) << named.out;
}

// A bad region file, beside or named: the lines inventory region --check
// writes, one line more, the command's status, no output made.
TEST(Region, BadRegionFileIsRefusedWithItsNumberedLines) {
  std::string bad = region2();
  bad.replace(bad.find("grid 300 4100"), 13, "grid 302 4100");
  bad.replace(bad.find("\"  HARBOR\""), 10, "\"HARBOR CITY\"");
  const region::Parsed parsed = region::parse(bad);
  ASSERT_EQ(parsed.problems.size(), 2u);
  struct Case {
    std::vector<std::string> args;
    const char* file;  // the region file the lines name
    int status;
  };
  const Case cases[] = {
      {{"check", "d/in.vmt"}, "d/REGION", 1},
      {{"check", "in.vmt", "--format", "json"}, "REGION", 1},
      {{"summary", "d/in.vmt", "-o", "out.txt"}, "d/REGION", 1},
      {{"summary", "in.vmt", "-o", "out.txt", "--region", "bad.region"}, "bad.region", 1},
      {{"map", "d/in.vmt", "-o", "m.svg"}, "d/REGION", 1},
      {{"map", "--diff", "in.vmt", "in.vmt", "-o", "m.svg", "--region", "d/REGION"}, "d/REGION", 1},
      {{"diff", "d/in.vmt", "in.vmt", "-o", "out.txt"}, "d/REGION", 2},
      {{"diff", "in.vmt", "in.vmt", "--region", "bad.region"}, "bad.region", 2},
  };
  for (const Case& c : cases) {
    Scratch s;
    s.make_dir("d");
    s.write("d/in.vmt", vmt_file(kSlow));
    s.write("in.vmt", vmt_file(kSlow));
    s.write("d/REGION", bad);
    s.write("REGION", bad);
    s.write("bad.region", bad);
    const auto before = s.snapshot();
    const auto r = s.run(kVmtfile, c.args);
    const std::string what = c.args[0] + " " + c.args[1];
    std::string lines;
    for (const region::Problem& p : parsed.problems)
      lines += region::problem_line(c.file, p) + "\n";
    EXPECT_EQ(
        lines.substr(0, lines.find('\n')),
        std::string(c.file) + ":5: the grid begins at 302 km: a multiple of 5 km within 100000 km");
    EXPECT_EQ(r.err,
              lines + "vmtfile: the region file " + c.file + " has problems; nothing written\n")
        << what;
    EXPECT_EQ(r.status, c.status) << what;
    EXPECT_EQ(r.out, "") << what;
    EXPECT_EQ(s.snapshot(), before) << what;
  }
}

// With the printed built-in region beside the file every output is the same
// as without it, byte for byte.
TEST(Region, PrintedBuiltInRegionBesideChangesNothing) {
  std::vector<Rec> other = vmtfile_test::mixed_records();
  other[7].pvmt += 100;
  const std::vector<std::vector<std::string>> commands = {
      {"check", "a.vmt"},
      {"check", "a.vmt", "--format", "json"},
      {"summary", "a.vmt", "-o", "out"},
      {"summary", "a.vmt", "--format", "csv", "-o", "out"},
      {"summary", "a.vmt", "--format", "json", "-o", "out"},
      {"map", "a.vmt", "-o", "out.svg", "--what", "speed"},
      {"map", "--diff", "a.vmt", "b.vmt", "-o", "out.svg"},
      {"diff", "a.vmt", "b.vmt", "-o", "out"},
      {"diff", "a.vmt", "b.vmt", "--format", "csv", "-o", "out"},
  };
  for (const auto& args : commands) {
    Scratch without, with;
    for (const Scratch* s : {&without, &with}) {
      s->write("a.vmt", vmt_file(vmtfile_test::mixed_records()));
      s->write("b.vmt", vmt_file(other));
    }
    with.write("REGION", builtin_printed());
    const auto a = without.run(kVmtfile, args);
    const auto b = with.run(kVmtfile, args);
    EXPECT_EQ(a.status, b.status) << args[0];
    EXPECT_EQ(a.out, b.out) << args[0];
    EXPECT_EQ(a.err, b.err) << args[0];
    auto made = with.snapshot();
    made.erase("REGION");
    EXPECT_EQ(without.snapshot(), made) << args[0];
  }
}

// A's region is the one followed; B's, when another, is told in one line
// (not with --region, which names one for both).
TEST(Region, DiffTellsOfAnotherRegionBesideB) {
  struct Case {
    const char* a_region;  // beside A: "" none, else the file's content's name
    const char* b_region;
    std::vector<std::string> flags;
    std::string warning;
  };
  const std::string told =
      "vmtfile: warning: the region of b/in.vmt (b/REGION) is not that of a/in.vmt (the built-in "
      "region), which both files follow\n";
  const Case cases[] = {
      {"", "", {}, ""},
      {"", "builtin", {}, ""},
      {"region2", "region2", {}, ""},
      {"", "region2", {}, told},
      {"region2",
       "",
       {},
       "vmtfile: warning: the region of b/in.vmt (the built-in region) is not that of a/in.vmt "
       "(a/REGION), which both files follow\n"},
      {"", "region2", {"--region", "a/in.vmt.region"}, ""},
  };
  for (const Case& c : cases) {
    Scratch s;
    s.make_dir("a");
    s.make_dir("b");
    s.write("a/in.vmt", vmt_file(kSlow));
    s.write("b/in.vmt", vmt_file(kSlow));
    s.write("a/in.vmt.region", builtin_printed());
    for (const auto& [dir, name] : {std::pair{"a", c.a_region}, std::pair{"b", c.b_region}}) {
      const std::string n = name;
      if (!n.empty())
        s.write(std::string(dir) + "/REGION", n == "region2" ? region2() : builtin_printed());
    }
    for (const char* command : {"diff", "map"}) {
      std::vector<std::string> args = {command, "a/in.vmt", "b/in.vmt", "-o", "out.svg"};
      if (std::string(command) == "map") args.insert(args.begin() + 1, "--diff");
      args.insert(args.end(), c.flags.begin(), c.flags.end());
      const auto r = s.run(kVmtfile, args);
      EXPECT_EQ(r.status, 0) << command << " " << c.a_region << "/" << c.b_region;
      EXPECT_EQ(r.err, c.warning) << command << " " << c.a_region << "/" << c.b_region;
    }
  }
}

}  // namespace
