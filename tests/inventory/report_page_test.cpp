// inventory report's page as a reader's tools see it: headless Chromium
// renders it with every section, tidy finds no error, it refers to nothing
// outside itself and stays small at the limits; and the pages of a failed
// run, an interrupted one and one whose inputs changed, and the command
// line.
#include <gtest/gtest.h>
#include <unistd.h>

#include <regex>

#include "render.h"
#include "report_support.h"

namespace report_test {
namespace {

bool has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// The ids of the sections each page must have, even after a failed run. "baseline" is not among
// them, since it needs the option.
const char* const kSections[] = {"run", "problems", "tables", "day", "links", "grid"};

// A finished run of the example region (or the limits one) in "run", with
// its page, and a baseline run in "base" when asked.
void finished_run(const Scratch& s, bool limits, bool baseline) {
  // An ASSERT in here leaves only this helper; the test that called it carries on.
  make_region(s, "run", limits);
  ASSERT_EQ(inventory(s, {"run", "run"}).status, 0);
  if (baseline) {
    // A different zonal factor makes the baseline's VMT differ, so that the page has changes to
    // show.
    make_region(s, "base", limits, "    0.8000");
    ASSERT_EQ(inventory(s, {"run", "base"}).status, 0);
  }
}

// Chromium's DOM of the page after loading it.
std::string dump_dom(const Scratch& s, const std::string& page) {
  // The first argument is for timeout, which ends a browser that hangs after 120 seconds; its
  // non-zero status then fails the check below. The profile goes into the scratch directory, so
  // the user's own is not touched and nothing carries over between tests.
  std::vector<std::string> args = {"120",
                                   "/usr/bin/chromium",
                                   "--headless",
                                   "--disable-gpu",
                                   "--no-first-run",
                                   "--disable-background-networking",
                                   "--disable-component-update",
                                   "--disable-sync",
                                   "--disable-dev-shm-usage",
                                   "--user-data-dir=" + s.path("profile-dom"),
                                   "--dump-dom"};
  // Chromium refuses to start as root with its sandbox on, as happens in many containers.
  if (geteuid() == 0) args.push_back("--no-sandbox");
  args.push_back("file://" + s.path(page));
  const auto r = s.run("/usr/bin/timeout", args);
  EXPECT_EQ(r.status, 0) << r.err;
  return r.out;
}

// Looks at the page after the browser has parsed it, then at a picture of it. The first shows that
// the sections and tables survive parsing, the second that something is drawn.
TEST(ReportPage, ChromiumRendersEverySection) {
  Scratch s;
  finished_run(s, false, true);
  ASSERT_EQ(inventory(s, {"report", "run", "--baseline", "base"}).status, 0);
  const std::string dom = dump_dom(s, "run/report.html");
  for (const char* id : kSections)
    EXPECT_TRUE(has(dom, std::string("<section id=\"") + id + "\"")) << id;
  EXPECT_TRUE(has(dom, "<section id=\"baseline\""));
  for (const char* table : {"county-table", "state-table", "hour-table", "link-status",
                            "diff-county-class", "diff-hour"})
    EXPECT_TRUE(has(dom, std::string("<table id=\"") + table + "\"")) << table;

  // The picture is not blank: a blank page compresses to almost nothing.
  s.write("blank.html", "<!DOCTYPE html><html lang=\"en\"><title>blank</title></html>\n");
  ASSERT_TRUE(test_support::render_in_chromium(s, "run/report.html", "page.png", 1100, 3000))
      << s.read("chromium.log");
  // The blank page is rendered at the same 1100 by 3000 as the real one, so the sizes of the two
  // pictures can be compared.
  ASSERT_TRUE(test_support::render_in_chromium(s, "blank.html", "blank.png", 1100, 3000))
      << s.read("chromium.log");
  // Relative to the blank picture rather than a fixed size: if that takes 5,000 bytes, the page's
  // must take more than 100,000.
  EXPECT_GT(s.read("page.png").size(), 20 * s.read("blank.png").size());
}

// The page of each kind of run, for the checks that hold for every page.
struct PageCase {
  const char* name;
  bool limits;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of the
// bytes of the struct.
void PrintTo(const PageCase& c, std::ostream* os) { *os << c.name; }

class EveryPage : public testing::TestWithParam<PageCase> {};

// Holds the page to rules that do not depend on its figures, for both regions and with a baseline,
// so that the optional section is checked too.
TEST_P(EveryPage, IsValidSelfContainedAndSmall) {
  Scratch s;
  finished_run(s, GetParam().limits, true);
  ASSERT_EQ(inventory(s, {"report", "run", "--baseline", "base", "-o", "page.html"}).status, 0);
  const std::string page = s.read("page.html");

  // tidy: warnings (SVG attributes it does not know) but no error.
  const auto tidy = s.run("/usr/bin/tidy", {"-errors", "-quiet", "page.html"});
  // tidy exits with 0 for no complaint, 1 for warnings and 2 for errors, so warnings pass.
  EXPECT_LT(tidy.status, 2) << tidy.err;
  EXPECT_FALSE(has(tidy.out + tidy.err, "Error:")) << tidy.err;

  // Nothing outside the page: no reference but to a fragment of it.
  const std::regex reference(R"((src|href)\s*=\s*["']?([^"'\s>]*))", std::regex::icase);
  // Group 2 is the reference without its quotes: href="#day" gives "#day", which passes, while a
  // file name or a full address starts with another character and fails. An empty reference fails
  // as well.
  for (auto m = std::sregex_iterator(page.begin(), page.end(), reference);
       m != std::sregex_iterator(); ++m)
    EXPECT_EQ((*m)[2].str().substr(0, 1), "#") << (*m)[0].str();
  // The same rule for url(...) in styles and SVG attributes, where a clip path or gradient may be
  // named by its fragment.
  const std::regex url(R"(url\(\s*['"]?([^)'"]*))", std::regex::icase);
  for (auto m = std::sregex_iterator(page.begin(), page.end(), url); m != std::sregex_iterator();
       ++m)
    EXPECT_EQ((*m)[1].str().substr(0, 1), "#") << (*m)[0].str();
  for (const char* outside : {"@import", "<script", "<link", "<img", "<iframe", "<object"})
    EXPECT_FALSE(has(page, outside)) << outside;

  // 5 x 2^20 bytes, that is 5,242,880.
  EXPECT_LT(page.size(), 5u << 20);
  // Each chart and map has its title and its text alternative.
  std::size_t svgs = 0;
  // Each search starts one past the last hit, so every opening tag is counted once. The part up to
  // the end of the description must hold the title, the description and the image role.
  for (std::size_t at = page.find("<svg"); at != std::string::npos;
       at = page.find("<svg", at + 1)) {
    ++svgs;
    const std::string head = page.substr(at, page.find("</desc>", at) - at);
    EXPECT_TRUE(has(head, "<title id=") && has(head, "<desc id=") && has(head, "role=\"img\""))
        << head.substr(0, 300);
  }
  // Nine in all. The last one needs the baseline, so this count holds only for pages made with it.
  EXPECT_EQ(svgs, 4u + 1u + 3u + 1u);  // the day, the links, the grid, the change
  EXPECT_TRUE(has(page, "@media print"));
}

INSTANTIATE_TEST_SUITE_P(Regions, EveryPage,
                         testing::Values(PageCase{"ExampleRegion", false},
                                         PageCase{"LimitsRegion", true}),
                         [](const testing::TestParamInfo<PageCase>& p) { return p.param.name; });

// Runs that did not end well: the page is written (status 0) and says so.
struct FailedCase {
  const char* name;
  // Edits the region in "run" through the scratch directory. Whether it runs before or after the
  // programs decides what is tested: input they reject, or files that no longer match the record.
  void (*spoil)(const Scratch&);  // before the run; after it when `after`
  bool after;
  // Each of these texts must appear in the page, written as the HTML has it, with &apos; for an
  // apostrophe.
  std::vector<std::string> page_says;
  std::string err_says;  // on the report's standard error
};

void bad_seasonal(const Scratch& s) {
  std::string seasonal = s.read("run/seasonal");
  // Overwrites the second ten-character field of the second line, found by skipping the first
  // newline and ten characters. The new text is also ten characters, so the later columns stay in
  // place.
  seasonal.replace(seasonal.find('\n') + 1 + 10, 10, "     1.500");
  s.write("run/seasonal", seasonal);
}
void no_record(const Scratch& s) { s.remove("run/run.json"); }
// One more line end at the end of the file is enough to make it differ from what the run read.
void changed_offnet(const Scratch& s) { s.write("run/OFFNET", s.read("run/OFFNET") + "\r\n"); }
// Applied after a good run, so the county table must still be there although netinv could not read
// these cards now.
void unreadable_cards(const Scratch& s) {
  // A link record netinv cannot read (a letter in its A node).
  s.write("run/TRNPLN.IN",
          s.read("run/TRNPLN.IN") + "  1x1 170210100 3000       3 240 16000 10000\r\n");
}
void changed_vmt(const Scratch& s) {
  // Changes one bit and keeps the file's length, so a comparison of sizes would not notice it.
  std::string vmt = s.read("run/region.vmt");
  vmt[7] = static_cast<char>(vmt[7] ^ 1);  // PVMT of the first record
  s.write("run/region.vmt", vmt);
}
void problems_in_record(const Scratch& s) {
  // The members a run record may carry: its problems and warnings.
  std::string record = s.read("run/run.json");
  // Inserts at the start of the line that holds "result". The new members end with a comma and a
  // newline, so the record stays valid JSON; the key must be present with just this indentation
  // for the position to be found.
  record.insert(record.find("\n  \"result\"") + 1,
                "  \"problems\": [{\"step\": \"netinv\", \"kind\": \"node_without_card\", "
                "\"count\": 3, \"first_lines\": [\"   NO NODE CARD 1234\", \"   NO NODE CARD "
                "1235\"]}],\n  \"warnings\": [{\"kind\": \"offnetwork_not_placed\", \"county\": 1, "
                "\"daily_vmt\": 300000.0}],\n");
  s.write("run/run.json", record);
}
void no_cards(const Scratch& s) {
  // Node cards without links: netinv's listing says so; nothing fails.
  s.write("run/TRNPLN.IN", "TITLE\r\n");
}

void PrintTo(const FailedCase& c, std::ostream* os) { *os << c.name; }

class FailedRun : public testing::TestWithParam<FailedCase> {};

// Whatever went wrong with the run, the report itself must succeed, name the trouble and still
// have every section.
TEST_P(FailedRun, PageShowsWhereAndWhy) {
  const FailedCase& c = GetParam();
  Scratch s;
  make_region(s, "run", false);
  if (!c.after) c.spoil(s);
  // The status is not checked, because some cases make the run fail on purpose; the page is what
  // counts.
  inventory(s, {"run", "run"});
  if (c.after) c.spoil(s);
  const auto r = inventory(s, {"report", "run"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(has(r.err, c.err_says)) << r.err;
  const std::string page = s.read("run/report.html");
  for (const std::string& part : c.page_says) EXPECT_TRUE(has(page, part)) << part;
  for (const char* id : kSections)
    EXPECT_TRUE(has(page, std::string("<section id=\"") + id + "\""));
  // The pages of spoiled runs take other paths through the report, so they are checked for HTML
  // errors as well.
  const auto tidy = s.run("/usr/bin/tidy", {"-errors", "-quiet", "run/report.html"});
  EXPECT_LT(tidy.status, 2) << tidy.err;
}

// The cases also pin what survives. When emisinv fails, the link table is still there; a changed
// OFFNET rules out a new link pass but leaves the county table; a changed VMT file rules out
// emisinv's pass but leaves the link table.
INSTANTIATE_TEST_SUITE_P(
    Runs, FailedRun,
    testing::Values(
        FailedCase{"EmisinvFailed",
                   bad_seasonal,
                   false,
                   {"failed</strong> at <strong>emisinv", "BAD SEASONAL VMT FACTOR",
                    "emisinv did not succeed in this run", "<table id=\"link-status\""},
                   ""},
        FailedCase{"Interrupted",
                   no_record,
                   true,
                   {"There is no run.json", "What the directory holds", "region.vmt"},
                   ""},
        FailedCase{
            "InputChanged",
            changed_offnet,
            true,
            {"id=\"changed-inputs\"", "OFFNET has changed since the run", "CHANGED since the run",
             "<table id=\"county-table\"", "so netinv&apos;s link pass is not run again"},
            "OFFNET has changed since the run"},
        FailedCase{"CardsUnreadableSinceTheRun",
                   unreadable_cards,
                   true,
                   {"TRNPLN.IN has changed since the run", "<table id=\"county-table\""},
                   "TRNPLN.IN has changed since the run"},
        FailedCase{"VmtFileChanged",
                   changed_vmt,
                   true,
                   {"region.vmt has changed since the run (now", "the run wrote",
                    "so emisinv&apos;s VMT pass is not run again", "<table id=\"link-status\""},
                   "region.vmt has changed since the run"},
        FailedCase{"ProblemsAndWarningsOfTheRecord",
                   problems_in_record,
                   true,
                   {"<table id=\"problem-table\"", "node_without_card", "NO NODE CARD 1235",
                    "<table id=\"warning-table\"", "offnetwork_not_placed",
                    "county 1, daily_vmt 300000.0"},
                   ""},
        FailedCase{"NoLinks", no_cards, false, {"<table id=\"link-status\""}, ""}),
    [](const testing::TestParamInfo<FailedCase>& p) { return p.param.name; });

// With --html the run writes its page itself, for a failed run too, and keeps its own exit status:
// 33 in the failed case, not the report's 0.
TEST(ReportCommand, RunWithHtmlWritesThePageAfterTheRecord) {
  struct Case {
    const char* name;
    void (*spoil)(const Scratch&);
    int status;
    const char* page_says;
  };
  for (const Case& c : {Case{"done", nullptr, 0, "The run is <strong>done</strong>"},
                        Case{"failed", bad_seasonal, 33, "failed</strong> at <strong>emisinv"}}) {
    SCOPED_TRACE(c.name);
    Scratch s;
    make_region(s, "run", false);
    if (c.spoil) c.spoil(s);
    const auto r = inventory(s, {"run", "run", "--html"});
    EXPECT_EQ(r.status, c.status) << r.err;
    // The output has to name the page just before run.json at the end of a line, and the record
    // must list the page among its files.
    EXPECT_TRUE(has(r.out, " report.html run.json\n")) << r.out;
    EXPECT_TRUE(has(s.read("run/report.html"), c.page_says));
    EXPECT_TRUE(has(s.read("run/run.json"), "\"name\": \"report.html\""));
  }
}

// First that a page is replaced in place, then that each wrong command line ends with status 2 and
// a message naming the trouble.
TEST(ReportCommand, ReplacesThePageAndRefusesWrongCommandLines) {
  Scratch s;
  finished_run(s, false, false);
  s.write("run/report.html", "old");
  ASSERT_EQ(inventory(s, {"report", "run"}).status, 0);
  EXPECT_TRUE(has(s.read("run/report.html"), "<!DOCTYPE html>"));
  // No temporary name may be left in the directory once the page is in place.
  for (const std::string& name : s.files()) EXPECT_EQ(name.find(".tmp"), std::string::npos) << name;

  struct Wrong {
    std::vector<std::string> args;
    std::string says;
  };
  // The last three cases point -o at an input, an output and the record of the run; writing the
  // page there would destroy what it reports on.
  for (const Wrong& w : {Wrong{{"report", "--nope"}, "unknown option"},
                         Wrong{{"report", "run", "run"}, "more than one directory"},
                         Wrong{{"report", "run", "-o"}, "-o needs a value"},
                         Wrong{{"report", "nowhere"}, "no directory nowhere"},
                         Wrong{{"report", "run", "--baseline", "nowhere"}, "no baseline"},
                         Wrong{{"report", "run", "-o", "run/ZFACT"}, "a file of the run (ZFACT)"},
                         Wrong{{"report", "run", "-o", "run/region.vmt"}, "(region.vmt)"},
                         Wrong{{"report", "run", "-o", "run/run.json"}, "(run.json)"}}) {
    const auto r = inventory(s, w.args);
    EXPECT_EQ(r.status, 2) << w.says;
    EXPECT_TRUE(has(r.err, w.says)) << r.err;
  }
  // Read after the refusals, to show that they left the files alone: ZFACT still has content and
  // the record still begins as JSON, not as a page.
  EXPECT_NE(s.read("run/ZFACT"), "");
  EXPECT_EQ(s.read("run/run.json")[0], '{');
  const auto help = inventory(s, {"report", "--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_TRUE(has(help.out, "inventory report [DIR]"));
}

}  // namespace
}  // namespace report_test
