/*
 * Turns text, numbers and SVG drawings into pieces of one self-contained HTML page. A drawing goes
 * from a writer callback to a scratch file, is read back by draw_picture as a string, and then has
 * its ids renamed by inline_svg so that several can share the page. The PictureDir has to outlive
 * the drawing, but the returned strings do not depend on it. Failures in drawing come back as an
 * empty string, with a reason where the function takes one, and not as a broken page.
 */
#include "inventory/report_html.h"

#include <stdlib.h>

#include <cmath>
#include <cstdio>
#include <filesystem>

#include "vmtfile/svg_map.h"

namespace inventory {

namespace fs = std::filesystem;

std::string html(std::string_view raw) { return vmtfile::xml_text(raw); }

// The text is cut at 63 characters instead of overrunning the buffer.
std::string fixed(double v, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, v);
  std::string s = text;
  // The sign goes when nothing but zeros and the point follow it: -0.04 to one place gives "-0.0"
  // and becomes "0.0", while "-0.1" keeps its sign.
  if (s.size() > 1 && s[0] == '-' && s.find_first_not_of("0.", 1) == std::string::npos)
    s.erase(0, 1);
  return s;
}

std::string grouped(long long v) {
  std::string digits = std::to_string(v < 0 ? -v : v);
  std::string out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // A separator goes in where the digits left are a multiple of three: 1234567 breaks at i = 1
    // (six left) and i = 4 (three left). The test on i stops 123456 from starting with one. The
    // thin space takes several bytes in UTF-8, so the result's size is not its width.
    if (i > 0 && (digits.size() - i) % 3 == 0) out += "\u2009";
    out += digits[i];
  }
  return v < 0 ? "-" + out : out;
}

// On failure path_ stays empty, which is what ok() tests; nothing is thrown for a missing
// temporary directory.
PictureDir::PictureDir() {
  std::error_code ec;
  std::string pattern = (fs::temp_directory_path(ec) / "inventory-report-XXXXXX").string();
  if (ec) pattern = "/tmp/inventory-report-XXXXXX";
  // mkdtemp replaces the X's in place, so pattern holds the real name only after the call
  // succeeds.
  if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
}

PictureDir::~PictureDir() {
  if (path_.empty()) return;
  // The error code overload keeps a failed removal from throwing out of the destructor.
  std::error_code ec;
  fs::remove_all(path_, ec);
}

// Makes a name and no file. The counter keeps names apart for equal stems: picture-1.svg, then
// picture-2.svg.
std::string PictureDir::file(std::string_view stem) {
  return path_ + "/" + std::string(stem) + "-" + std::to_string(++made_) + ".svg";
}

std::string draw_picture(PictureDir& dir, const std::function<void(outputs::OutputFile&)>& draw,
                         std::string& why) {
  if (!dir.ok()) {
    why = "no scratch directory for the pictures";
    return "";
  }
  const std::string path = dir.file("picture");
  outputs::OutputFile out;
  if (!out.open(path, why)) return "";
  draw(out);
  // The order matters: the output is finished, then placed, and only then read from path; the
  // first step that fails leaves its reason in why.
  if (!out.finish(why) || !out.place(why)) return "";
  std::string text;
  if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
    char buf[1 << 16];
    std::size_t got;
    while ((got = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, got);
    std::fclose(f);
  }
  std::error_code ec;
  // Removed at once, so the directory does not fill up with pictures already in memory. A file
  // that could not be opened also leaves text empty and gets the reason below.
  fs::remove(path, ec);
  if (text.empty()) why = "the picture came out empty";
  return text;
}

