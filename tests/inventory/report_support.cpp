/*
 * Sets up region directories for tests, runs the inventory program in them and reads tables out of
 * HTML pages. make_region fills a directory under the caller's Scratch and inventory runs the
 * binary through that same Scratch, so the region has to be made first. page_table works on page
 * text alone: it cuts one table into rows and passes each cell through cell_text. No state is kept
 * between calls.
 */
#include "report_support.h"

#include <gtest/gtest.h>

#include "text_lines.h"

namespace report_test {

namespace {

// Markup removed; entities of the page's escaping turned back.
std::string cell_text(std::string_view raw) {
  std::string text;
  bool in_tag = false;
  for (char c : raw) {
    if (c == '<') in_tag = true;
    if (!in_tag) text += c;
    if (c == '>') in_tag = false;
  }
  // The ampersand entity comes last so that text is unescaped only once: &amp;lt; ends as &lt;,
  // not as a bare bracket. Each replacement is one character, so at + 1 steps past it.
  for (const auto& [entity, c] : {std::pair{"&lt;", "<"},
                                  {"&gt;", ">"},
                                  {"&quot;", "\""},
                                  {"&#39;", "'"},
                                  {"&apos;", "'"},
                                  {"&amp;", "&"}})
    for (std::size_t at = text.find(entity); at != std::string::npos;
         at = text.find(entity, at + 1))
      text.replace(at, std::string_view(entity).size(), c);
  const std::size_t from = text.find_first_not_of(" \n");
  if (from == std::string::npos) return "";
  return text.substr(from, text.find_last_not_of(" \n") - from + 1);
}

}  // namespace

std::vector<std::vector<std::string>> page_table(const std::string& page, const std::string& id) {
  std::vector<std::vector<std::string>> rows;
  const std::size_t start = page.find("<table id=\"" + id + "\"");
  if (start == std::string::npos) return rows;
  const std::size_t end = page.find("</table>", start);
  std::size_t at = start;
  // npos is the largest size_t, so a search that finds nothing fails this test and also ends the
  // cell loop below, even where a closing tag is absent.
  while ((at = page.find("<tr", at)) < end) {
    const std::size_t row_end = page.find("</tr>", at);
    std::vector<std::string> cells;
    std::size_t c = at;
    for (;;) {
      const std::size_t th = page.find("<th", c), td = page.find("<td", c);
      const std::size_t open = std::min(th, td);
      if (open >= row_end) break;
      const bool is_th = open == th;
      const std::size_t body = page.find('>', open) + 1;
      const std::size_t close = page.find(is_th ? "</th>" : "</td>", body);
      cells.push_back(cell_text(std::string_view(page).substr(body, close - body)));
      c = close;
    }
    rows.push_back(cells);
    at = row_end;
  }
  return rows;
}

std::vector<std::string> lines_of(const std::string& text) {
  return test_support::text_lines(text);
}

void make_region(const Scratch& s, const std::string& dir, bool limits,
                 const std::string& zone_factor) {
  s.make_dir(dir);
  Scratch copy;  // the example region's files, copied into `dir`
  copy.copy_from(EXAMPLE_REGION);
  for (const std::string& name : copy.files()) s.write(dir + "/" + name, copy.read(name));
  if (limits) {
    const auto g = s.run(GENREGION_BIN, {"--nodes", "15000", "--links", "42000", "--seed", "1",
                                         "--out", s.path(dir)});
    // A failed ASSERT returns from make_region only; the calling test records the failure and goes
    // on.
    ASSERT_EQ(g.status, 0) << g.err;
  }
  if (!zone_factor.empty()) {
    // ZFACT records are I5,F10.4: the factor in columns 6-15.
    std::string zfact;
    for (std::string line : lines_of(s.read(dir + "/ZFACT"))) {
      ASSERT_GE(line.size(), 15u) << line;
      // zone_factor must be exactly ten characters, or everything after column 15 shifts.
      line.replace(5, 10, zone_factor);
      zfact += line + "\r\n";
    }
    s.write(dir + "/ZFACT", zfact);
  }
}

test_support::RunResult inventory(const Scratch& s, const std::vector<std::string>& args) {
  return s.run(INVENTORY_BIN, args);
}

}  // namespace report_test
