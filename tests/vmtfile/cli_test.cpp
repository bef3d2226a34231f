// vmtfile end to end: the real binary on small VMT files.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <vector>

#include "scratch.h"
#include "test_records.h"
#include "text_split.h"
#include "vmtfile/figures.h"
#include "xml_check.h"

namespace {

using test_support::Scratch;
using vmtfile_test::Rec;

// The path of the program comes from a macro that the build must define as a string.
const std::string kVmtfile = VMTFILE_BIN;
using vmtfile::hundredths_text;
using vmtfile_test::mixed_records;
using vmtfile_test::vmt_file;

using vmtfile_test::split;

using vmtfile_test::count;
using vmtfile_test::words;

// True for exactly one line break, at the very end; an empty text is not a line.
bool one_line(const std::string& s) {
  return !s.empty() && count(s, "\n") == 1 && s.back() == '\n';
}

// Records 1 to 3 are in range. Record 4 breaks four limits at once: 3342 gives north 42, 15231
// gives county 15, 6000 is speed 60.00, and the hour is 25. Record 5 has north 0, from 100. The
// Check tests count on these numbers and on this order.
const std::vector<Rec> kSmall = {
    {1917, 7225, 123456, 2346, 8}, {3341, 2231, 500, 4500, 1}, {101, 1131, -250, 299, 24},
    {3342, 15231, 7, 6000, 25},    {100, 1210, 0, 0, 3},
};

TEST(Csv, SmallFileValueByValue) {
  Scratch s;
  s.write("small.vmt", vmt_file(kSmall));
  const auto r = s.run(kVmtfile, {"csv", "small.vmt"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  // The first two figures of 1917 are east 19 and the last two north 17. Codes 7225 split from the
  // right into area 5, class 2, state 2 and county 7. VMT and speed are stored in hundredths, so
  // -250 prints as -2.50 and 7 as 0.07.
  EXPECT_EQ(r.out,
            "record,east,north,county,state,class,area,vmt,speed,hour\r\n"
            "1,19,17,7,2,2,5,1234.56,23.46,8\r\n"
            "2,33,41,2,2,3,1,5.00,45.00,1\r\n"
            "3,1,1,1,1,3,1,-2.50,2.99,24\r\n"
            "4,33,42,15,2,3,1,0.07,60.00,25\r\n"
            "5,1,0,1,2,1,0,0.00,0.00,3\r\n");
  // The same bytes into a named file.
  EXPECT_EQ(s.run(kVmtfile, {"csv", "small.vmt", "-o", "small.csv"}).status, 0);
  // With -o the file must hold the same bytes as standard output, CR LF included.
  EXPECT_EQ(s.read("small.csv"), r.out);
}

TEST(Csv, LargeValuesAndLongRecords) {
  Scratch s;
  // Left without an end mark so that the long record can follow; the mark is added by hand below.
  std::string file = vmt_file({{3341, 14431, 2147483647, 32767, 24}}, false);
  // A record longer than 12 bytes: its first 12 are the VMT record.
  file += vmtfile_test::framed(vmtfile_test::data_of({202, 2111, -2147483647 - 1, -32768, 1}) +
                               std::string(200, '\x7F'));
  file += '\x82';
  s.write("big.vmt", file);
  const auto r = s.run(kVmtfile, {"csv", "big.vmt"});
  EXPECT_EQ(r.status, 0);
  // The largest and smallest 32-bit and 16-bit values. The magnitude of -2147483648 does not fit
  // an int, so a formatter that simply negates the value would fail on row 2. The 200 extra bytes
  // of that record must leave no trace in the output.
  EXPECT_EQ(r.out,
            "record,east,north,county,state,class,area,vmt,speed,hour\r\n"
            "1,33,41,14,4,3,1,21474836.47,327.67,24\r\n"
            "2,2,2,2,1,1,1,-21474836.48,-327.68,1\r\n");
}

// The rows of a link share their grid cell and codes; the text of those is
// formed again whenever either changes, and the figures keep every digit at
// each change of length.
TEST(Csv, FiguresAndRepeatedPlacesAsTheGeneralFormatter) {
  // Values on both sides of many changes in digit count, such as 99 and 100, plus zero and the int
  // limits. Those below 100 in size need a leading zero before the point.
  const std::vector<int> vmts = {
      0,       1,        9,        10,        99,        100,        999,
      1000,    9999,     10000,    99999,     100000,    999999,     1000000,
      9999999, 10000000, 99999999, 100000000, 999999999, 1000000000, 2147483647,
      -1,      -99,      -100,     -101,      -1000,     -123456789, -2147483647 - 1};
  // The place index moves every 5 rows and the code index every 3, so the two change at different
  // rows: row 10 brings code 7226 with the old place 1917, row 11 brings place 1918 with the code
  // kept. Text reused when just one of them changed would show here. The limits -32768 and 32767
  // cover negative and largest inputs.
  const std::vector<int> places = {1917, 1917, 1918, 1918, -32768, 32767};
  const std::vector<int> codes = {7225, 7225, 7225, 7226, -32768, 32767};
  std::vector<Rec> recs;
  for (std::size_t i = 0; i < vmts.size(); ++i) {
    // The remainder brings the VMT value into the range of a 16-bit speed, and odd rows are
    // negated so that both signs occur: at i = 9 the VMT is 10000 and the speed -10000, printed as
    // -100.00.
    const int speed = static_cast<int>(i % 2 == 0 ? vmts[i] % 32768 : -(vmts[i] % 32769));
    recs.push_back({static_cast<std::int16_t>(places[i / 5 % places.size()]),
                    static_cast<std::int16_t>(codes[i / 3 % codes.size()]), vmts[i],
                    static_cast<std::int16_t>(speed), static_cast<std::int16_t>(i)});
  }
  Scratch s;
  s.write("figures.vmt", vmt_file(recs));
  const auto r = s.run(kVmtfile, {"csv", "figures.vmt"});
  ASSERT_EQ(r.status, 0);
  std::string want = "record,east,north,county,state,class,area,vmt,speed,hour\r\n";
  // The expected text is built field by field with decode, to_string and hundredths_text,
  // independently of the program's CSV output. Record numbers start at 1.
  for (std::size_t i = 0; i < recs.size(); ++i) {
    const Rec& rec = recs[i];
    const vmtrecord::VmtFields f = vmtrecord::decode(rec);
    want += std::to_string(i + 1);
    for (const int v : {f.east, f.north, f.county, f.state, f.fclass, f.area})
      want += "," + std::to_string(v);
    want += "," + hundredths_text(rec.pvmt) + "," + hundredths_text(rec.psped) + "," +
            std::to_string(rec.ph) + "\r\n";
  }
  EXPECT_EQ(r.out, want);
}

TEST(Csv, CutOffFileGivesItsWholeRecordsAndAWarning) {
  Scratch s;
  // Five records without an end mark take 1 + 5 * 14 = 71 bytes. Cutting 5 leaves 66: the file
  // mark, four whole records, and 9 bytes of the fifth.
  const std::string whole = vmt_file(kSmall, false);
  s.write("cut.vmt", whole.substr(0, whole.size() - 5));
  const auto r = s.run(kVmtfile, {"csv", "cut.vmt"});
  // A cut-off file is still converted with status 0; the problem shows in one warning line on
  // standard error that names the file.
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(count(r.out, "\r\n"), 5u) << "header and the four whole records";
  EXPECT_TRUE(one_line(r.err)) << r.err;
  EXPECT_NE(r.err.find("cut.vmt"), std::string::npos);
  EXPECT_NE(r.err.find("warning"), std::string::npos);
}

TEST(Check, ReportsEveryFinding) {
  // The layout behind the offsets below: file mark at byte 0, record 1 at bytes 1 to 14, record 2
  // at 15 to 28, end mark at 29.
  const std::string clean = vmt_file({{1917, 7225, 123456, 2346, 8}, {3341, 2231, 500, 4500, 1}});
  std::string corrupt = clean;
  corrupt[28] = '\x0E';  // trailing length byte of record 2
  std::string bad_length = clean;
  bad_length[15] = '\xF0';  // leading length byte of record 2
  // A well-framed record of 10 bytes: its length bytes agree, so the finding is about the size and
  // not about corruption.
  std::string short_record = "\x4B" + vmtfile_test::framed(std::string(10, '\x01')) + "\x82";
  std::string long_record =
      "\x4B" + vmtfile_test::framed(vmtfile_test::data_of(kSmall[0]) + "XYZW") + "\x82";
  // The report may hold further lines; `lines` names those that must be there, each matched whole
  // and in no set order.
  struct Case {
    const char* what;
    std::string file;
    int status;
    std::vector<std::string> lines;  // lines the report must hold
  };
  // The cuts follow from the layout of `clean`: its first 29 bytes lack just the end mark, while
  // its first 22 keep the length byte of record 2 and 6 of its data bytes. A text file is told by
  // its first byte: '<' is 0x3C, not the file mark. Every case but the clean one must exit with
  // status 1.
  const Case cases[] = {
      {"complete and clean",
       clean,
       0,
       {"file mark: present (0x4B)", "records: 2", "end mark: present at byte 29",
        "result: complete, every record in range"}},
      {"empty file",
       "",
       1,
       {"records: 0", "no records: the file holds no record", "result: no records"}},
      {"file mark alone",
       "\x4B",
       1,
       {"records: 0", "result: no records, no end mark (incomplete)"}},
      {"no record between the marks",
       "\x4B\x82",
       1,
       {"file mark: present (0x4B)", "records: 0", "end mark: present at byte 1",
        "result: no records"}},
      {"cut off between records",
       clean.substr(0, 29),
       1,
       {"records: 2", "result: no end mark (incomplete)"}},
      {"cut off inside a record",
       clean.substr(0, 22),
       1,
       {"record 2 at byte 15: cut off after 6 of its data bytes", "records: 1 whole",
        "result: no end mark (incomplete)"}},
      {"corrupt length byte",
       corrupt,
       1,
       {"record 2 at byte 15: corrupt: length byte 0x0C before the data, 0x0E after it at byte 28",
        "records: 1 before the corrupt one", "result: corrupt record"}},
      {"length byte no writer makes",
       bad_length,
       1,
       {"record 2 at byte 15: corrupt: length byte 0xF0 at byte 15 is not a valid length",
        "end mark: not reached (the scan stops at the corrupt record)", "result: corrupt record"}},
      {"out of range",
       vmt_file(kSmall),
       1,
       {"record 4: county 15 outside 1-14", "record 4: north index 42 outside 1-41",
        "record 4: speed 60.00 above 55.00", "record 4: hour 25 outside 1-24",
        "record 5: north index 0 outside 1-41", "records: 5", "result: 2 records out of range"}},
      {"short record",
       short_record,
       1,
       {"record 1 at byte 1: 10 bytes, not 12 (emisinv stops with a fatal error here)",
        "result: 1 record of a wrong length"}},
      {"long record",
       long_record,
       1,
       {"record 1 at byte 1: 16 bytes, not 12 (emisinv reads its first 12)",
        "result: 1 record of a wrong length"}},
      {"not a VMT file",
       "<svg/>",
       1,
       {"file mark: missing: the first byte is 0x3C, not 0x4B: not a VMT record file",
        "result: not a VMT record file"}},
      {"bytes after the end mark",
       clean + "more",
       1,
       {"after the end mark: 4 more bytes, which the programs never read",
        "result: bytes after the end mark"}},
  };
  // A new Scratch for each case, so no file is carried over from the one before.
  for (const Case& c : cases) {
    Scratch s;
    s.write("in.vmt", c.file);
    const auto r = s.run(kVmtfile, {"check", "in.vmt"});
    EXPECT_EQ(r.status, c.status) << c.what << "\n" << r.out;
    const auto lines = split(r.out, '\n');
    // front() and back() below need at least one line, so an empty report stops the test here.
    ASSERT_FALSE(lines.empty()) << c.what;
    EXPECT_EQ(lines.front(), "file: in.vmt") << c.what;
    // rfind from position 0 can match at the start and nowhere else, so this asks whether the last
    // line begins with "result: ".
    EXPECT_EQ(lines.back().rfind("result: ", 0), 0u) << c.what;
    for (const std::string& want : c.lines)
      EXPECT_NE(std::find(lines.begin(), lines.end(), want), lines.end())
          << c.what << ": no line \"" << want << "\" in\n"
          << r.out;
  }
}

TEST(Check, JsonListsTheFindingsWithTheirRecords) {
  // Unlike the text report, the list must match in full and in order, so an extra finding fails
  // the case too.
  struct Case {
    const char* what;
    std::string file;
    int status;
    std::vector<std::string> findings;  // "kind record" for each finding, in order
  };
  const std::string clean = vmt_file({{1917, 7225, 123456, 2346, 8}, {3341, 2231, 500, 4500, 1}});
  std::string corrupt = clean;
  corrupt[28] = '\x0E';
  // Record 4 gives four findings and record 5 one, in the order the checks report them. A finding
  // about the file as a whole has no record number, and its JSON null turns into the text "null".
  const Case cases[] = {
      {"clean", clean, 0, {}},
      {"out of range",
       vmt_file(kSmall),
       1,
       {"county 4", "north 4", "speed 4", "hour 4", "north 5"}},
      {"corrupt", corrupt, 1, {"corrupt 2"}},
      {"empty", "", 1, {"no_records null"}},
      {"cut off", clean.substr(0, 22), 1, {"cut_off 2"}},
  };
  for (const Case& c : cases) {
    Scratch s;
    s.write("in.vmt", c.file);
    const auto r = s.run(kVmtfile, {"check", "in.vmt", "--format", "json"});
    EXPECT_EQ(r.status, c.status) << c.what;
    const nlohmann::json j = nlohmann::json::parse(r.out);
    EXPECT_EQ(j["file"], "in.vmt");
    // The "clean" flag and the exit status must tell the same story: true exactly when the status
    // is 0.
    EXPECT_EQ(j["clean"], c.status == 0) << c.what;
    std::vector<std::string> got;
    for (const auto& f : j["findings"]) {
      // dump() gives the record as text whether it is a number or null; get<int>() would throw on
      // null.
      got.push_back(f["kind"].get<std::string>() + " " + f["record"].dump());
      EXPECT_TRUE(f["message"].is_string());
    }
    EXPECT_EQ(got, c.findings) << c.what << "\n" << r.out;
  }
  Scratch s;
  s.write("in.vmt", corrupt);
  const nlohmann::json j =
      nlohmann::json::parse(s.run(kVmtfile, {"check", "in.vmt", "--format", "json"}).out);
  // The finding points to byte 15, where record 2 starts, and not to byte 28 where its length
  // bytes disagree. The count of 1 covers the records before it.
  EXPECT_EQ(j["findings"][0]["byte"], 15);
  EXPECT_EQ(j["records"], 1);
  EXPECT_EQ(j["result"], "corrupt record");
}

TEST(Check, ListsSpeedFaultWhereEmisinvWould) {
  // Slow records: state 2 counted (fault), county 10 and zero VMT not.
  Scratch s;
  s.write("slow.vmt",
          vmt_file({{101, 2211, 100, 250, 1}, {101, 10211, 100, 250, 1}, {101, 2211, 0, 250, 1}}));
  const auto r = s.run(kVmtfile, {"check", "slow.vmt"});
  EXPECT_EQ(r.status, 1);
  // The word may appear once: a speed of 250 is 2.50 in all three records, but code 10211 is
  // county 10 and the third record has no VMT, so those two must give no speed finding.
  EXPECT_EQ(count(r.out, "speed"), 1u) << r.out;
  EXPECT_NE(r.out.find("record 1: speed 2.50 below 3.00 with VMT 1.00"), std::string::npos);
}

// Hundredths from a two-decimal figure of the CSV ("-2.50" is -250).
std::int64_t hundredths(const std::string& figure) {
  // Taking out the point leaves the integer, and the sign stays in front: "0.07" becomes "007",
  // which is 7. The figure must hold a point, or erase throws.
  std::string digits = figure;
  digits.erase(digits.find('.'), 1);
  return std::stoll(digits);
}

// VMT is summed in whole hundredths, so it stays exact; hours are quotients and need a double.
struct Totals {
  std::int64_t vmt = 0;  // hundredths
  double hours = 0.0;
  std::uint64_t records = 0;
};

// The summary's figures are the exact sums of the CSV's columns: VMT to
// the hundredth, vehicle-hours from the same integers.
TEST(Summary, TotalsEqualTheCsvSums) {
  Scratch s;
  s.write("mixed.vmt", vmt_file(mixed_records()));
  const auto csv = s.run(kVmtfile, {"csv", "mixed.vmt"});
  ASSERT_EQ(csv.status, 0);
  Totals all;
  std::map<int, Totals> by_county, by_hour;
  const auto rows = split(csv.out, '\n');
  // Starts at 1 to skip the header. Lines are split at LF, and a CR left on the last field does no
  // harm because stoi stops at it.
  for (std::size_t i = 1; i < rows.size(); ++i) {
    const auto f = split(rows[i], ',');
    ASSERT_EQ(f.size(), 10u);
    const std::int64_t vmt = hundredths(f[7]);
    const std::int64_t speed = hundredths(f[8]);
    // Both figures are in hundredths, so the scale cancels: 123456 / 2346 is about 52.62 hours. A
    // speed of zero or less adds no hours.
    const double hours = speed > 0 ? static_cast<double>(vmt) / static_cast<double>(speed) : 0.0;
    // Each row is added to three totals: the whole file, its county and its hour. A county or hour
    // met for the first time starts from zeros.
    for (Totals* t : {&all, &by_county[std::stoi(f[3])], &by_hour[std::stoi(f[9])]}) {
      t->vmt += vmt;
      t->hours += hours;
      ++t->records;
    }
  }
  const auto summary = s.run(kVmtfile, {"summary", "mixed.vmt", "--format", "json"});
  ASSERT_EQ(summary.status, 0) << summary.err;
  const nlohmann::json j = nlohmann::json::parse(summary.out);
  // Counts and VMT must be equal, for they come from integers. Hours are sums of rounded quotients
  // that depend on the order of adding, so a difference of 1e-6 is allowed.
  auto same = [](const nlohmann::json& got, const Totals& want, const std::string& what) {
    EXPECT_EQ(got["records"].get<std::uint64_t>(), want.records) << what;
    EXPECT_EQ(got["vmt_hundredths"].get<std::int64_t>(), want.vmt) << what;
    EXPECT_EQ(got["vmt"].get<double>(), static_cast<double>(want.vmt) / 100.0) << what;
    EXPECT_NEAR(got["vehicle_hours"].get<double>(), want.hours, 1e-6) << what;
  };
  // The grand total appears in two places of the summary, and both must agree with the CSV.
  same(j["total"], all, "all");
  same(j["all_counties"]["all"], all, "all counties");
  for (const auto& county : j["counties"])
    same(county["all"], by_county[county["county"].get<int>()],
         "county " + county["county"].dump());
  // The loop above checks the counties that are listed; the count catches one that is missing. A
  // county absent from the CSV would be compared with zeros and fail.
  EXPECT_EQ(j["counties"].size(), 11u);
  for (const auto& hour : j["hours"])
    same(hour, by_hour[hour["hour"].get<int>()], "hour " + hour["hour"].dump());
  EXPECT_EQ(j["hours"].size(), 24u);

  // The text and CSV forms carry the same figures.
  const auto text = s.run(kVmtfile, {"summary", "mixed.vmt"});
  // The blanks or commas around the figure in the searches below keep it from matching inside a
  // longer number.
  const std::string total = hundredths_text(all.vmt);
  EXPECT_NE(text.out.find(" " + total + " "), std::string::npos) << text.out;
  const auto table = s.run(kVmtfile, {"summary", "mixed.vmt", "--format", "csv"});
  // The leading line break ties the match to the start of a row, here the "all" row of the hour
  // table with its empty county and class columns.
  EXPECT_NE(table.out.find("\r\nhour,,,all," + std::to_string(all.records) + "," + total + ","),
            std::string::npos)
      << table.out;
}

// Text and CSV give the rows in one order: each county's classes, then its
// "all" row; the same for all counties; the hours, then "all".
TEST(Summary, TextAndCsvRowsInTheSameOrder) {
  Scratch s;
  s.write("mixed.vmt", vmt_file(mixed_records()));
  const auto text = s.run(kVmtfile, {"summary", "mixed.vmt"});
  const auto table = s.run(kVmtfile, {"summary", "mixed.vmt", "--format", "csv"});
  ASSERT_EQ(text.status, 0) << text.err;
  ASSERT_EQ(table.status, 0) << table.err;
  // "county class" of the text's rows (the hour rows have no class; the
  // county rows have the county's name between the two) and of the CSV's:
  // its county_class rows, and "hour" rows as "hour -".
  std::vector<std::string> from_text, from_csv;
  // Stays set once the heading of the hour table is met, so the rows after it are read as hours.
  bool hours = false;
  for (const std::string& line : split(text.out, '\n')) {
    if (line.find("by hour of the day") != std::string::npos) hours = true;
    const auto w = words(line);
    // A table row is told by its first word: digits, "all" or "other". Headings fail this, and a
    // text line that happens to pass is dropped below unless it has at least 6 words.
    const bool row = !w.empty() && (w[0] == "all" || w[0] == "other" ||
                                    w[0].find_first_not_of("0123456789") == std::string::npos);
    if (!row || w.size() < 6) continue;
    // The class column begins after the county's 6, the name's 8 and their gaps.
    from_text.push_back(hours ? w[0] + " -" : w[0] + " " + words(line.substr(18))[0]);
  }
  for (const std::string& row : split(table.out, '\n')) {
    const auto f = split(row, ',');
    // Skips the header, whose first field is "table", and any piece too short to be a row.
    if (f.size() < 4 || f[0] == "table") continue;
    // An hour row "hour,,,all" has its label in the fourth field and becomes "all -"; a class row
    // takes county and class from the second and third.
    from_csv.push_back(f[0] == "hour" ? f[3] + " -" : f[1] + " " + f[2]);
  }
  EXPECT_EQ(from_csv, from_text);
  ASSERT_GE(from_csv.size(), 5u);
  // The first county has three class rows, so its "all" row is the fourth: with a first entry "1
  // 1", index 3 must be "1 all". The size check before it covers this index.
  EXPECT_EQ(from_csv[3], from_csv[0].substr(0, from_csv[0].find(' ')) + " all");
  EXPECT_EQ(from_csv.back(), "all -");
}

TEST(XmlCheck, FindsBrokenDocuments) {
  // Tests the checker itself, which returns an empty text for a well-formed document and a message
  // otherwise. The broken ones are an unclosed tag, a wrong end tag, an unquoted and a repeated
  // attribute, an unknown entity, two roots, a bare "<" and text before the root.
  EXPECT_EQ(vmtfile_test::xml_problem("<a x=\"1\"><b/>t&amp;</a>"), "");
  for (const char* bad : {"<a>", "<a></b>", "<a x=1/>", "<a x=\"1\" x=\"2\"/>", "<a>&nope;</a>",
                          "<a/><b/>", "<a>x<y</a>", "text<a/>"})
    EXPECT_NE(vmtfile_test::xml_problem(bad), "") << bad;
}

TEST(Errors, FailedConversionLeavesNoOutputFile) {
  Scratch s;
  std::string corrupt = vmt_file(mixed_records());
  // The last byte is the end mark, so the one before it closes the last record. The mismatch thus
  // comes after all earlier records have been read, when a converter may already have rows to
  // write; even then no output file may remain.
  corrupt[corrupt.size() - 2] = '\x00';  // the last record's trailing byte
  s.write("corrupt.vmt", corrupt);
  EXPECT_EQ(s.run(kVmtfile, {"csv", "corrupt.vmt", "-o", "out.csv"}).status, 1);
  EXPECT_FALSE(s.exists("out.csv"));
}

}  // namespace