namespace {

// Every `from` in `text` replaced by `to`.
void replace_all(std::string& text, std::string_view from, std::string_view to) {
  // The search resumes behind the replacement, because the new text contains the old: "url(#"
  // inside "url(#map-" would otherwise be found again without end.
  for (std::size_t at = text.find(from); at != std::string::npos;
       at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

}  // namespace

std::string inline_svg(std::string_view svg, std::string_view prefix, std::string_view title,
                       std::string_view description) {
  std::string s(svg);
  // An XML declaration is not allowed in the middle of an HTML page. If no newline follows it,
  // npos + 1 wraps to 0 and nothing is erased.
  if (s.starts_with("<?xml")) s.erase(0, s.find('\n') + 1);
  const std::string p(prefix);
  // Ids and both kinds of reference need the same prefix or gradients and links lose their
  // targets: with "map", id="a" becomes "map-a" and url(#a) becomes url(#map-a). This comes before
  // the title is inserted, whose ids already carry the prefix.
  replace_all(s, " id=\"", " id=\"" + p + "-");
  replace_all(s, "url(#", "url(#" + p + "-");
  replace_all(s, "href=\"#", "href=\"#" + p + "-");
  const std::size_t open = s.find("<svg");
  const std::size_t end = open == std::string::npos ? open : s.find('>', open);
  if (end == std::string::npos) return "";
  // The later position is filled first, so that end still points at the tag's ">" for the
  // attributes inserted next.
  s.insert(end + 1, "\n<title id=\"" + p + "-title\">" + html(title) + "</title><desc id=\"" + p +
                        "-desc\">" + html(description) + "</desc>");
  s.insert(end, " role=\"img\" aria-labelledby=\"" + p + "-title " + p +
                    "-desc\" class=\"picture\" preserveAspectRatio=\"xMinYMin meet\"");
  while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
  return s;
}

namespace {

// The class names here (n, total, note, picture, charts) are those the sections write, so both
// sides change together. In print each section but the run starts a new page, and table heads
// repeat.
constexpr const char* kStyle = R"(
:root { color-scheme: light; }
body { font-family: sans-serif; font-size: 14px; line-height: 1.4; color: #1a1a1a;
  background: #ffffff; margin: 0 auto; padding: 1em 2em; max-width: 1100px; }
h1 { font-size: 1.6em; margin: 0.2em 0; }
h2 { font-size: 1.3em; border-bottom: 2px solid #444444; padding-bottom: 0.1em; margin-top: 1.6em; }
h3 { font-size: 1.05em; margin: 1.2em 0 0.4em; }
nav ol { columns: 2; margin: 0.4em 0; }
a { color: #0b4f8a; }
table { border-collapse: collapse; margin: 0.4em 0 1em; font-variant-numeric: tabular-nums; }
caption { text-align: left; font-weight: bold; padding: 0.2em 0; }
th, td { border: 1px solid #b8b8b8; padding: 0.15em 0.45em; }
thead th { background: #eeeeee; }
th[scope=row] { text-align: left; font-weight: normal; background: #f7f7f7; }
td.n { text-align: right; white-space: nowrap; }
td.hash, .mono { font-family: monospace; font-size: 0.85em; word-break: break-all; }
tr.total th, tr.total td { font-weight: bold; border-top: 2px solid #444444; }
.alert { border: 2px solid #a33a00; background: #fff3e6; padding: 0.5em 1em; margin: 0.8em 0; }
.ok { border: 2px solid #2f6b2f; background: #eef7ee; padding: 0.5em 1em; margin: 0.8em 0; }
.note { color: #444444; }
figure { margin: 0.6em 0 1.2em; }
figcaption { color: #444444; font-size: 0.92em; }
svg.picture { max-width: 100%; height: auto; display: block; }
div.charts { display: grid; grid-template-columns: repeat(auto-fit, minmax(480px, 1fr)); gap: 0 1.5em; }
pre { white-space: pre-wrap; background: #f5f5f5; padding: 0.4em; font-size: 0.85em; }
@media print {
  body { max-width: none; padding: 0; font-size: 10pt; }
  nav { display: none; }
  section { break-before: page; }
  section#run { break-before: auto; }
  table, figure { break-inside: avoid; }
  thead { display: table-header-group; }
  tr { break-inside: avoid; }
  a { color: inherit; text-decoration: none; }
}
)";

}  // namespace

// The title is escaped here but body goes in as it is, so the sections must have escaped their own
// text.
std::string page_html(std::string_view title, std::string_view body) {
  std::string page = "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n";
  page += "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n";
  page += "<title>" + html(title) + "</title>\n<style>" + kStyle + "</style>\n</head>\n<body>\n";
  page += body;
  page += "</body>\n</html>\n";
  return page;
}

}  // namespace inventory
