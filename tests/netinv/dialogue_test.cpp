// The console dialogue and the file set-up: prompts, refusals, exit
// statuses and the files each refusal leaves.
#include <gtest/gtest.h>

#include <filesystem>

#include "run_netinv.h"

namespace netinv::testing {
namespace {

// The console records up to the second answer. An empty record follows each prompt.
const std::vector<std::string> kBothPrompts = {kCardsPrompt, "", kOutputPrompt, ""};

// The first list is taken by value, so kBothPrompts can be passed in and stays unchanged.
std::vector<std::string> with(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

struct Refusal {
  const char* name;
  const char* missing;  // input file left out of the region, or "" for none
  bool output_exists;
  const char* message;
  // Compared as an exact list, so the names must stand in the order files() gives them, capitals
  // before small letters.
  std::vector<std::string> files_after;
};

// The refusals fall into two groups. Missing control cards and an existing output file are found
// before the listing is opened, so nothing on disk changes. A missing factor file is found later,
// when the new listing and the output file have already been created and remain empty.
TEST(Dialogue, RefusalsKeepMessageAndStopTextAndFail) {
  const Refusal cases[] = {
      {"no control cards",
       "TRNPLN.IN",
       false,
       "No \"TRNPLN.IN\" or \"trnpln.in\" file present",
       {"MHOURPCT.FAC", "OFFNET", "VEHFACT", "ZFACT"}},
      {"output exists",
       "",
       true,
       "Output File Already Exists -- Must Abort",
       {"INVENT.PRT", "MHOURPCT.FAC", "OFFNET", "TRNPLN.IN", "VEHFACT", "ZFACT", "out.vmt"}},
      {"no VEHFACT",
       "VEHFACT",
       false,
       "No \"VEHICLE FACTOR\" file present",
       {"INVENT.PRT", "MHOURPCT.FAC", "OFFNET", "TRNPLN.IN", "ZFACT", "out.vmt"}},
      {"no OFFNET",
       "OFFNET",
       false,
       "No \"OFFNET\" file present",
       {"INVENT.PRT", "MHOURPCT.FAC", "TRNPLN.IN", "VEHFACT", "ZFACT", "out.vmt"}},
      {"no ZFACT",
       "ZFACT",
       false,
       "No \"ZONAL VMT FACTOR\" file present",
       {"INVENT.PRT", "MHOURPCT.FAC", "OFFNET", "TRNPLN.IN", "VEHFACT", "out.vmt"}},
      {"no MHOURPCT.FAC",
       "MHOURPCT.FAC",
       false,
       "No \"HOURLY VMT FACTOR\" file present",
       {"INVENT.PRT", "OFFNET", "TRNPLN.IN", "VEHFACT", "ZFACT", "out.vmt"}},
  };
  for (const Refusal& c : cases) {
    SCOPED_TRACE(c.name);
    Scratch s;
    small_region("").write_to(s);
    // An empty name has the null character first, so nothing is removed in that case.
    if (*c.missing) std::filesystem::remove(s.path(c.missing));
    // An old listing: replaced unless the refusal comes before it.
    s.write("INVENT.PRT", "OLD LISTING\r\n");
    if (c.output_exists) s.write("out.vmt", "earlier output");
    const RunResult r = s.run(kReplies);
    EXPECT_EQ(r.out, shown(with(kBothPrompts, {c.message})));
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 1);
    std::vector<std::string> files_after = c.files_after;
    // The table names only the region's files for this case. The old listing written above is
    // still there and sorts first.
    if (std::string(c.missing) == "TRNPLN.IN")
      files_after.insert(files_after.begin(), "INVENT.PRT");
    EXPECT_EQ(s.files(), files_after);
    if (c.output_exists || std::string(c.missing) == "TRNPLN.IN") {
      EXPECT_EQ(s.read("INVENT.PRT"), "OLD LISTING\r\n");  // never touched
    } else {
      EXPECT_EQ(s.read("INVENT.PRT"), "");  // replaced by a new, empty listing
      EXPECT_EQ(s.read("out.vmt"), "");     // left behind empty
    }
    if (c.output_exists) {
      EXPECT_EQ(s.read("out.vmt"), "earlier output");
    }
  }
}

struct Dialogue {
  const char* name;
  const char* input;
  std::vector<std::string> records;
};

// Input that ends at a prompt is a normal stop with status 0, unlike a refusal. The directory
// starts empty and must stay so, since no file is created before both names are known.
TEST(Dialogue, EndOfInputIsThePlainStopAndBlankNamesAreAskedAgain) {
  const std::string inv = kInvalidName;
  const Dialogue cases[] = {
      {"no input", "", {kCardsPrompt, ""}},
      {"end at the second prompt", "TRNPLN.IN\n", kBothPrompts},
      {"two blank lines, then a name",
       "\n   \nTRNPLN.IN\n",
       {kCardsPrompt, "", inv, "", kCardsPrompt, "", inv, "", kCardsPrompt, "", kOutputPrompt, ""}},
      {"blank at the second prompt",
       "TRNPLN.IN\n\n",
       {kCardsPrompt, "", kOutputPrompt, "", inv, "", kOutputPrompt, ""}},
  };
  for (const Dialogue& c : cases) {
    SCOPED_TRACE(c.name);
    Scratch s;
    const RunResult r = s.run(c.input);
    EXPECT_EQ(r.out, shown(c.records));
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(s.files().empty());
  }
}

// After the blank second answer only the second prompt is repeated. TRNPLN.IN has been removed, so
// the run can succeed only if it still holds the first name, cards.txt, without its leading
// blanks.
TEST(Dialogue, BlankSecondNameKeepsTheFirstAndNamesAreTrimmed) {
  Scratch s;
  small_region("").write_to(s);
  s.write("cards.txt", s.read("TRNPLN.IN"));
  std::filesystem::remove(s.path("TRNPLN.IN"));
  const RunResult r = s.run("  cards.txt\n\n   result.vmt   \n");
  EXPECT_EQ(r.out,
            shown({kCardsPrompt, "", kOutputPrompt, "", kInvalidName, "", kOutputPrompt, ""}));
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(s.exists("result.vmt"));
  EXPECT_TRUE(s.exists("INVENT.PRT"));
}

TEST(Dialogue, NameIsCutAfterTwentyEightCharacters) {
  Scratch s;
  small_region("").write_to(s);
  // The 26 letters and two digits make exactly 28 characters, so the word added after them must be
  // dropped whole.
  const std::string name28 = "abcdefghijklmnopqrstuvwxyz12";
  const RunResult r = s.run("TRNPLN.IN\n" + name28 + "IGNORED\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(s.exists(name28));
}

// The second spelling is a different string for the same file, so comparing the typed name with
// INVENT.PRT as text would not be enough.
TEST(Dialogue, OutputNamedLikeTheListingIsRefused) {
  // Re-creating INVENT.PRT would delete the VMT file and lose every record.
  for (const char* name : {"INVENT.PRT", "./INVENT.PRT"}) {
    SCOPED_TRACE(name);
    Scratch s;
    small_region("").write_to(s);
    const RunResult r = s.run(std::string("TRNPLN.IN\n") + name + "\n");
    EXPECT_EQ(r.out, shown(with(kBothPrompts, {"Output File Cannot Be INVENT.PRT -- Must Abort"})));
    EXPECT_EQ(r.status, 1);
    // The refusal comes before anything is created: neither a listing nor an output file appears.
    EXPECT_EQ(s.files(), (std::vector<std::string>{"MHOURPCT.FAC", "OFFNET", "TRNPLN.IN", "VEHFACT",
                                                   "ZFACT"}));
  }
}

// The cards are copied to INVENT.PRT, so the named input does exist and only the clash of names
// can cause the refusal.
TEST(Dialogue, ControlCardsNamedLikeTheListingAreRefusedAndKept) {
  // Re-creating INVENT.PRT would delete the control cards the run reads.
  Scratch s;
  const Region r = small_region(node_card(1, 30000, 72000) + "separator\n");
  r.write_to(s);
  s.write("INVENT.PRT", r.cards);
  const RunResult run = s.run("INVENT.PRT\nout.vmt\n");
  EXPECT_EQ(run.out,
            shown(with(kBothPrompts, {"Control Card File Cannot Be INVENT.PRT -- Must Abort"})));
  EXPECT_EQ(run.status, 1);
  // The contents are compared because a file that was re-created would still exist, but empty.
  EXPECT_EQ(s.read("INVENT.PRT"), r.cards);
  EXPECT_FALSE(s.exists("out.vmt"));
}

// The first name has no file behind it, yet input ends at the second prompt with no complaint and
// status 0. Files are looked for only once both names are in.
TEST(Dialogue, MissingControlCardsIsReportedOnlyAfterTheSecondName) {
  Scratch s;
  const RunResult r = s.run("nothing.here\n");
  EXPECT_EQ(r.out, shown(kBothPrompts));
  EXPECT_EQ(r.status, 0);
}

}  // namespace
}  // namespace netinv::testing
