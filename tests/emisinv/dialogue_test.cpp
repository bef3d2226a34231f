// The printed output name of a file that holds a record file (a VMT file
// typed at the wrong prompt, netinv's answers pasted) is refused before the
// report could overwrite it: the test of a file's first bytes, then the
// program at a terminal and with redirected input.
#include "emisinv/dialogue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "child.h"
#include "emisinv/region.h"
#include "fixtures.h"
#include "run_support.h"

namespace emisinv_test {
namespace {

using test_support::framed;

const std::string kProgram = EMISINV_PATH;
const vmtrecord::VmtRecord kCamdenFreeway{1917, 7215, 123456, 4500, 8};

bool holds(const std::string& bytes) {
  return emisinv::holds_record_file(std::span(reinterpret_cast<const unsigned char*>(bytes.data()),
                                              std::min(bytes.size(), emisinv::kRecordFileHead)));
}

TEST(HoldsRecordFile, FileMarkThenTheEndMarkOrAWellFramedFirstSegment) {
  const struct {
    const char* what;
    std::string bytes;
    bool record_file;
  } cases[] = {
      {"file mark and end mark", "K\x82", true},
      {"a VMT file", test_support::vmt_file({kCamdenFreeway, kCamdenFreeway}), true},
      {"a VMT file cut after its first record", "K" + framed(std::string(12, 'x')), true},
      {"an empty record first", std::string("K\0\0", 3), true},
      {"a continued segment first", "K" + framed(std::string(300, 'x')), true},
      {"a 128-byte segment first", "K" + framed(std::string(128, 'x')) + "\x82", true},
      {"a text that starts with K", "Kent county\r\n", false},
      {"a report", "1     SEASONAL VMT FACTORS\r\n", false},
      {"an empty file", "", false},
      {"the file mark alone", "K", false},
      {"a first segment cut short", "K" + framed(std::string(12, 'x')).substr(0, 10), false},
      {"a continued segment cut short", "K" + framed(std::string(300, 'x')).substr(0, 100), false},
      {"length bytes that differ", "K\x0c" + std::string(12, 'x') + "\x0d", false},
      {"a length byte over the end mark", "K\x83" + std::string(131, '\x83'), false},
      {"a lower-case k", "k\x82", false},
  };
  for (const auto& c : cases) EXPECT_EQ(holds(c.bytes), c.record_file) << c.what;
}

class PrintedOutputName : public testing::Test {
 protected:
  void SetUp() override {
    scratch.write("seasonal", "");
    for (int a = 1; a <= emisinv::kAreas; ++a)
      scratch.write(region::builtin().area_file[a].view(),
                    factor_file("AREA " + std::to_string(a)));
    write_vmt_file(scratch, "vmt.dat", {kCamdenFreeway});
  }
  test_support::ChildResult run(const std::string& replies, bool terminal) const {
    return test_support::run_child(kProgram, {}, replies, scratch.dir(), terminal);
  }
  Scratch scratch;
};

// Two VMT files refused (one by a second name), then a name that takes the
// report; the refused files are left as they were.
TEST_F(PrintedOutputName, OfARecordFileIsRefusedAndTheQuestionAsked) {
  const std::string other_vmt = test_support::vmt_file({kCamdenFreeway, kCamdenFreeway});
  for (const bool terminal : {false, true}) {
    SCOPED_TRACE(terminal ? "at a terminal" : "redirected");
    scratch.write("region.vmt", other_vmt);
    scratch.write("none.vmt", "K\x82");
    scratch.remove("report.prt");
    const auto r = run("vmt.dat\nregion.vmt\n  ./none.vmt\nreport.prt\n", terminal);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const std::string prompt = "Please enter the Printed Output filename:";
    const std::string refused = "Printed Output filename names a VMT file, please try again.";
    EXPECT_EQ(r.out, "Please enter the VMT filename:\r\n" + prompt + "\r\n" + refused + "\r\n\r\n" +
                         prompt + "\r\n" + refused + "\r\n\r\n" + prompt +
                         "\r\n TVMT=     1235.\r\nStop - Program terminated.\r\n\r\n");
    EXPECT_EQ(scratch.read("region.vmt"), other_vmt);
    EXPECT_EQ(scratch.read("none.vmt"), "K\x82");
    EXPECT_EQ(scratch.read("report.prt").find("1     SEASONAL"), 0u);
  }
}

// An old report, a text that starts with "K", an empty file and the file
// mark alone are no record file: replaced by the report, as before.
TEST_F(PrintedOutputName, OfAFileThatHoldsNoRecordFileTakesTheReport) {
  for (const char* old : {"1     SEASONAL VMT FACTORS\r\n", "Kent county\r\n", "", "K"}) {
    for (const bool terminal : {false, true}) {
      scratch.write("report.prt", old);
      const auto r = run("vmt.dat\nreport.prt\n", terminal);
      EXPECT_EQ(r.status, 0) << r.err;
      EXPECT_EQ(r.out.find("names a VMT file"), std::string::npos) << r.out;
      EXPECT_EQ(scratch.read("report.prt").find("1     SEASONAL"), 0u) << old;
    }
  }
}

// netinv's answers pasted: the control cards are no VMT file and the VMT
// file is no report. Ending the input at the question again is the plain
// stop, and nothing was overwritten.
TEST_F(PrintedOutputName, NetinvsAnswersLeaveTheVmtFileAsItWas) {
  scratch.write("TRNPLN.IN", "node and link cards\n");
  const std::string vmt = test_support::vmt_file({kCamdenFreeway});
  scratch.write("region.vmt", vmt);
  const auto r = run("TRNPLN.IN\nregion.vmt\n", false);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_NE(r.out.find("names a VMT file"), std::string::npos) << r.out;
  EXPECT_EQ(scratch.read("region.vmt"), vmt);
  EXPECT_EQ(scratch.read("TRNPLN.IN"), "node and link cards\n");
}

}  // namespace
}  // namespace emisinv_test
