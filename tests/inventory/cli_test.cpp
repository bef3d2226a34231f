// The command line of inventory itself and of its commands: help, version,
// misuse. Every help text is pinned byte for byte (tests/inventory/help), and
// every misuse is one line naming the command, status 2, nothing made.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "child.h"
#include "scratch.h"

namespace {

using test_support::run_child;
using test_support::Scratch;

// Reads the expected text in binary mode, so no newline translation can hide a byte difference. A
// file that cannot be opened gives an empty string instead of an error, and so shows up as a
// mismatch against the help that was printed.
std::string help_file(const std::string& name) {
  std::ifstream in(std::string(HELP_DIR) + "/" + name, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(InventoryCli, HelpAndVersionExitZero) {
  const auto help = run_child(INVENTORY_BIN, {"--help"}, "");
  EXPECT_EQ(help.status, 0);
  // A loose check that the overview mentions a command; EveryHelpTextAsWritten compares the full
  // text.
  EXPECT_NE(help.out.find("inventory run"), std::string::npos);
  const auto version = run_child(INVENTORY_BIN, {"--version"}, "");
  EXPECT_EQ(version.status, 0);
  // Searching backwards from position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(version.out.rfind("inventory ", 0), 0u);
  // The bare name, blank and newline make 11 characters; a longer output must carry something
  // more, the version itself.
  EXPECT_GT(version.out.size(), std::string("inventory \n").size());
}

TEST(InventoryCli, MisuseIsStatusTwoWithOneLine) {
  // The first element spells out its type because the element type of the braced list is deduced
  // from it; the second then converts to the same type.
  for (const std::vector<std::string>& args : {std::vector<std::string>{}, {"frobnicate"}}) {
    const auto r = run_child(INVENTORY_BIN, args, "");
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(r.out.empty());
    EXPECT_NE(r.err.find("--help"), std::string::npos);
    // The first newline must also be the last character, which means exactly one finished line.
    // With empty output both sides would equal npos, so it is the search for --help above that
    // rules out silence.
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
  }
}

// Each help, however asked for, and wherever it stands before a fault.
TEST(InventoryCli, EveryHelpTextAsWritten) {
  struct Case {
    std::vector<std::string> args;
    // Name of a file for help_file to read, not the help text itself.
    const char* text;
  };
  // The faults placed after --help must go unnoticed. A bad option value is different from an
  // unknown option: grid with --date not-a-day still prints its help when --help follows, so the
  // date may be judged only once all arguments have been gone through.
  const Case cases[] = {
      {{"--help"}, "inventory.txt"},
      {{"-h"}, "inventory.txt"},
      {{"help"}, "inventory.txt"},
      {{"--help", "run", "--frobnicate"}, "inventory.txt"},
      {{"run", "--help"}, "run.txt"},
      {{"run", "-h"}, "run.txt"},
      {{"run", "dir", "--cards", "x", "--help", "--frobnicate"}, "run.txt"},
      {{"links", "--help"}, "links.txt"},
      {{"links", "-h"}, "links.txt"},
      {{"links", "--geojson", "g.json", "--help"}, "links.txt"},
      {{"grid", "--help"}, "grid.txt"},
      {{"grid", "-h"}, "grid.txt"},
      {{"grid", "--date", "not-a-day", "--help"}, "grid.txt"},
      {{"region", "--help"}, "region.txt"},
      {{"region", "--print", "--help"}, "region.txt"},
      {{"report", "--help"}, "report.txt"},
      {{"report", "-h"}, "report.txt"},
      {{"report", "dir", "-o", "x.html", "--help", "extra"}, "report.txt"},
  };
  for (const Case& c : cases) {
    // A fresh directory for each case, so a file left by one cannot be blamed on another.
    Scratch s;
    const auto r = s.run(INVENTORY_BIN, c.args, "");
    EXPECT_EQ(r.status, 0) << c.args[0];
    EXPECT_EQ(r.err, "") << c.args[0];
    EXPECT_EQ(r.out, help_file(c.text)) << c.text;
    // Some cases name outputs, such as g.json and x.html; asking for help must not create them.
    EXPECT_TRUE(s.files().empty());
  }
  // The loop compares the program only with the files, so a wrong title present in both would
  // pass. This pins the title line itself, and also fails if the file is missing or empty.
  EXPECT_EQ(help_file("grid.txt").substr(0, help_file("grid.txt").find('\n')),
            "inventory grid - hourly VMT, vehicle-hours and emissions by grid cell (netCDF, CSV)");
}

// The whole line of each misuse: the first fault in the order given, the
// forms the commands do not take (--name=value, -oVALUE, --) as unknown
// options, a value taken whatever it looks like.
TEST(InventoryCli, EachMisuseInItsOwnWords) {
  struct Case {
    std::vector<std::string> args;
    // Starts with a colon when no command was recognised, otherwise with a blank and the command's
    // name.
    const char* line;  // after "inventory"
  };
  // Order matters: run a b --help is refused because the second directory comes before --help. An
  // empty value counts as a missing one for -o, --crs and --csv. CO:25 is given together with
  // --map so that the hour is the only fault, and x and ./x must be recognised as one file despite
  // their spelling.
  const Case cases[] = {
      {{}, ": no command given (inventory --help explains the options)"},
      {{"frobnicate"}, ": unknown command 'frobnicate' (inventory --help explains the options)"},
      {{"-x"}, ": unknown command '-x' (inventory --help explains the options)"},
      {{"--"}, ": unknown command '--' (inventory --help explains the options)"},
      {{""}, ": unknown command '' (inventory --help explains the options)"},
      {{"run", "--cards"},
       " run: --cards needs a file name (inventory run --help explains the options)"},
      {{"run", "--frobnicate"},
       " run: unknown option '--frobnicate' (inventory run --help explains the options)"},
      {{"run", "--cards=x"},
       " run: unknown option '--cards=x' (inventory run --help explains the options)"},
      {{"run", "--"}, " run: unknown option '--' (inventory run --help explains the options)"},
      {{"run", "-5"}, " run: unknown option '-5' (inventory run --help explains the options)"},
      {{"run", "a", "b"},
       " run: only one DIR may be given (inventory run --help explains the options)"},
      {{"run", "a", "b", "--help"},
       " run: only one DIR may be given (inventory run --help explains the options)"},
      {{"run", ""}, " run: DIR is empty (inventory run --help explains the options)"},
      {{"run", "--frobnicate", "--help"},
       " run: unknown option '--frobnicate' (inventory run --help explains the options)"},
      {{"links", "--cards"},
       " links: --cards needs a value (inventory links --help explains the options)"},
      {{"links", "-o", ""},
       " links: -o needs a value (inventory links --help explains the options)"},
      {{"links", "--crs", ""},
       " links: --crs needs a value (inventory links --help explains the options)"},
      {{"links", "-ol.csv"},
       " links: unknown option '-ol.csv' (inventory links --help explains the options)"},
      {{"links", "a", "b"},
       " links: one directory only ('b') (inventory links --help explains the options)"},
      {{"links", "--crs", "EPSG:26918"},
       " links: --crs is used only with --geojson (inventory links --help explains the options)"},
      {{"links", "--cards", " x"},
       " links: the control-card name must not begin or end with a blank (inventory links --help "
       "explains the options)"},
      {{"grid", "--vmt"},
       " grid: --vmt needs a value (inventory grid --help explains the options)"},
      {{"grid", "--csv", ""},
       " grid: --csv needs a value (inventory grid --help explains the options)"},
      {{"grid", "--by-class=1"},
       " grid: unknown option '--by-class=1' (inventory grid --help explains the options)"},
      {{"grid", "a", "b"},
       " grid: more than one directory given (inventory grid --help explains the options)"},
      {{"grid", "--date", "2026-02-30"},
       " grid: --date wants a real day as YYYY-MM-DD, not '2026-02-30' (inventory grid --help "
       "explains the options)"},
      {{"grid", "--map-of", "CO:25", "--map", "m.svg"},
       " grid: --map-of wants VMT, VHT, CO, NMHC or NOX, and :HOUR 1-24, not 'CO:25' (inventory "
       "grid --help explains the options)"},
      {{"grid", "--map-of", "NOX"},
       " grid: --map-of without --map (inventory grid --help explains the options)"},
      {{"grid", "--csv", "x", "--map", "./x"},
       " grid: two outputs name the same file './x' (inventory grid --help explains the options)"},
      // The value is taken whatever it looks like: here the date is "--help".
      {{"grid", "--date", "--help"},
       " grid: --date wants a real day as YYYY-MM-DD, not '--help' (inventory grid --help explains "
       "the options)"},
  };
  for (const Case& c : cases) {
    Scratch s;
    const auto r = s.run(INVENTORY_BIN, c.args, "");
    // The label for failure messages, for example "run --cards". The first case has no arguments,
    // so the list must be tested before its first element is used.
    const std::string what =
        c.args.empty() ? "(none)" : c.args[0] + " " + (c.args.size() > 1 ? c.args[1] : "");
    EXPECT_EQ(r.status, 2) << what;
    EXPECT_EQ(r.out, "") << what;
    // Whole-string equality, final newline included, so any extra line on standard error fails
    // too.
    EXPECT_EQ(r.err, std::string("inventory") + c.line + "\n") << what;
    // Also covers the cases that name outputs: with --csv x and --map ./x, neither may be created
    // before the clash is reported.
    EXPECT_TRUE(s.files().empty()) << what;
  }
}

}  // namespace
