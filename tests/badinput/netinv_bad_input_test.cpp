// What bad input gets from netinv: each input file with each kind of fault,
// run through the real binary in a scratch directory.
#include <gtest/gtest.h>

#include <string>

#include "bad_input_case.h"
#include "hour_factors.h"

namespace badinput {
namespace {

using test_support::hour_record;

// One answer to a line: the control-card file, then the VMT file to make. Rows that need other
// names set their own replies, and a row that renames either file must change its expected outputs
// too.
const std::string kReplies = "TRNPLN.IN\nout.vmt\n";
// The text ends refused set-ups with status 1 as well as good runs with status 0, so it proves
// nothing about success by itself. Rows check the status beside it.
const std::string kStop = "Stop - Program terminated.\r\n";
// The two links are the same stretch run in opposite directions, 2001 to 2002 and 2002 to 2001.
// The rows below find parts of these strings by their exact text, and the fields lie at fixed
// columns, so a changed blank breaks both the parsing and the replacements.
const std::string kLink1 = " 2001 20021 100 3000       3 2 116000 10000";
const std::string kLink2 = " 2002 20011 100 3000       3 2 116000 10000";

// Two nodes and two links in county 5, with every factor file: 72 VMT
// records (48 of the links, 24 off the network) and a listing of 635 bytes.
Files good_region() {
  // Each call builds a fresh map, so a row may spoil its copy without touching another row. The
  // header, node cards and link marker must keep this wording, because rows cut and replace them
  // by text.
  return {
      {"TRNPLN.IN", lines({"$HIGHWAY NETWORK", "N 2001      30000      72000",
                           "N 2002      30100      72050", "$LINKS", kLink1, kLink2})},
      {"VEHFACT", lines({"         1         1       1.0       1.0"})},
      {"OFFNET", lines({"    5           3.2"})},
      {"MHOURPCT.FAC", hour_record(1, 1) + hour_record(2, 1) + hour_record(3, 1)},
      {"ZFACT", lines({"    1       1.0"})},
  };
}

std::string summary(int read, int bypassed) {
  // The fixed text is 55 characters and each count takes at least 8, which makes 71, plus the line
  // end and the closing zero byte. Even two counts of 11 characters fit in 100.
  char line[100];
  std::snprintf(line, sizeof line,
                "1  INPUT FILE READ - RECORDS READ -%8d  RECORDS BYPASSED =%8d\r\n", read,
                bypassed);
  return line;
}

// A VMT file of n 12-byte records, as netinv frames it.
std::size_t vmt_bytes(int records) {
  // A record takes 14 bytes, its 12 of data and 2 of framing, and the file has 2 more bytes of its
  // own: 72 records make 14 * 72 + 2 = 1010. A run that wrote no record leaves 0 bytes, not 2.
  return records == 0 ? 0 : 14u * static_cast<unsigned>(records) + 2;
}

// Checks on what a run left.
auto listing_has(std::vector<std::string> texts, int vmt_records) {
  // The lambda holds copies of the texts and the count because it is stored in a Case and runs
  // long after this call has returned. Each text is looked for on its own, so their order in the
  // listing is not checked.
  return [texts, vmt_records](const Scratch& s, const RunResult&) {
    const std::string listing = s.read("INVENT.PRT");
    for (const std::string& t : texts)
      EXPECT_TRUE(contains(listing, t)) << "listing lacks " << t << ":\n" << listing;
    // The size stands for the record count: a lost record shows as 14 bytes too few, and a missing
    // end mark shows as well.
    EXPECT_EQ(s.read("out.vmt").size(), vmt_bytes(vmt_records));
  };
}
auto both_empty() { return listing_has({}, 0); }

// Both files exist as soon as set-up has accepted the names, before a factor file is read. Rows
// that fail later therefore list both, and rows refused at set-up list neither.
const std::vector<std::string> kOutputs = {"INVENT.PRT", "out.vmt"};

std::vector<Case> cases() {
  std::vector<Case> t;
  // Rows name their members with designated initializers, which C++ accepts only in the order Case
  // declares them. Members left out keep their defaults.
  auto add = [&t](Case c) { t.push_back(std::move(c)); };

  // ------------------------------------------------------- the good run
  add({.name = "GoodRegion",
       .status = 0,
       .console = {kStop},
       .created = kOutputs,
       .check = listing_has({summary(2, 0)}, 72)});

  // ------------------------------------------- missing, unreadable, directory
  add({.name = "ControlCardFileMissing",
       .replies = "NOSUCH.IN\nout.vmt\n",
       .status = 1,
       .console = {"No \"TRNPLN.IN\" or \"trnpln.in\" file present\r\n" + kStop}});
  // Mode 0 stops only an ordinary user, since root reads the file regardless. Without the
  // unprivileged run this row would find a readable file when the tests run as root.
  add({.name = "ControlCardFileUnreadable",
       .prepare = [](const Scratch& s) { s.set_mode("TRNPLN.IN", 0); },
       .limits = {.unprivileged = true},
       .status = 1,
       .report = "F6303: OPEN(TRNPLN.IN)"});
  add({.name = "ControlCardFileIsADirectory",
       .prepare = [](const Scratch& s) { s.make_dir("CARDS"); },
       .replies = "CARDS\nout.vmt\n",
       .status = 1,
       .report = "F6304: OPEN(CARDS)"});
  // The messages are kept with their leading blank, the carriage-control character, and the loop
  // skips it with message + 1.
  const struct {
    const char* tag;
    const char* file;
    const char* message;
  } kFactorFiles[] = {{"Vehfact", "VEHFACT", " No \"VEHICLE FACTOR\" file present"},
                      {"Offnet", "OFFNET", " No \"OFFNET\" file present"},
                      {"Zfact", "ZFACT", " No \"ZONAL VMT FACTOR\" file present"},
                      {"Mhourpct", "MHOURPCT.FAC", " No \"HOURLY VMT FACTOR\" file present"}};
  for (const auto& f : kFactorFiles) {
    // The copy is captured by value in the row's lambda, which is called after the loop has ended.
    const std::string file = f.file;
    // The console does not show a record's first character, its carriage control.
    add({.name = std::string(f.tag) + "Missing",
         .spoil = [file](Files& fs) { fs.erase(file); },
         .status = 1,
         .console = {std::string(f.message + 1) + "\r\n" + kStop},
         .created = kOutputs,
         .check = both_empty()});
  }
  add({.name = "ZfactUnreadable",
       .prepare = [](const Scratch& s) { s.set_mode("ZFACT", 0); },
       .limits = {.unprivileged = true},
       .status = 1,
       .report = "F6303: OPEN(ZFACT)",
       .created = kOutputs,
       .check = both_empty()});
  // The regular file leaves the map first, so that the directory can take its name. OFFNET then
  // exists but cannot be read as a file, which gives a run-time error instead of the console
  // message for a missing file.
  add({.name = "OffnetIsADirectory",
       .spoil = [](Files& fs) { fs.erase("OFFNET"); },
       .prepare = [](const Scratch& s) { s.make_dir("OFFNET"); },
       .status = 1,
       .report = "F6304: OPEN(OFFNET)",
       .created = kOutputs,
       .check = both_empty()});
  // A directory counts as an existing output, so the name is refused before the listing is
  // created, and no output is expected.
  add({.name = "OutputNameIsADirectory",
       .prepare = [](const Scratch& s) { s.make_dir("VMTDIR"); },
       .replies = "TRNPLN.IN\nVMTDIR\n",
       .status = 1,
       .console = {"Output File Already Exists -- Must Abort\r\n" + kStop}});

  // ----------------------------------------------------- fields and keys
  add({.name = "LinkFieldNotANumber",
       .spoil =
           [](Files& fs) {
             // The listing already holds the zonal factors when this fails: the factor files are
             // read before the links. No VMT record has been written by then.
             fs["TRNPLN.IN"] = replaced(fs["TRNPLN.IN"], " 3 2 116000", " 3 x 116000");
           },
       .status = 1,
       .report = "F6101: READ(TRNPLN.IN)",
       .created = kOutputs,
       .check = listing_has({"   ZONAL VMT FACTORS\r\n     1     1.000\r\n"}, 0)});
  // The second node's first coordinate gets the letter O in place of a zero. The code is F6103
  // here, while the bad link field above gives F6101.
  add({.name = "NodeCoordinateNotANumber",
       .spoil = [](Files& fs) { fs["TRNPLN.IN"] = replaced(fs["TRNPLN.IN"], "30100", "3O100"); },
       .status = 1,
       .report = "F6103: READ(TRNPLN.IN)",
       .created = kOutputs,
       .check = listing_has({"   ZONAL VMT FACTORS\r\n"}, 0)});
  add({.name = "OffnetTotalNotANumber",
       .spoil = [](Files& fs) { fs["OFFNET"] = lines({"    5           3.2.1"}); },
       .status = 1,
       .report = "F6103: READ(OFFNET)",
       .created = kOutputs,
       .check =
           [](const Scratch& s, const RunResult& r) {
             // The second decimal point lies inside columns 11-20, so the number is bad within its
             // own field. The listing is compared whole: the heading is printed before the first
             // record is read, and nothing follows it.
             EXPECT_TRUE(contains(r.err, "record 1, columns 11-20")) << r.err;
             EXPECT_EQ(s.read("INVENT.PRT"), "   OFF NETWORK COUNTY CONTROL TOTALS\r\n");
           }});
  add({.name = "LinkNodeOutOfRangeForItsItem",  // node numbers are 16-bit items
       .spoil =
           [](Files& fs) {
             // 40001 is a well-formed number that fits the five columns but exceeds 32767, the
             // largest signed 16-bit value. The code is therefore F6102, not the F6101 of a bad
             // character.
             fs["TRNPLN.IN"] = replaced(fs["TRNPLN.IN"], " 2001 2002", "40001 2002");
           },
       .status = 1,
       .report = "F6102: READ(TRNPLN.IN)",
       .created = kOutputs,
       .check = listing_has({}, 0)});
  // Ten nines fill the ten-column field and exceed 2147483647, so the value would not fit even a
  // 32-bit item.
  add({.name = "VehfactKeyOutOfRangeForItsItem",
       .spoil =
           [](Files& fs) { fs["VEHFACT"] = lines({"9999999999         1       1.0       1.0"}); },
       .status = 1,
       .report = "F6102: READ(VEHFACT)",
       .created = kOutputs,
       .check = both_empty()});
  // 1.0E39 is well formed but above the single-precision limit of about 3.4E38.
  add({.name = "ZfactFactorOutOfRangeForItsItem",
       .spoil = [](Files& fs) { fs["ZFACT"] = lines({"    1    1.0E39"}); },
       .status = 1,
       .report = "F6104: READ(ZFACT)",
       .created = kOutputs,
       .check = listing_has({"   ZONAL VMT FACTORS\r\n"}, 0)});
  add({.name = "FactorKeysOutsideTheirTables",
       .spoil =
           [](Files& fs) {
             // These records parse correctly and only their keys are wrong, so each is noted in
             // the listing and skipped. The good records before them still apply, and the run
             // gives its usual 72 VMT records. Zone keys are tried on both sides of the table,
             // 1501 and 0.
             fs["VEHFACT"] += lines({"         7         1       1.0       1.0"});
             fs["OFFNET"] += lines({"   13           1.0"});
             fs["MHOURPCT.FAC"] += lines({"4 1   1.0"});
             fs["ZFACT"] += lines({" 1501       1.0", "    0       2.0"});
           },
       .status = 0,
       .console = {kStop},
       .created = kOutputs,
       .check = listing_has(
           {"   VEHFACT RECORD IGNORED - BAD FACILITY OR AREA TYPE          7          1\r\n",
            "   OFFNET RECORD IGNORED - BAD COUNTY CODE         13\r\n",
            "   MHOURPCT.FAC RECORD IGNORED - BAD CLASS OR AREA TYPE          4          1\r\n",
            "   ZFACT RECORD IGNORED - BAD ZONE KEY       1501\r\n",
            "   ZFACT RECORD IGNORED - BAD ZONE KEY          0\r\n", summary(2, 0)},
           72)});
  add({.name = "NodeAndZoneOutsideTheirTables",
       .spoil =
           [](Files& fs) {
             // The extra card goes in before the link marker, so it is read among the node cards.
             // It is ignored without ending them, and the links are still reached.
             fs["TRNPLN.IN"] =
                 replaced(fs["TRNPLN.IN"], "$LINKS", "N20001      30000      72000\n$LINKS");
             // The altered link is counted as read and as bypassed. That leaves 48 VMT records: 24
             // of the other link and 24 off the network.
             fs["TRNPLN.IN"] =
                 replaced(fs["TRNPLN.IN"], kLink2, " 2002 20011 100 3000       3 280 16000 10000");
           },
       .status = 0,
       .console = {kStop},
       .created = kOutputs,
       .check = listing_has(
           {"   NODE CARD IGNORED - NODE NUMBER OUT OF RANGE      20001\r\n", summary(2, 1)}, 48)});

  // ------------------------------------------------------ the shape of lines
  add({.name = "LinesOfThousandsOfCharacters",
       .spoil =
           [](Files& fs) {
             // The surplus lies beyond the columns the formats use, so the result must equal that
             // of the good run. The three lengths try a header, a link and a factor record.
             fs["TRNPLN.IN"] =
                 replaced(fs["TRNPLN.IN"], "$HIGHWAY NETWORK", "$" + std::string(100000, 'T'));
             fs["TRNPLN.IN"] = replaced(fs["TRNPLN.IN"], kLink2, kLink2 + std::string(5000, '9'));
             fs["ZFACT"] = lines({"    1       1.0" + std::string(70000, 'Z')});
           },
       .status = 0,
       .console = {kStop},
       .created = kOutputs,
       .check = listing_has({summary(2, 0)}, 72)});
  add({.name = "CarriageReturnOnlyLineEnds",  // the whole file is one record
       .spoil =
           [](Files& fs) {
             // The single record starts with the header's dollar sign, so no node card is found.
             // The run then writes no VMT at all, not even the 24 off-network records.
             std::string& cards = fs["TRNPLN.IN"];
             for (char& c : cards)
               if (c == '\n') c = '\r';
           },
       .status = 0,
       .console = {kStop},
       .created = kOutputs,
       .check = listing_has(
           {"   NO NODE CARD IN CONTROL-CARD FILE - NO LINKS READ\r\n", summary(0, 0)}, 0)});
  // Zone 2 sits in the unread tail of the first record. The expected text runs from zone 1's line
  // straight into the summary, which shows that no line for zone 2 came between.
  add({.name = "ZfactCarriageReturnOnlyLineEnds",  // only its first record is read
       .spoil = [](Files& fs) { fs["ZFACT"] = "    1       1.0\r    2       2.0\r"; },
       .status = 0,
       .console = {kStop},
       .created = kOutputs,
       .check = listing_has({"   ZONAL VMT FACTORS\r\n     1     1.000\r\n1  INPUT"}, 72)});
  add({.name = "MixedLineEnds",
       .spoil =
           [](Files& fs) {
             // Besides mixing the two line ends, this leaves the last link with none at all; it
             // must still be read as a full record.
             fs["TRNPLN.IN"] =
                 "$HIGHWAY NETWORK\r\nN 2001      30000      72000\n"
                 "N 2002      30100      72050\r\n$LINKS\n" +
                 kLink1 + "\r\n" + kLink2;
           },
       .status = 0,
       .console = {kStop},
       .created = kOutputs,
       .check = listing_has({summary(2, 0)}, 72)});
  // The characters before the mark do not make a record: one link is counted, not two. The 48 VMT
  // records are 24 of that link and 24 off the network.
  add({.name = "EndOfTextMarkInANumber",  // the file ends there
       .spoil = [](Files& fs) { fs["TRNPLN.IN"] = replaced(fs["TRNPLN.IN"], kLink2, " 2002\x1a"); },
       .status = 0,
       .console = {kStop},
       .created = kOutputs,
       .check = listing_has({summary(1, 0)}, 48)});
  add({.name = "OffnetEndOfTextMark",
       .spoil =
           [](Files& fs) {
             // The mark comes first, so the county total after it is not read. The heading is
             // followed directly by the first hourly-factor line, yet the off-network records are
             // still written and the count stays 72.
             fs["OFFNET"] = lines({"\x1a", "    5           3.2"});
           },
       .status = 0,
       .console = {kStop},
       .created = kOutputs,
       .check = listing_has({"   OFF NETWORK COUNTY CONTROL TOTALS\r\n 1 1 "}, 72)});
  add({.name = "ControlCardFileCutAfterTheNodeCards",
       .spoil =
           [](Files& fs) {
             // The second node card lacks its last coordinate and is accepted all the same. The
             // listing complains only that nothing follows the node cards.
             fs["TRNPLN.IN"] =
                 lines({"$HIGHWAY NETWORK", "N 2001      30000      72000", "N 2002      30100"});
           },
       .status = 0,
       .console = {kStop},
       .created = kOutputs,
       .check = listing_has(
           {"   NO RECORD AFTER THE NODE CARDS - NO LINKS READ\r\n", summary(0, 0)}, 0)});
  add({.name = "ControlCardFileCutInALink",  // the cut record reads as blanks from the cut
       .spoil =
           [](Files& fs) {
             // Unlike a link cut by an end-of-text mark, this one counts as a record: two are read
             // and one is bypassed.
             fs["TRNPLN.IN"] = replaced(fs["TRNPLN.IN"], kLink2 + "\n", kLink2.substr(0, 30));
           },
       .status = 0,
       .console = {kStop},
       .created = kOutputs,
       .check = listing_has({summary(2, 1)}, 48)});
  add({.name = "MhourpctCutInARecord",
       .spoil =
           [](Files& fs) {
             // The second record stops after 40 characters and the third is gone. Hours with no
             // text left get the factor 0, as the row shows, and the number of VMT records does
             // not depend on the factors.
             fs["MHOURPCT.FAC"] = hour_record(1, 1) + hour_record(2, 1).substr(0, 40);
           },
       .status = 0,
       .console = {kStop},
       .created = kOutputs,
       .check = listing_has(
           {" 2 1  2.000 2.000  .000 2.000 2.000 2.000  .000  .000  .000  .000  .000  .000\r\n"},
           72)});
  add({.name = "ControlCardFileOfBinaryGarbage",
       .spoil = [](Files& fs) { fs["TRNPLN.IN"] = garbage(4096, 1); },
       .status = 0,
       .console = {kStop},
       .created = kOutputs,
       .check = listing_has({"   NO NODE CARD IN CONTROL-CARD FILE - NO LINKS READ\r\n"}, 0)});
  // The node cards stay whole, so the garbage reaches the formatted link read and fails there. A
  // control-card file that is all garbage gives no error, because the search for a node card
  // simply finds none.
  add({.name = "LinksOfBinaryGarbage",
       .spoil =
           [](Files& fs) { fs["TRNPLN.IN"] = replaced(fs["TRNPLN.IN"], kLink1, garbage(300, 2)); },
       .status = 1,
       .report = "F6101: READ(TRNPLN.IN)",
       .created = kOutputs,
       .check = listing_has({}, 0)});
  add({.name = "VehfactOfBinaryGarbage",
       .spoil = [](Files& fs) { fs["VEHFACT"] = garbage(4096, 3); },
       .status = 1,
       .report = "F6101: READ(VEHFACT)",
       .created = kOutputs,
       .check = both_empty()});
  add({.name = "ControlCardFileEmpty",
       .spoil = [](Files& fs) { fs["TRNPLN.IN"] = ""; },
       .status = 0,
       .console = {kStop},
       .created = kOutputs,
       .check = listing_has(
           {"   NO NODE CARD IN CONTROL-CARD FILE - NO LINKS READ\r\n", summary(0, 0)}, 0)});
  add({.name = "FactorFilesEmpty",
       .spoil =
           [](Files& fs) { fs["VEHFACT"] = fs["OFFNET"] = fs["MHOURPCT.FAC"] = fs["ZFACT"] = ""; },
       .status = 0,
       .console = {kStop},
       .created = kOutputs,
       .check =
           [](const Scratch& s, const RunResult&) {
             // The exact comparison shows that both headings are printed even with no records
             // under them, and that empty factor files are not treated as missing ones.
             EXPECT_EQ(s.read("INVENT.PRT"),
                       "   OFF NETWORK COUNTY CONTROL TOTALS\r\n   ZONAL VMT FACTORS\r\n" +
                           summary(2, 0));
             EXPECT_EQ(s.read("out.vmt").size(), vmt_bytes(72));  // every VMT 0: no hourly factors
           }});

  // ------------------------------------------------------------ outputs
  add({.name = "OutputFileExists",
       .spoil =
           [](Files& fs) {
             // Both names are taken, yet neither is listed as created or replaced: the refusal
             // must come before the old listing is deleted.
             fs["out.vmt"] = "an earlier VMT file";
             fs["INVENT.PRT"] = "an earlier listing\r\n";
           },
       .status = 1,
       .console = {"Output File Already Exists -- Must Abort\r\n" + kStop}});
  // No INVENT.PRT exists in this row, so the check for an existing file cannot be what refuses the
  // name. The leading ./ shows that another spelling of the same path is recognized.
  add({.name = "OutputFileNamedLikeTheListing",
       .replies = "TRNPLN.IN\n./INVENT.PRT\n",
       .status = 1,
       .console = {"Output File Cannot Be INVENT.PRT -- Must Abort\r\n" + kStop}});
  add({.name = "ListingExists",
       .spoil = [](Files& fs) { fs["INVENT.PRT"] = std::string(10000, 'L') + "\r\n"; },
       .status = 0,
       .console = {kStop},
       .created = {"out.vmt"},
       .replaced = {"INVENT.PRT"},
       .check =
           [](const Scratch& s, const RunResult&) {
             EXPECT_TRUE(
                 s.read("INVENT.PRT").starts_with("   OFF NETWORK COUNTY CONTROL TOTALS\r\n"));
             // The old listing was 10002 bytes. Exactly 635 bytes shows that it was made anew,
             // with no old text left behind the new.
             EXPECT_EQ(s.read("INVENT.PRT").size(), 635u);
           }});

  // ------------------------------------------------------------ full disk
  // The run under a file-size limit: a write past it fails (EFBIG).
  add({.name = "VmtFileCannotBeWrittenAtTheEnd",  // 1010 bytes are due at the close
       .limits = {.file_size = 700},
       .status = 1,
       .console = {kStop},
       .report = "F6402: WRITE(out.vmt)",
       .created = kOutputs,
       .check = [](const Scratch& s, const RunResult& r) {
         EXPECT_TRUE(contains(r.err, "File too large")) << r.err;
         // The listing of 635 bytes fits under the limit of 700, so only the VMT file fails. Its
         // summary and the stop text are out before the close meets the error.
         EXPECT_TRUE(s.read("INVENT.PRT").ends_with(summary(2, 0)));
         EXPECT_EQ(s.read("out.vmt").size(), 700u);  // cut at the limit, without its end mark
       }});
  add({.name = "VmtFileCannotBeWrittenDuringTheLinkPass",  // 300 links: 100 kB of records
       .spoil =
           [](Files& fs) {
             std::string links;
             // The 300 links make 7200 records, far past 20000 bytes, so the writes fail while
             // links are still being read. That is why the summary is missing here, though it is
             // present in the row above.
             for (int i = 0; i < 150; ++i) links += lines({kLink1, kLink2});
             fs["TRNPLN.IN"] = replaced(fs["TRNPLN.IN"], lines({kLink1, kLink2}), links);
           },
       .limits = {.file_size = 20000},
       .status = 1,
       .report = "F6402: WRITE(out.vmt)",
       .created = kOutputs,
       .check =
           [](const Scratch& s, const RunResult&) {
             EXPECT_FALSE(contains(s.read("INVENT.PRT"), "RECORDS READ"));  // no run summary
             EXPECT_EQ(s.read("out.vmt").size(), 20000u);
           }});
  add({.name = "ListingCannotBeWritten",  // 72 zonal factors: a listing of 1931 bytes
       .spoil =
           [](Files& fs) {
             // The blanks shrink by one from zone 10 on, which keeps the number ending in column
             // 5: four blanks before 9, three before 10. Zone 1 is already in the file.
             for (int zone = 2; zone <= 72; ++zone)
               fs["ZFACT"] +=
                   lines({std::string(4 - (zone > 9), ' ') + std::to_string(zone) + "       1.0"});
           },
       .limits = {.file_size = 1200},
       .status = 1,
       .report = "F6402: WRITE(INVENT.PRT)",
       .created = kOutputs,
       .check =
           [](const Scratch& s, const RunResult&) {
             EXPECT_EQ(s.read("INVENT.PRT").size(), 1200u);
             // The limit of 1200 lies between the VMT file's 1010 bytes and the listing's 1931, so
             // just the listing fails.
             EXPECT_EQ(s.read("out.vmt").size(), vmt_bytes(72));  // still closed with its end mark
             EXPECT_TRUE(s.read("out.vmt").ends_with("\x82"));
           }});
  return t;
}

class NetinvBadInput : public ::testing::TestWithParam<Case> {};

TEST_P(NetinvBadInput, GivesItsDocumentedResult) {
  // The good region is built anew for each row, and the row's own changes are applied to that
  // copy.
  run_case(NETINV_BINARY, GetParam(), good_region(), kReplies);
}

// The row's name becomes the test's name, so it must be unique and made of letters, digits and
// underscores only.
INSTANTIATE_TEST_SUITE_P(Rows, NetinvBadInput, ::testing::ValuesIn(cases()),
                         [](const auto& info) { return info.param.name; });

// The listing INVENT.PRT is deleted and created anew at set-up. Named as
// the control-card file, the user's input is deleted and the run goes on
// with status 0; it must be refused at set-up, as a VMT file of that name is.
TEST(NetinvListingName, ControlCardFileNamedLikeTheListingIsKept) {
  Scratch s;
  Files files = good_region();
  // The copy holds valid control cards, so the name is the only reason left for a refusal.
  files["INVENT.PRT"] = files["TRNPLN.IN"];
  for (const auto& [name, content] : files) s.write(name, content);
  const RunResult r = s.run(NETINV_BINARY, {}, "INVENT.PRT\nout.vmt\n");
  EXPECT_EQ(r.status, 1);
  // The status alone would not show the loss: a run could delete the cards first and fail
  // afterwards.
  EXPECT_EQ(s.read("INVENT.PRT"), files["INVENT.PRT"]) << "the control-card file was replaced";
}

}  // namespace
}  // namespace badinput
