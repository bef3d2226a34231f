// netinv and emisinv on the example region with a REGION beside the
// inputs: the printed built-in region changes nothing but the echo; a
// changed label changes its rows; a bad REGION is refused with the lines
// of inventory region --check, status 1, nothing created.
#include <gtest/gtest.h>

#include <string>

#include "region/region_file.h"
#include "scratch.h"

namespace {

using test_support::RunResult;
using test_support::Scratch;
using test_support::Snapshot;

const std::string kNetinvAnswers = "TRNPLN.IN\nVMT.OUT\n";
const std::string kEmisinvAnswers = "VMT.OUT\nREPORT.PRT\n";

struct Chain {
  RunResult netinv, emisinv;
  Snapshot files;
};

Chain run_chain(const std::string& region_file) {
  Scratch s;
  s.copy_from(EXAMPLE_REGION);
  if (!region_file.empty()) s.write("REGION", region_file);
  Chain c;
  c.netinv = s.run(NETINV_PATH, {}, kNetinvAnswers);
  c.emisinv = s.run(EMISINV_PATH, {}, kEmisinvAnswers);
  c.files = s.snapshot();
  return c;
}

// The echo of `text` as the listings hold it: the heading, then each line
// after a blank carriage control.
std::string echo_of(const std::string& text) {
  std::string echo = "   REGION FILE REGION\r\n";
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = text.find('\n', at);
    const std::string line = text.substr(at, end - at);
    echo += line.empty() ? "\r\n" : " " + line + "\r\n";
    at = end + 1;
  }
  return echo;
}

// `text` without the one copy of `part` it holds.
std::string without(std::string text, const std::string& part) {
  const std::size_t at = text.find(part);
  EXPECT_NE(at, std::string::npos);
  if (at != std::string::npos) text.erase(at, part.size());
  return text;
}

TEST(RegionRun, ThePrintedBuiltInRegionChangesNothingButTheEcho) {
  const std::string printed = region::print(region::builtin());
  const Chain plain = run_chain("");
  const Chain with = run_chain(printed);
  ASSERT_EQ(plain.netinv.status, 0);
  ASSERT_EQ(plain.emisinv.status, 0);
  EXPECT_EQ(with.netinv.status, 0);
  EXPECT_EQ(with.emisinv.status, 0);
  EXPECT_EQ(with.netinv.out, plain.netinv.out);
  EXPECT_EQ(with.emisinv.out, plain.emisinv.out);
  EXPECT_EQ(with.files.at("VMT.OUT"), plain.files.at("VMT.OUT"));
  // INVENT.PRT: after the zonal factors' echo, before the network's lines.
  const std::string listing = with.files.at("INVENT.PRT");
  EXPECT_EQ(without(listing, echo_of(printed)), plain.files.at("INVENT.PRT"));
  EXPECT_LT(listing.rfind("   ZONAL VMT FACTORS"), listing.find("   REGION FILE REGION"));
  // REPORT.PRT: first, before the seasonal table.
  const std::string report = with.files.at("REPORT.PRT");
  EXPECT_EQ(report.find(echo_of(printed)), 0u);
  EXPECT_EQ(without(report, echo_of(printed)), plain.files.at("REPORT.PRT"));
}

TEST(RegionRun, AChangedLabelChangesItsRowsAndNothingElse) {
  std::string changed = region::print(region::builtin());
  const std::string from = "\"  CAMDEN\"", to = "\"CAMDEN C\"";
  changed.replace(changed.find(from), from.size(), to);
  const Chain plain = run_chain("");
  const Chain with = run_chain(changed);
  ASSERT_EQ(with.emisinv.status, 0) << with.emisinv.out;
  EXPECT_EQ(with.files.at("VMT.OUT"), plain.files.at("VMT.OUT"));
  std::string report = without(with.files.at("REPORT.PRT"), echo_of(changed));
  // The seasonal table's row and the two county tables' rows.
  int rows = 0;
  for (std::size_t at; (at = report.find(" CAMDEN C")) != std::string::npos; ++rows)
    report.replace(at, 9, "   CAMDEN");
  EXPECT_EQ(rows, 3);
  EXPECT_EQ(report, plain.files.at("REPORT.PRT"));
}

TEST(RegionRun, ABadRegionIsRefusedWithItsLinesAndNothingIsCreated) {
  std::string bad = region::print(region::builtin());
  bad.replace(bad.find("counted-state 2"), 15, "counted-state 7");
  const region::Parsed parsed = region::parse(bad);
  ASSERT_EQ(parsed.problems.size(), 1u);
  const std::string line = region::problem_line("REGION", parsed.problems[0]);
  for (const auto& [program, answers] : {std::pair{std::string(NETINV_PATH), kNetinvAnswers},
                                         std::pair{std::string(EMISINV_PATH), kEmisinvAnswers}}) {
    Scratch s;
    s.copy_from(EXAMPLE_REGION);
    if (program == EMISINV_PATH) s.write("VMT.OUT", "");
    s.write("REGION", bad);
    const Snapshot before = s.snapshot();
    const RunResult r = s.run(program, {}, answers);
    EXPECT_EQ(r.status, 1) << program;
    EXPECT_NE(r.out.find("\r\n" + line + "\r\nStop - Program terminated."), std::string::npos)
        << r.out;
    EXPECT_EQ(s.snapshot(), before) << program;
    // Input that ends at a prompt is the plain stop, whatever REGION holds.
    const RunResult ended = s.run(program, {}, "");
    EXPECT_EQ(ended.status, 0) << program;
    EXPECT_EQ(s.snapshot(), before) << program;
  }
}

TEST(RegionRun, ARegionThatIsNoFileIsRefused) {
  Scratch s;
  s.copy_from(EXAMPLE_REGION);
  s.make_dir("REGION");
  const RunResult r = s.run(NETINV_PATH, {}, kNetinvAnswers);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("REGION: is not a regular file that can be read"), std::string::npos);
  EXPECT_FALSE(s.exists("VMT.OUT"));
  EXPECT_FALSE(s.exists("INVENT.PRT"));
}

}  // namespace
