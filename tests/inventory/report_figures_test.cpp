// inventory report's figures against the programs' own outputs, on the
// example region and on one at the table limits: the county and state
// tables against REPORT.PRT, the day against the grid file, the links
// against inventory links' summary, the baseline's changes against vmtfile
// diff.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <sstream>

#include "report_support.h"

namespace report_test {
namespace {

// A region run twice, the second time with every zonal factor 1.2, and the
// page of the first against the second; what the programs say of them.
struct Runs {
  // Held with the texts read from it, so the directory lasts as long as the cached runs.
  Scratch s;
  std::string page;
  std::string report;  // REPORT.PRT of the run
  std::string grid_csv, links_summary, diff_csv;
};

// Runs the programs once for each region and keeps the results for the rest of the process, since
// every test here reads the same outputs. Calls with the same argument return the same object,
// owned by the static map, so the reference stays valid between tests. Tests must only read it.
const Runs& runs(bool limits) {
  static std::map<bool, std::unique_ptr<Runs>> made;
  // operator[] makes an empty slot on the first call; a filled slot ends the function at the next
  // line.
  std::unique_ptr<Runs>& r = made[limits];
  if (r) return *r;
  r = std::make_unique<Runs>();
  const Scratch& s = r->s;
  make_region(s, "run", limits);
  make_region(s, "base", limits, "    1.2000");
  for (const char* dir : {"run", "base"}) {
    // EXPECT rather than ASSERT throughout: an ASSERT returns without a value, which a function
    // returning a reference cannot do.
    const auto ran = inventory(s, {"run", dir});
    EXPECT_EQ(ran.status, 0) << ran.out << ran.err;
  }
  const auto page = inventory(s, {"report", "run", "--baseline", "base", "-o", "page.html"});
  EXPECT_EQ(page.status, 0) << page.err;
  EXPECT_EQ(page.err, "");
  r->page = s.read("page.html");
  r->report = s.read("run/REPORT.PRT");
  // By class, because the hour table is checked for freeway, arterial and local VMT separately as
  // well as for their sum.
  const auto grid = inventory(
      s, {"grid", "run", "--by-class", "--csv", s.path("grid.csv"), "-o", s.path("grid.nc")});
  EXPECT_EQ(grid.status, 0) << grid.err;
  r->grid_csv = s.read("grid.csv");
  const auto links =
      inventory(s, {"links", "run", "-o", s.path("links.csv"), "--summary", s.path("summary.txt")});
  EXPECT_EQ(links.status, 0) << links.err;
  r->links_summary = s.read("summary.txt");
  // The baseline's file goes first and the run's second, matching the page made for "run" with
  // "base" as its baseline.
  const auto diff = s.run(VMTFILE_BIN, {"diff", "base/region.vmt", "run/region.vmt", "--format",
                                        "csv", "-o", "diff.csv"});
  EXPECT_EQ(diff.status, 1) << diff.err;  // they differ
  r->diff_csv = s.read("diff.csv");
  return *r;
}

// The parameter picks the region: false for the example, true for the one at the table limits. The
// first test to call r() for a region pays for its runs.
class ReportFigures : public testing::TestWithParam<bool> {
 protected:
  const Runs& r() const { return runs(GetParam()); }
};

std::string trim(const std::string& t) {
  // A field of blanks only has no first non-blank; it is handled apart because substr from npos
  // would throw.
  const std::size_t from = t.find_first_not_of(' ');
  return from == std::string::npos ? "" : t.substr(from, t.find_last_not_of(' ') - from + 1);
}

// The rows of a county or state table of the report: after the heading
// `title` and its line of hyphens, `rows` rows, the record of two blanks,
// the total row; each as its label and fields of the given widths.
std::vector<std::vector<std::string>> report_rows(const std::string& report,
                                                  const std::string& title, int rows,
                                                  const std::vector<int>& widths) {
  const std::vector<std::string> lines = lines_of(report);
  // Two searches share this index: first the title, then the first line made of hyphens and blanks
  // with at least one hyphen, so a blank line or a heading with a hyphen in it is passed over. If
  // either search fails, the index ends past the lines and the result is empty, which the caller's
  // size check reports.
  std::size_t at = 0;
  while (at < lines.size() && lines[at].find(title) == std::string::npos) ++at;
  // The line of hyphens under the headings.
  while (at < lines.size() && (lines[at].find('-') == std::string::npos ||
                               lines[at].find_first_not_of(" -") != std::string::npos))
    ++at;
  // Cuts by column, not by blanks, because neighbouring figures may touch and a field may be
  // blank. The first character is skipped, the label takes the next 8, and the figures start at
  // column 9: widths 10 and 7 give columns 9 to 18 and 19 to 25. substr throws if a line ends
  // before a field starts.
  auto row = [&](const std::string& line) {
    std::vector<std::string> fields{trim(line.substr(1, 8))};
    std::size_t column = 9;
    for (int w : widths) {
      fields.push_back(trim(line.substr(column, static_cast<std::size_t>(w))));
      column += static_cast<std::size_t>(w);
    }
    return fields;
  };
  std::vector<std::vector<std::string>> out;
  // The index stands on the hyphens at first, so it is advanced before each read and is left on
  // the last row taken.
  for (int k = 0; k < rows && ++at < lines.size(); ++k) out.push_back(row(lines[at]));
  // Both the blank record and the total must exist. Without them the rows come back one short, and
  // the caller's count of rows plus one fails.
  if (at + 2 >= lines.size()) return out;
  EXPECT_EQ(lines[at + 1], "  ") << title;
  out.push_back(row(lines[at + 2]));
  return out;
}

// The page joins two tables of the report into one, so each expected row is the label, eight VMT
// and speed figures and three pollutant totals, 12 texts in all. They are compared as text, so the
// page must show the digits the report printed.
TEST_P(ReportFigures, CountyAndStateTablesAreTheReports) {
  const std::vector<int> vmt_fields{10, 7, 10, 7, 10, 7, 10, 7};
  const std::vector<int> kg_fields{10, 10, 10};
  struct Case {
    const char* table;
    const char* vmt_title;
    const char* kg_title;
    int rows;
  };
  // With the total row, the report's tables have 15 and 5 rows; with its two header rows the
  // page's have 17 and 7.
  for (const Case& c :
       {Case{"county-table", "COUNTY VMT AND AVERAGE SPEED", "COUNTY TOTALS BY POLLUTANT", 14},
        Case{"state-table", "STATE VMT AND AVERAGE SPEED", "STATE TOTALS BY POLLUTANT", 4}}) {
    SCOPED_TRACE(c.table);
    const auto vmt = report_rows(r().report, c.vmt_title, c.rows, vmt_fields);
    const auto kg = report_rows(r().report, c.kg_title, c.rows, kg_fields);
    const auto page = page_table(r().page, c.table);
    // These sizes are asserted because the loop indexes all three tables by the same row number.
    ASSERT_EQ(vmt.size(), static_cast<std::size_t>(c.rows + 1));
    ASSERT_EQ(kg.size(), vmt.size());
    ASSERT_EQ(page.size(), vmt.size() + 2);  // two header rows
    for (std::size_t k = 0; k < vmt.size(); ++k) {
      std::vector<std::string> expected = vmt[k];
      // The pollutant row's label is left out, as the VMT row has given it already; the next check
      // holds the two labels equal.
      expected.insert(expected.end(), kg[k].begin() + 1, kg[k].end());
      EXPECT_EQ(kg[k][0], vmt[k][0]);
      EXPECT_EQ(page[k + 2], expected) << "row " << k + 1;
    }
  }
  // Something was counted: the total VMT is not zero.
  EXPECT_NE(page_table(r().page, "state-table").back()[7], ".0");
}

// Adds up the grid file's cells by hour and class and compares the sums with the page's hour
// table. Both come from the same run, so they may differ only by rounding.
TEST_P(ReportFigures, HourlySumsAreTheGridFiles) {
  // The grid file's CSV by class: east,north,hour,class,vmt,vht,co_kg,nmhc_kg,nox_kg.
  double sum[25][4][5] = {};
  const auto csv = lines_of(r().grid_csv);
  ASSERT_GT(csv.size(), 1u);
  for (std::size_t i = 1; i < csv.size(); ++i) {
    int e, n, h, c;
    double v[5];
    // Nine conversions mean a complete line; a short or malformed one stops the test before its
    // values are used. The hour and class index the sums directly, so they must lie within 1 to 24
    // and 1 to 3.
    ASSERT_EQ(std::sscanf(csv[i].c_str(), "%d,%d,%d,%d,%lf,%lf,%lf,%lf,%lf", &e, &n, &h, &c, &v[0],
                          &v[1], &v[2], &v[3], &v[4]),
              9)
        << csv[i];
    for (int q = 0; q < 5; ++q) {
      // Each figure is added twice, to its class and to slot 0, which stands for all classes: VMT
      // of class 2 in hour 7 goes to sum[7][2][0] and sum[7][0][0].
      sum[h][c][q] += v[q];
      sum[h][0][q] += v[q];
    }
  }
  const auto page = page_table(r().page, "hour-table");
  ASSERT_EQ(page.size(), 2u + 24u + 1u);
  // hour, VMT freeway, arterial, local, all, vehicle-hours, CO, NMHC, NOX.
  struct Column {
    int slot, quantity, decimals;
  };
  // Slot, quantity and decimals for each column after the hour: {2, 0, 1} is arterial VMT with one
  // decimal, {0, 2, 2} is CO of all classes with two. The order must follow the page's columns.
  const Column columns[] = {{1, 0, 1}, {2, 0, 1}, {3, 0, 1}, {0, 0, 1},
                            {0, 1, 1}, {0, 2, 2}, {0, 3, 2}, {0, 4, 2}};
  double day[8] = {};
  for (int h = 1; h <= 24; ++h) {
    // Two header rows come first, so hour 1 is row 2 and hour 24 is row 25; the day's total
    // follows.
    const auto& row = page[static_cast<std::size_t>(h + 1)];
    ASSERT_EQ(row.size(), 9u);
    EXPECT_EQ(row[0], std::to_string(h));
    for (int k = 0; k < 8; ++k) {
      const Column& c = columns[k];
      const double want = sum[h][c.slot][c.quantity];
      // The day adds the unrounded sums, so the rounding of 24 printed hours does not build up in
      // it.
      day[k] += want;
      // The CSV's seven digits a cell, the page's decimals.
      EXPECT_NEAR(std::atof(row[static_cast<std::size_t>(k + 1)].c_str()), want,
                  0.51 * std::pow(10.0, -c.decimals) + 1e-6 * std::abs(want))
          << "hour " << h << " column " << k + 1;
    }
  }
  // The tolerance is just over half a unit of the last decimal shown, plus a millionth of the
  // figure for the CSV's own rounding: a one-decimal total of 200000 may be off by 0.051 + 0.2 =
  // 0.251.
  for (int k = 0; k < 8; ++k)
    EXPECT_NEAR(std::atof(page.back()[static_cast<std::size_t>(k + 1)].c_str()), day[k],
                0.51 * std::pow(10.0, -columns[k].decimals) + 1e-6 * std::abs(day[k]))
        << "the day, column " << k + 1;
}

// Reads the summary's lines by their opening words and fixed columns, then looks for the same
// figures in the page's tables and in its sentence on records. The order of the branches matters,
// since several kinds of line begin with two blanks.
TEST_P(ReportFigures, LinkCountsAreTheSummarys) {
  // The summary: its first line, "  NAME  COUNT" lines of the statuses and
  // reasons, the records, then "  CLASS  VMT  HOURS" lines.
  std::map<std::string, std::string> counts;
  std::map<std::string, std::vector<std::string>> classes;
  bool in_classes = false;
  for (const std::string& line : lines_of(r().links_summary)) {
    // rfind from position 0 tests for a prefix only. The prefix is 17 characters long, and the
    // count runs from there to the next blank.
    if (line.rfind("inventory links: ", 0) == 0) {
      counts["link records"] = line.substr(17, line.find(' ', 17) - 17);
    } else if (line.rfind("VMT records written by the links", 0) == 0) {
      counts["records"] = trim(line.substr(32));
    } else if (line.rfind("  outside the 33 x 41 grid", 0) == 0) {
      // This line begins with two blanks like a status line, so it has to be tried before the
      // general branches. The record count follows the 26-character prefix; the link count stands
      // after "(of ".
      std::istringstream figures(line.substr(26));
      figures >> counts["outside records"];
      const std::size_t of = line.find("(of ");
      counts["outside links"] = line.substr(of + 4, line.find(' ', of + 4) - of - 4);
    } else if (line.rfind("daily VMT by functional class", 0) == 0) {
      // Class lines are indented just like status and reason lines; only this heading, which comes
      // before them, tells them apart.
      in_classes = true;
    } else if (line.rfind("  ", 0) == 0 && in_classes) {
      // In a class line the name has columns 2 to 23 and its two figures follow, one column
      // further right than the count of a status line.
      std::istringstream figures(line.substr(24));
      std::string vmt, hours;
      figures >> vmt >> hours;
      classes[trim(line.substr(2, 22))] = {vmt, hours};
    } else if (line.rfind("  ", 0) == 0) {
      counts[trim(line.substr(2, 21))] = trim(line.substr(23));
    }
  }
  ASSERT_GE(counts.size(), 8u) << r().links_summary;
  std::map<std::string, std::string> shown;
  for (const char* id : {"link-status", "link-reasons"})
    for (const auto& row : page_table(r().page, id))
      if (row.size() == 2 && row[0] != "status" && row[0] != "reason") shown[row[0]] = row[1];
  // Goes from the summary to the page, so a count the page leaves out is found: shown[name] is
  // then an empty text and differs from the figure. The record counts are skipped, as the page
  // gives them in a sentence and not in these tables.
  for (const auto& [name, count] : counts) {
    if (name == "records" || name.starts_with("outside")) continue;
    EXPECT_EQ(shown[name], count) << name;
  }
  const auto by_class = page_table(r().page, "link-classes");
  // A header row and four classes.
  ASSERT_EQ(by_class.size(), 5u);
  EXPECT_NE(r().page.find("What the links wrote: " + counts["records"] + " VMT records, " +
                          counts["outside records"] + " of them outside the 33 x 41 grid (of " +
                          counts["outside links"] + " links"),
            std::string::npos);
  for (std::size_t i = 1; i < by_class.size(); ++i) {
    const std::string key = by_class[i][0];
    // Asserted first, because classes[key] below would quietly add an empty entry for a name the
    // summary lacks.
    ASSERT_TRUE(classes.count(key)) << key << "\n" << r().links_summary;
    EXPECT_EQ(std::vector<std::string>(by_class[i].begin() + 1, by_class[i].end()), classes[key])
        << key;
  }
}

// Gathers the diff's lines, one for each measure, into rows shaped like the page's, then compares
// them as text, table by table.
TEST_P(ReportFigures, ChangesAgainstTheBaselineAreVmtfileDiffs) {
  // diff's CSV: table,county,class,hour,east,north,measure,a,b,change,change_percent.
  struct Row {
    std::string key1, key2;
    std::vector<std::string> figures;  // a, b, change, percent of each measure in turn
  };
  std::map<std::string, std::vector<Row>> tables;
  for (const std::string& line : lines_of(r().diff_csv)) {
    std::vector<std::string> f;
    std::size_t at = 0;
    for (std::size_t comma; (comma = line.find(',', at)) != std::string::npos; at = comma + 1)
      f.push_back(line.substr(at, comma - at));
    // The last field has no comma after it. Empty fields are kept, so a complete line always
    // splits into 11.
    f.push_back(line.substr(at));
    // Skips the header and the cell lines; the page shows the change by cell as a map.
    if (f.size() != 11 || f[0] == "table" || f[0] == "cell") continue;
    // An hour's rows are known by the hour alone, the others by county and class.
    const std::string k1 = f[0] == "hour" ? f[3] : f[1];
    const std::string k2 = f[0] == "hour" ? "" : f[2];
    auto& rows = tables[f[0]];
    // A new row starts when the keys change, so this relies on diff writing all measures of one
    // key together and in the page's column order.
    if (rows.empty() || rows.back().key1 != k1 || rows.back().key2 != k2)
      rows.push_back({k1, k2, {}});
    // Average speed contributes a, b and change, fields 7 to 9; the other measures add the
    // percentage in field 10.
    for (int i = 7; i <= (f[6] == "average_speed" ? 9 : 10); ++i)
      rows.back().figures.push_back(f[i]);
  }
  ASSERT_EQ(tables.size(), 3u);
  for (const auto& [table, id] : std::map<std::string, std::string>{
           {"county_class", "diff-county-class"}, {"hour", "diff-hour"}, {"total", "diff-total"}}) {
    SCOPED_TRACE(table);
    const auto page = page_table(r().page, id);
    const std::vector<Row>& want = tables[table];
    ASSERT_EQ(page.size(), want.size() + 2);
    for (std::size_t i = 0; i < want.size(); ++i) {
      std::vector<std::string> expected{want[i].key1};
      // The page's hour table has one key column, the other two tables have two.
      if (table != "hour") expected.push_back(want[i].key2);
      expected.insert(expected.end(), want[i].figures.begin(), want[i].figures.end());
      EXPECT_EQ(page[i + 2], expected) << "row " << i + 1;
    }
  }
  // The runs differ only in ZFACT, and the page says so.
  const std::size_t inputs = r().page.find("id=\"inputs-differ\"");
  // Checked before the list is cut out, as substr would throw from npos. The list ends at the
  // first closing tag after the heading's id, so a name elsewhere on the page does not count.
  ASSERT_NE(inputs, std::string::npos);
  const std::string list = r().page.substr(inputs, r().page.find("</ul>", inputs) - inputs);
  EXPECT_NE(list.find("ZFACT: SHA-256"), std::string::npos) << list;
  EXPECT_EQ(list.find("TRNPLN.IN"), std::string::npos) << list;
  EXPECT_NE(r().page.find("<svg"), std::string::npos);
  EXPECT_NE(r().page.find("Change in daily VMT by grid cell"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Regions, ReportFigures, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& p) {
                           // Test names may hold only letters, digits and underscores, so the
                           // parameter is spelled as a word.
                           return p.param ? "LimitsRegion" : "ExampleRegion";
                         });

}  // namespace
}  // namespace report_test
