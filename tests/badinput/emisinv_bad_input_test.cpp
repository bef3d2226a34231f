// What bad input gets from emisinv: each input file with each kind of
// fault, run through the real binary in a scratch directory.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "bad_input_case.h"

namespace badinput {
namespace {

// Answers to the two file name prompts: the VMT input first, whatever its name suggests, then the
// printed output.
const std::string kReplies = "out.vmt\nreport.txt\n";
const std::string kStop = "Stop - Program terminated.\r\n";
const std::string kAreaFiles[] = {"fapa96st.PHL", "fapa96st.FAC", "jersey.fac", "FAPA05ST.DEL",
                                  "FAPA05ST.MD"};

std::string factor_line(int speed, double co, double nmhc, double nox) {
  // The row is 65 characters: speed ends in column 14, CO in 33, NMHC in 49 and NOX in 65. A fault
  // put into a number keeps its width, so the later columns stay in place.
  char line[80];
  std::snprintf(line, sizeof line, "%10s%4d%9s%10.3f%6s%10.3f%6s%10.3f", "", speed, "", co, "",
                nmhc, "", nox);
  return line;
}

// Three blocks (FREEWAY, ARTERIAL, LOCAL), each a title, a second record
// and speeds 1 to 55.
std::string factor_file(const std::string& title) {
  std::string text;
  for (const char* block : {"FREEWAY", "ARTERIAL", "LOCAL"}) {
    text += title + " - " + block + "\n   SPEED   CO   NMHC   NOX\n";
    // CO falls from 19.800 at speed 1 to 9.000 at 55, so replacing the first 19.800 hits speed 1
    // of the FREEWAY block.
    for (int s = 1; s <= 55; ++s) text += factor_line(s, 20.0 - s * 0.2, 1.5, 2.0) + "\n";
  }
  return text;
}

// One 12-byte VMT record framed as one record of the file.
std::string vmt_record(std::int16_t grid, std::int16_t codes, std::int32_t vmt, std::int16_t speed,
                       std::int16_t hour) {
  // Grid, codes, VMT, speed and hour lie at offsets 0, 2, 4, 8 and 10, in the host's byte order.
  // The length byte 0x0c, 12, stands on both sides, which makes 14 bytes a record. Codes 7225
  // split into county 7, state 2, class 2 and area type 5.
  char data[12];
  std::memcpy(data, &grid, 2);
  std::memcpy(data + 2, &codes, 2);
  std::memcpy(data + 4, &vmt, 4);
  std::memcpy(data + 8, &speed, 2);
  std::memcpy(data + 10, &hour, 2);
  return "\x0c" + std::string(data, 12) + "\x0c";
}

// Camden (county 7, state 2), arterial, area type 5: 1234.56 vehicle-miles
// at 23.46 mph in hours 8 and 9.
const std::string kRecord1 = vmt_record(1917, 7225, 123456, 2346, 8);
const std::string kRecord2 = vmt_record(1917, 7225, 123456, 2346, 9);
// 0x4b is the opening mark and 0x82 the closing byte. Rows that test the framing change the
// records between them or leave the closing byte out.
std::string vmt_file(const std::string& records) { return "\x4b" + records + "\x82"; }

// The seasonal line has the county in column 5 and three factors ending in columns 20, 30 and 40.
// There is no report.txt here, so a run that opens it shows it as created.
Files good_inputs() {
  Files f = {{"seasonal", lines({"    7            1.0       1.0       1.0"})},
             {"out.vmt", vmt_file(kRecord1 + kRecord2)}};
  for (const std::string& name : kAreaFiles) f[name] = factor_file("EMISSION FACTORS OF " + name);
  return f;
}

// Two records of 1234.56 at a seasonal factor of 1.0 make 2469.12, printed without decimals.
const std::string kTvmtGood = " TVMT=     2469.\r\n";  // the first blank is carriage control
const std::string kReturn13 = "Return code 13\r\n";
const std::string kReturn33 = "Return code 33\r\n";
const std::string kFactorStop = " EXECUTION TERMINATED BECAUSE OF EMISSIONS FACTOR ERRORS\r\n";
const std::string kDataStop = " EXECUTION TERMINATED BECAUSE OF VMT DATA ERRORS\r\n";

// Makes a check that wants each text somewhere in the report, in no set order. The texts are
// captured by value because the check runs after this call has returned.
auto report_has(std::vector<std::string> texts) {
  return [texts](const Scratch& s, const RunResult&) {
    const std::string report = s.read("report.txt");
    for (const std::string& t : texts) EXPECT_TRUE(contains(report, t)) << "report lacks " << t;
  };
}
auto report_empty() {
  return [](const Scratch& s, const RunResult&) { EXPECT_EQ(s.read("report.txt"), ""); };
}

// Stays in step with the other four files: the same change in all five.
void in_every_area_file(Files& fs, const std::string& from, const std::string& to) {
  for (const std::string& name : kAreaFiles) fs[name] = replaced(fs[name], from, to);
}

// Each row states its departure from good_inputs and kReplies. A field left out is an expectation
// too: without report, standard error must be empty; without created, the run must leave no new
// file.
std::vector<Case> cases() {
  std::vector<Case> t;
  auto add = [&t](Case c) { t.push_back(std::move(c)); };
  const std::vector<std::string> report = {"report.txt"};

  add({.name = "GoodInputs",
       .status = 0,
       .console = {kTvmtGood + kStop},
       .created = report,
       .check = report_has({"  CAMDEN", "   TOTAL"})});

  // ------------------------------------------- missing, unreadable, directory
  add({.name = "VmtFileMissing",
       .replies = "nosuch.vmt\nreport.txt\n",
       .status = 1,
       .report = "F6301: OPEN(nosuch.vmt)"});
  // An input that cannot be opened leaves no report.txt, whereas one that opens but cannot be read
  // does: the expected files differ between these rows and the field faults below.
  add({.name = "SeasonalMissing",
       .spoil = [](Files& fs) { fs.erase("seasonal"); },
       .status = 1,
       .report = "F6301: OPEN(seasonal)"});
  add({.name = "FactorFileMissing",
       .spoil = [](Files& fs) { fs.erase("jersey.fac"); },
       .status = 1,
       .report = "F6301: OPEN(jersey.fac)"});
  // Mode 0 does not stop root from reading, hence the unprivileged run; the row is skipped where
  // there is no such user.
  add({.name = "VmtFileUnreadable",
       .prepare = [](const Scratch& s) { s.set_mode("out.vmt", 0); },
       .limits = {.unprivileged = true},
       .status = 1,
       .report = "F6303: OPEN(out.vmt)"});
  add({.name = "FactorFileUnreadable",
       .prepare = [](const Scratch& s) { s.set_mode("FAPA05ST.MD", 0); },
       .limits = {.unprivileged = true},
       .status = 1,
       .report = "F6303: OPEN(FAPA05ST.MD)"});
  add({.name = "VmtFileIsADirectory",
       .prepare = [](const Scratch& s) { s.make_dir("VMTDIR"); },
       .replies = "VMTDIR\nreport.txt\n",
       .status = 1,
       .report = "F6304: OPEN(VMTDIR)"});
  // The file has to go first: prepare runs after the files are written and could not make a
  // directory over one.
  add({.name = "SeasonalIsADirectory",
       .spoil = [](Files& fs) { fs.erase("seasonal"); },
       .prepare = [](const Scratch& s) { s.make_dir("seasonal"); },
       .status = 1,
       .report = "F6304: OPEN(seasonal)"});
  add({.name = "PrintedOutputIsADirectory",
       .prepare = [](const Scratch& s) { s.make_dir("REPORTS"); },
       .replies = "out.vmt\nREPORTS\n",
       .status = 1,
       .report = "F6304: OPEN(REPORTS)"});

  // ----------------------------------------------------- fields and keys
  add({.name = "SeasonalFactorNotANumber",
       .spoil =
           [](Files& fs) { fs["seasonal"] = lines({"    7            1.0       x.0       1.0"}); },
       .status = 1,
       .report = "F6103: READ(seasonal)",
       .created = report,
       .check = report_empty()});
  // The seasonal table is already in the report when the factor files are read, while a bad field
  // in seasonal itself leaves the report empty.
  add({.name = "EmissionFactorNotANumber",
       .spoil =
           [](Files& fs) { fs["fapa96st.FAC"] = replaced(fs["fapa96st.FAC"], "19.800", "19.8x0"); },
       .status = 1,
       .report = "F6103: READ(fapa96st.FAC)",
       .created = report,
       .check = report_has({"SEASONAL VMT FACTORS BY COUNTY"})});
  add({.name = "SpeedNotANumber",
       .spoil =
           [](Files& fs) { fs["FAPA05ST.MD"] = replaced(fs["FAPA05ST.MD"], "  12 ", " 1x2 "); },
       .status = 1,
       .report = "F6101: READ(FAPA05ST.MD)",
       .created = report});
  // 1.0E39 is well formed but above the largest single-precision value, about 3.4E38, so the code
  // is F6104 and not F6103.
  add({.name = "SeasonalFactorOutOfRangeForItsItem",
       .spoil =
           [](Files& fs) { fs["seasonal"] = lines({"    7            1.0    1.0E39       1.0"}); },
       .status = 1,
       .report = "F6104: READ(seasonal)",
       .created = report,
       .check = report_empty()});
  add({.name = "EmissionFactorOutOfRangeForItsItem",
       .spoil =
           [](Files& fs) {
             fs["jersey.fac"] = replaced(fs["jersey.fac"], "    19.800", "   9.9E+99");
           },
       .status = 1,
       .report = "F6104: READ(jersey.fac)",
       .created = report});
  // State 2 takes the second factor: 2469.12 times 1.2 is 2962.94, printed 2963. The total is
  // still shown although the run ends with status 33.
  add({.name = "SeasonalFactorOutsideItsRange",
       .spoil =
           [](Files& fs) { fs["seasonal"] = lines({"    7            1.0       1.2       0.5"}); },
       .status = 33,
       .console = {" TVMT=     2963.\r\n" + kReturn33},
       .created = report,
       .check = report_has({" BAD SEASONAL VMT FACTOR    7    2     1.200\r\n", kDataStop})});
  add({.name = "SeasonalCountyOutsideTable",
       .spoil =
           [](Files& fs) { fs["seasonal"] += lines({"   15            1.0       1.0       1.0"}); },
       .status = 33,
       .console = {kTvmtGood + kReturn33},
       .created = report,
       .check = report_has({" BAD SEASONAL COUNTY CODE", kDataStop})});
  add({.name = "EmissionFactorSpeedsOutsideTable",  // read and ignored, in step in all five files
       .spoil =
           [](Files& fs) {
             // Has to equal the text factor_file gives for speed 1, or in_every_area_file finds
             // nothing to replace.
             const std::string first = factor_line(1, 19.8, 1.5, 2.0) + "\n";
             in_every_area_file(fs, first,
                                factor_line(0, 9.0, 9.0, 9.0) + "\n" +
                                    factor_line(56, 9.0, 9.0, 9.0) + "\n" + first);
           },
       .status = 0,
       .console = {kTvmtGood + kStop},
       .created = report});
  add({.name = "VmtRecordKeysOutsideTables",
       .spoil =
           [](Files& fs) {
             // One fault in each added record: 16225 is county 16, 4017 is x grid 40, 7295 is
             // class 9. Each holds 100, which is 1.00 vehicle-mile. The expected 1236 is 1234.56
             // plus 1.00, so one of the three still counts.
             fs["out.vmt"] = vmt_file(kRecord1 + vmt_record(1917, 16225, 100, 2346, 8) +
                                      vmt_record(4017, 7225, 100, 2346, 8) +
                                      vmt_record(1917, 7295, 100, 2346, 8));
           },
       .status = 33,
       .console = {" TVMT=     1236.\r\n" + kReturn33},
       .created = report,
       .check =
           report_has({"  BAD COUNTY DESIGNATION IN VMT DATA   19   17   16    2    2",
                       "  BAD X GRID DESIGNATION IN VMT DATA   40   17    7    2    2",
                       "  BAD FUNCTIONAL CLASS IN VMT DATA   19   17    7    2    9", kDataStop})});

  // ------------------------------------------------------ the shape of lines
  add({.name = "LinesOfThousandsOfCharacters",
       .spoil =
           [](Files& fs) {
             fs["seasonal"] =
                 lines({"    7            1.0       1.0       1.0" + std::string(5000, '7')});
             fs["jersey.fac"] = replaced(fs["jersey.fac"], "EMISSION FACTORS OF jersey.fac - LOCAL",
                                         std::string(100000, 'T'));
           },
       .status = 0,
       .console = {kTvmtGood + kStop},
       .created = report,
       .check = report_has({"N.J.;   " + std::string(72, 'T')})});
  add({.name = "SeasonalCarriageReturnOnlyLineEnds",  // one record: the second is never read
       .spoil =
           [](Files& fs) {
             // Were a lone carriage return a line end, county 8 would be read with 1.2, the factor
             // refused in SeasonalFactorOutsideItsRange.
             fs["seasonal"] =
                 "    7            1.0       1.0       1.0\r    8            1.2       1.2       "
                 "1.2\r";
           },
       .status = 0,
       .console = {kTvmtGood + kStop},
       .created = report});
  add({.name = "FactorFileCarriageReturnOnlyLineEnds",  // one record: a title and no factors
       .spoil =
           [](Files& fs) {
             for (char& c : fs["FAPA05ST.DEL"])
               if (c == '\n') c = '\r';
           },
       .status = 13,
       .console = {kReturn13},
       .created = report,
       .check = report_has({" MISSING EMISSIONS FACTOR", kFactorStop})});
  add({.name = "MixedLineEnds",
       .spoil =
           [](Files& fs) {
             std::string& f = fs["fapa96st.PHL"];
             // Gives the first, third, fifth line and so on a CR LF end and leaves LF on the rest.
             // An insert at 10 moves the newline to 11 and the search goes on at 12; without one,
             // a newline at 30 steps back to 29 and on to 31.
             for (std::size_t at = 0, n = 0; (at = f.find('\n', at)) != std::string::npos;
                  at += 2, ++n) {
               if (n % 2 == 0)
                 f.insert(at, "\r");
               else
                 at -= 1;
             }
             fs["seasonal"] = "    7            1.0       1.0       1.0\r\n";
           },
       .status = 0,
       .console = {kTvmtGood + kStop},
       .created = report});
  add({.name = "SeasonalEndOfTextMark",  // the file ends there
       .spoil =
           [](Files& fs) {
             // Read past the mark, the second county 7 line would raise the total to 2963.
             fs["seasonal"] += lines({"\x1a", "    7            1.2       1.2       1.2"});
           },
       .status = 0,
       .console = {kTvmtGood + kStop},
       .created = report});
  add({.name = "FactorFileCutShort",  // ends the ARTERIAL block of all five files
       .spoil =
           [](Files& fs) {
             std::string& f = fs["FAPA05ST.DEL"];
             // The 300 characters take in the rest of the title and the second record, 39
             // together, then three whole rows of 66 and 63 characters of the row for speed 4.
             f = f.substr(0, f.find(" - ARTERIAL") + 300);
           },
       .status = 13,
       .console = {kReturn13},
       .created = report,
       .check = report_has(
           {" MISSING EMISSIONS FACTOR         3         1       .00\r\n", kFactorStop})});
  // The tail is a length byte and 5 of the 12 data bytes, so the total is kRecord1 alone: 1234.56,
  // printed 1235.
  add({.name = "VmtFileCutInARecord",  // the end of the file: the records before it count
       .spoil = [](Files& fs) { fs["out.vmt"] = "\x4b" + kRecord1 + kRecord2.substr(0, 6); },
       .status = 0,
       .console = {" TVMT=     1235.\r\n" + kStop},
       .created = report});
  // The same seed gives the same bytes, so the first fault met stays the same; another seed or
  // length may lead to another code.
  add({.name = "VmtFileOfBinaryGarbage",
       .spoil = [](Files& fs) { fs["out.vmt"] = garbage(4096, 4); },
       .status = 1,
       .report = "F6201: READ(out.vmt)",
       .created = report});
  add({.name = "SeasonalOfBinaryGarbage",
       .spoil = [](Files& fs) { fs["seasonal"] = garbage(4096, 5); },
       .status = 1,
       .report = "F6101: READ(seasonal)",
       .created = report,
       .check = report_empty()});
  add({.name = "FactorFileOfBinaryGarbage",
       .spoil = [](Files& fs) { fs["fapa96st.PHL"] = garbage(4096, 6); },
       .status = 1,
       .report = "F6101: READ(fapa96st.PHL)",
       .created = report});
  add({.name = "SeasonalEmpty",
       .spoil = [](Files& fs) { fs["seasonal"] = ""; },
       .status = 0,
       .console = {kTvmtGood + kStop},
       .created = report});
  add({.name = "FactorFileEmpty",
       .spoil = [](Files& fs) { fs["jersey.fac"] = ""; },
       .status = 13,
       .console = {kReturn13},
       .created = report,
       .check = report_has({kFactorStop})});
  // An empty file has no opening mark either, yet it counts as one without records and not as a
  // bad mark.
  add({.name = "VmtFileEmpty",
       .spoil = [](Files& fs) { fs["out.vmt"] = ""; },
       .status = 0,
       .console = {" TVMT=        0.\r\n" + kStop},
       .created = report});

  // ------------------------------------------------------ the VMT framing
  add({.name = "VmtFileWithABadMark",
       .spoil = [](Files& fs) { fs["out.vmt"] = "this is a text file\r\n"; },
       .status = 1,
       .report = "F6201: READ(out.vmt)",
       .created = report,
       .check = report_has(
           {"SEASONAL VMT FACTORS BY COUNTY", "EMISSION FACTORS BY SPEED AND POLLUTANT"})});
  add({.name = "VmtLengthBytesDisagree",
       .spoil =
           [](Files& fs) { fs["out.vmt"] = vmt_file(kRecord1 + kRecord2.substr(0, 13) + "\x0b"); },
       .status = 1,
       .report = "F6202: READ(out.vmt)",
       .created = report});
  // 0x90 is 144, put in place of the opening 12.
  add({.name = "VmtLengthByteOver130",
       .spoil = [](Files& fs) { fs["out.vmt"] = vmt_file(kRecord1 + "\x90" + kRecord2.substr(1)); },
       .status = 1,
       .report = "F6202: READ(out.vmt)",
       .created = report});
  add({.name = "VmtRecordTooShort",
       .spoil =
           [](Files& fs) {
             // Both length bytes say 8 and 8 bytes lie between them, so the framing holds and the
             // fault is a record shorter than 12.
             fs["out.vmt"] = vmt_file(kRecord1 + "\x08" + kRecord2.substr(1, 8) + "\x08");
           },
       .status = 1,
       .report = "F6203: READ(out.vmt)",
       .created = report});
  add({.name = "VmtRecordTooLong",  // its first 12 bytes are the record
       .spoil =
           [](Files& fs) {
             // Both length bytes say 16: the 12 data bytes of kRecord2 and ABCD.
             fs["out.vmt"] = vmt_file(kRecord1 + "\x10" + kRecord2.substr(1, 12) + "ABCD\x10");
           },
       .status = 0,
       .console = {kTvmtGood + kStop},
       .created = report});

  // ------------------------------------------------------------ outputs
  add({.name = "PrintedOutputExists",  // replaced whole
       .spoil = [](Files& fs) { fs["report.txt"] = std::string(100000, 'R'); },
       .status = 0,
       .console = {kTvmtGood + kStop},
       .replaced = report,
       .check =
           [](const Scratch& s, const RunResult&) {
             // Looks for 100 in a row, since the new report may hold single Rs of its own.
             EXPECT_EQ(s.read("report.txt").find('R' + std::string(99, 'R')), std::string::npos);
           }});
  // Another spelling of an input's path is refused too. The message is listed twice because
  // run_case searches on from the end of each match.
  add({.name = "PrintedOutputNamesAnInput",
       .replies = "out.vmt\nseasonal\n./out.vmt\nreport.txt\n",
       .status = 0,
       .console = {"Printed Output filename names an input file, please try again.",
                   "Printed Output filename names an input file, please try again.",
                   kTvmtGood + kStop},
       .created = report});

  // ------------------------------------------------------------ full disk
  // The run under a file-size limit: a write past it fails (EFBIG).
  // The report goes out when the file is closed at the stop, after the
  // stop text: the console shows it, the exit status is 1 all the same.
  add({.name = "PrintedOutputCannotBeWritten",
       .limits = {.file_size = 4096},
       .status = 1,
       .console = {kTvmtGood + kStop},
       .report = "F6402: WRITE(report.txt)",
       .created = report,
       .check = [](const Scratch& s, const RunResult& r) {
         EXPECT_TRUE(contains(r.err, "File too large")) << r.err;
         // The bytes up to the limit stay on disk, so the failed run leaves a cut report of
         // exactly 4096 bytes.
         EXPECT_EQ(s.read("report.txt").size(), 4096u);
       }});
  return t;
}

class EmisinvBadInput : public ::testing::TestWithParam<Case> {};

TEST_P(EmisinvBadInput, GivesItsDocumentedResult) {
  // good_inputs builds the files anew for each row, so one row's fault cannot reach the next.
  run_case(EMISINV_BINARY, GetParam(), good_inputs(), kReplies);
}

// GoogleTest makes the row name part of the test name, so it must be unique and made of letters
// and digits.
INSTANTIATE_TEST_SUITE_P(Rows, EmisinvBadInput, ::testing::ValuesIn(cases()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace badinput
