// vmtfile diff on scenarios netinv makes: a file and its copy are the same;
// two regions that differ in one freeway link differ in that link's county,
// class, hours and cells and nowhere else.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "scratch.h"
#include "text_split.h"
#include "vmt_bytes.h"

namespace {

using test_support::Scratch;

const std::string kVmtfile = VMTFILE_BIN;

using vmtfile_test::split;

// The same records are the same however they are framed; one record more,
// or one value changed, is a difference. Files long enough to cross the
// reading buffers.
TEST(Diff, SameRecordsWhateverTheFraming) {
  std::vector<vmtrecord::VmtRecord> records;
  for (int i = 0; i < 20000; ++i)
    records.push_back({static_cast<std::int16_t>(101 + i % 33 * 100 + i % 41),
                       static_cast<std::int16_t>(1211 + 1000 * (i % 9)), i,
                       static_cast<std::int16_t>(3000 + i % 100),
                       static_cast<std::int16_t>(1 + i % 24)});
  const std::string plain = test_support::vmt_file(records);
  // Record 7000 with 4 bytes more (emisinv reads its first 12), no end mark.
  std::string odd = "\x4B";
  for (std::size_t i = 0; i < records.size(); ++i)
    odd += test_support::framed(test_support::vmt_data(records[i]) + (i == 6999 ? "more" : ""));
  auto fewer = records;
  fewer.pop_back();
  auto changed = records;
  changed[15000].pvmt += 1;
  Scratch s;
  s.write("plain.vmt", plain);
  s.write("odd.vmt", odd);
  s.write("fewer.vmt", test_support::vmt_file(fewer));
  s.write("changed.vmt", test_support::vmt_file(changed));
  struct Case {
    const char* a;
    const char* b;
    int status;
  };
  for (const Case& c : {Case{"plain.vmt", "odd.vmt", 0}, Case{"odd.vmt", "plain.vmt", 0},
                        Case{"plain.vmt", "fewer.vmt", 1}, Case{"fewer.vmt", "plain.vmt", 1},
                        Case{"odd.vmt", "changed.vmt", 1}, Case{"changed.vmt", "plain.vmt", 1}}) {
    const auto r = s.run(kVmtfile, {"diff", c.a, c.b, "--format", "csv"});
    EXPECT_EQ(r.status, c.status) << c.a << " " << c.b << ": " << r.err;
  }
}

// A file cut off by a killed run is told once, however many records the
// other file holds past the cut, whichever side it is on.
TEST(Diff, CutFileWarnedOnce) {
  std::vector<vmtrecord::VmtRecord> records;
  for (int i = 0; i < 20000; ++i)
    records.push_back({static_cast<std::int16_t>(101 + i % 33 * 100 + i % 41), 2211, i, 3000,
                       static_cast<std::int16_t>(1 + i % 24)});
  const std::string plain = test_support::vmt_file(records);
  Scratch s;
  s.write("plain.vmt", plain);
  s.write("cut.vmt", plain.substr(0, 1 + 14 * 12000 + 5));
  for (const auto& [a, b] :
       {std::pair{"plain.vmt", "cut.vmt"}, std::pair{"cut.vmt", "plain.vmt"}}) {
    const auto r = s.run(kVmtfile, {"diff", a, b, "--format", "csv"});
    EXPECT_EQ(r.status, 1) << a << " " << b << ": " << r.err;
    EXPECT_EQ(r.err,
              "vmtfile: warning: cut.vmt: the file is cut off inside a record; the run that wrote "
              "it did not finish; 12000 whole records read\n")
        << a << " " << b;
  }
}

// A change of one hundredth of a mile in ten million, and the vehicle-hours
// it changes at 320 mph, round to zero: written without a sign, in text
// and CSV alike.
TEST(Diff, ChangeThatRoundsToZeroHasNoSign) {
  Scratch s;
  s.write("a.vmt", test_support::vmt_file({{1917, 7215, 1000000000, 32000, 8}}));
  s.write("b.vmt", test_support::vmt_file({{1917, 7215, 999999999, 32000, 8}}));
  for (const char* format : {"text", "csv"}) {
    const auto r = s.run(kVmtfile, {"diff", "a.vmt", "b.vmt", "--format", format});
    EXPECT_EQ(r.status, 1) << r.err;
    std::size_t zeros = 0;
    std::string text = r.out;
    for (char& c : text)
      if (c == ',' || c == '\r') c = ' ';
    std::istringstream words(text);
    for (std::string word; words >> word;) {
      if (word.rfind("-0.00", 0) == 0 && word.find_first_not_of("0.", 1) == std::string::npos)
        ADD_FAILURE() << format << ": " << word;
      if (word == "0.00" || word == "0.0000") ++zeros;
    }
    EXPECT_GT(zeros, 0u) << r.out;
  }
  const auto csv = s.run(kVmtfile, {"diff", "a.vmt", "b.vmt", "--format", "csv"});
  EXPECT_NE(csv.out.find("\r\ntotal,all,all,all,,,vmt,10000000.00,9999999.99,-0.01,0.00\r\n"),
            std::string::npos)
      << csv.out;
  EXPECT_NE(
      csv.out.find("\r\ntotal,all,all,all,,,vehicle_hours,31250.0000,31250.0000,0.0000,0.00\r\n"),
      std::string::npos)
      << csv.out;
}

// The example region run by netinv into `vmt`, with the control cards
// changed by `edit`.
void run_region(const Scratch& s, const std::string& vmt, std::string cards) {
  s.write("TRNPLN.IN", cards);
  const auto r = s.run(NETINV_BIN, {}, "TRNPLN.IN\n" + vmt + "\n");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
}

// The first freeway link record (facility type 1 in columns 27-28) with its
// daily volume (the last six columns) halved.
std::string with_one_link_changed(const std::string& cards, std::string& changed_line) {
  std::istringstream in(cards);
  std::string out, line;
  bool links = false, done = false;
  while (std::getline(in, line)) {
    if (!done && links && line.size() >= 44 && line.substr(26, 2) == " 1") {
      const int volume = std::stoi(line.substr(line.size() - 6));
      char field[16];
      std::snprintf(field, sizeof field, "%6d", volume / 2);
      changed_line = line;
      line = line.substr(0, line.size() - 6) + field;
      done = true;
    }
    if (line.rfind("$LINKS", 0) == 0) links = true;
    out += line + "\n";
  }
  return out;
}

TEST(Diff, FileAndItsCopyAreTheSame) {
  Scratch s;
  s.copy_from(EXAMPLE_REGION);
  run_region(s, "a.vmt", s.read("TRNPLN.IN"));
  s.write("copy.vmt", s.read("a.vmt"));
  for (const char* format : {"text", "csv"}) {
    const auto r = s.run(kVmtfile, {"diff", "a.vmt", "copy.vmt", "--format", format});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    if (std::string(format) == "text") {
      EXPECT_NE(r.out.find("The files hold the same records."), std::string::npos);
      continue;
    }
    for (const std::string& row : split(r.out, '\n')) {
      const auto f = split(row, ',');
      if (f.size() >= 10 && f[0] != "table") {
        EXPECT_TRUE(f[9] == "0.00" || f[9] == "0.0000" || f[9].empty()) << row;
      }
    }
  }
}

TEST(Diff, OneLinkChangedShowsOnlyWhereThatLinkIs) {
  Scratch s;
  s.copy_from(EXAMPLE_REGION);
  const std::string cards = s.read("TRNPLN.IN");
  std::string link;
  const std::string changed = with_one_link_changed(cards, link);
  ASSERT_NE(changed, cards) << "no freeway link in the example region";
  run_region(s, "a.vmt", cards);
  run_region(s, "b.vmt", changed);
  const auto a = test_support::vmt_records(s.read("a.vmt"));
  const auto b = test_support::vmt_records(s.read("b.vmt"));
  ASSERT_EQ(a.size(), b.size()) << "the link keeps its segments";

  // Where the records of the two runs differ: the changed link's pieces.
  std::set<std::string> keys;      // "table,county,class,hour,east,north"
  std::set<std::string> vmt_keys;  // where the VMT itself changed
  std::set<int> counties;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].pvmt == b[i].pvmt && a[i].psped == b[i].psped) continue;
    ASSERT_EQ(a[i].pgrid, b[i].pgrid);
    ASSERT_EQ(a[i].pcodes, b[i].pcodes);
    const int county = a[i].pcodes / 1000, fclass = a[i].pcodes / 10 % 10;
    EXPECT_EQ(fclass, 1) << "only the freeway link changed";
    counties.insert(county);
    const std::string c = std::to_string(county), k = "freeway", h = std::to_string(a[i].ph);
    const std::string e = std::to_string(a[i].pgrid / 100), n = std::to_string(a[i].pgrid % 100);
    for (const std::string& key : std::vector<std::string>{
             "county_class," + c + "," + k + ",,,", "county_class," + c + ",all,,,",
             "county_class,all," + k + ",,,", "county_class,all,all,,,", "hour,,," + h + ",,",
             "cell,,,," + e + "," + n, "total,all,all,all,,"}) {
      keys.insert(key);
      if (a[i].pvmt != b[i].pvmt) vmt_keys.insert(key);
    }
  }
  ASSERT_FALSE(keys.empty()) << "halving the volume of " << link << " changed nothing";
  EXPECT_EQ(counties.size(), 1u);

  const auto r = s.run(kVmtfile, {"diff", "a.vmt", "b.vmt", "--format", "csv"});
  EXPECT_EQ(r.status, 1) << r.err;
  std::set<std::string> changed_keys, vmt_changed;
  for (const std::string& row : split(r.out, '\n')) {
    const auto f = split(row.substr(0, row.size() - 1), ',');  // without the CR
    ASSERT_GE(f.size(), 10u) << row;
    if (f[0] == "table") continue;
    const std::string key = f[0] + "," + f[1] + "," + f[2] + "," + f[3] + "," + f[4] + "," + f[5];
    const std::string& change = f[9];
    const bool zero = change.empty() || change.find_first_not_of("0.-") == std::string::npos;
    if (!zero) changed_keys.insert(key);
    if (!zero && f[6] == "vmt") vmt_changed.insert(key);
  }
  for (const std::string& key : changed_keys)
    EXPECT_TRUE(keys.count(key)) << "a change where the link is not: " << key;
  for (const std::string& key : vmt_keys)
    EXPECT_TRUE(vmt_changed.count(key)) << "no VMT change where the link is: " << key;

  const auto text = s.run(kVmtfile, {"diff", "a.vmt", "b.vmt"});
  EXPECT_EQ(text.status, 1);
  EXPECT_NE(text.out.find("The files differ."), std::string::npos);
}

}  // namespace
