// The command line of every program: --help and --version answer and exit 0;
// netinv and emisinv refuse any other argument before they read or create
// anything, and without arguments run their dialogue exactly as before.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "project_version.h"
#include "scratch.h"

namespace {

using test_support::Scratch;

// The name is also expected output: --version must print it before the version, and a refusal must
// point to it followed by --help.
struct Program {
  const char* name;
  const char* path;
};

// The order matters: the refusal test below takes netinv and emisinv as entries 0 and 1.
const Program kPrograms[] = {
    {"netinv", NETINV_BIN},       {"emisinv", EMISINV_BIN},     {"vmtfile", VMTFILE_BIN},
    {"genregion", GENREGION_BIN}, {"inventory", INVENTORY_BIN},
};

// True when the first newline is also the last character. The check for empty is needed: size() -
// 1 would wrap round to npos, which is what find returns, and no output at all would pass as one
// line.
bool one_line(const std::string& s) { return !s.empty() && s.find('\n') == s.size() - 1; }

TEST(ProgramArguments, HelpAndVersionAnswerAndTouchNothing) {
  for (const Program& p : kPrograms) {
    // A fresh directory for each program, so a file left behind is blamed on the right one.
    Scratch s;
    const auto help = s.run(p.path, {"--help"}, "");
    EXPECT_EQ(help.status, 0) << p.name;
    EXPECT_NE(help.out.find("Usage"), std::string::npos) << p.name << "\n" << help.out;
    EXPECT_NE(help.out.find("--version"), std::string::npos) << p.name;
    EXPECT_EQ(help.err, "") << p.name;
    const auto version = s.run(p.path, {"--version"}, "");
    EXPECT_EQ(version.status, 0) << p.name;
    EXPECT_EQ(version.out, std::string(p.name) + " " + PROJECT_VERSION + "\n");
    EXPECT_TRUE(s.files().empty()) << p.name << " left files behind";
  }
}

TEST(ProgramArguments, NetinvAndEmisinvRefuseOtherArgumentsBeforeAnything) {
  // --help and --version count only when they stand alone, and an empty string is still an
  // argument.
  const std::vector<std::vector<std::string>> wrong = {
      {"x"}, {"TRNPLN.IN", "region.vmt"}, {"-h"}, {"--help", "x"}, {"--version", "--help"}, {""}};
  for (const Program& p : {kPrograms[0], kPrograms[1]}) {
    for (const auto& args : wrong) {
      Scratch s;
      s.copy_from(EXAMPLE_REGION);
      s.write("region.vmt", "kept");  // emisinv's input stays untouched
      // This list holds names only, so the content of region.vmt is checked separately at the end.
      const auto before = s.files();
      // Usable answers wait on standard input: a program that overlooked its argument and started
      // the dialogue would get file names to work with and give itself away in the checks below.
      const auto r = s.run(p.path, args, "TRNPLN.IN\nregion.vmt\nREPORT.PRT\n");
      const std::string what = std::string(p.name) + " " + (args.empty() ? "" : args[0]);
      EXPECT_EQ(r.status, 2) << what;
      EXPECT_EQ(r.out, "") << what;
      EXPECT_TRUE(one_line(r.err)) << what << "\n" << r.err;
      EXPECT_NE(r.err.find(std::string(p.name) + " --help"), std::string::npos) << r.err;
      EXPECT_EQ(s.files(), before) << what << " created a file";
      EXPECT_EQ(s.read("region.vmt"), "kept");
    }
  }
}

// The console bytes of the dialogue as the programs have always written them.
TEST(ProgramArguments, WithoutArgumentsTheDialogueIsUnchanged) {
  const std::string netinv_prompts =
      "Please enter the filename of the TRANPLAN control cards:\r\n\r\n"
      "Please enter the filename for your output file:\r\n\r\n";
  const std::string emisinv_prompts =
      "Please enter the VMT filename:\r\n"
      "Please enter the Printed Output filename:\r\n";
  const std::string stop = "Stop - Program terminated.\r\n\r\n";
  Scratch s;
  s.copy_from(EXAMPLE_REGION);
  // netinv has to run first, because emisinv reads the region.vmt it leaves in this directory.
  const auto netinv = s.run(NETINV_BIN, {}, "TRNPLN.IN\nregion.vmt\n");
  EXPECT_EQ(netinv.status, 0);
  EXPECT_EQ(netinv.out, netinv_prompts + stop);
  const auto emisinv = s.run(EMISINV_BIN, {}, "region.vmt\nREPORT.PRT\n");
  EXPECT_EQ(emisinv.status, 0);
  EXPECT_EQ(emisinv.out, emisinv_prompts + " TVMT=  8426269.\r\n" + stop);

  // With no input at all, each program writes its first prompt, meets the end of input and stops
  // with status 0; the second prompt never appears.
  Scratch empty;
  const auto netinv_eof = empty.run(NETINV_BIN, {}, "");
  EXPECT_EQ(netinv_eof.status, 0);
  EXPECT_EQ(netinv_eof.out,
            "Please enter the filename of the TRANPLAN control cards:\r\n\r\n" + stop);
  const auto emisinv_eof = empty.run(EMISINV_BIN, {}, "");
  EXPECT_EQ(emisinv_eof.status, 0);
  EXPECT_EQ(emisinv_eof.out, "Please enter the VMT filename:\r\n" + stop);
  EXPECT_TRUE(empty.files().empty());
}

TEST(ProgramArguments, InventoryRunHelpNamesItsOptions) {
  Scratch s;
  const auto r = s.run(INVENTORY_BIN, {"run", "--help"}, "");
  EXPECT_EQ(r.status, 0);
  for (const char* option : {"--cards", "--vmt", "--report", "--replace", "run.json"})
    EXPECT_NE(r.out.find(option), std::string::npos) << option;
  EXPECT_TRUE(s.files().empty());
}

TEST(ProgramArguments, InventoryRunMisuseIsOneLine) {
  // In turn: an option without its value, an unknown option, two directories and an empty
  // directory name.
  const std::vector<std::vector<std::string>> wrong = {
      {"run", "--cards"}, {"run", "--frobnicate"}, {"run", "a", "b"}, {"run", ""}};
  for (const auto& args : wrong) {
    Scratch s;
    s.copy_from(EXAMPLE_REGION);
    // The example region is complete here, so only the arguments can be the reason for the
    // refusal.
    const auto before = s.files();
    const auto r = s.run(INVENTORY_BIN, args, "");
    EXPECT_EQ(r.status, 2) << args.back();
    EXPECT_TRUE(one_line(r.err)) << r.err;
    EXPECT_NE(r.err.find("inventory run --help"), std::string::npos) << r.err;
    EXPECT_EQ(s.files(), before);
  }
}

}  // namespace
