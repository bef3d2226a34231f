// Writing a region file, the lines that report on one, and reading one
// from disk.
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>
#include <utility>

#include "region/region_file.h"

namespace region {
namespace {

// Writes all eight characters, padding included, so the reader's label() gets a full-width text
// and stores it unchanged.
std::string quoted(const Label& l) { return "\"" + std::string(view(l)) + "\""; }

// The shortest text that reads back as the same float.
std::string shortest(float v) {
  char text[32];
  // Without a precision to_chars gives the fewest digits that read back exactly: 17.7f becomes
  // 17.7, not 17.7000008. Fixed notation is required because to_float() refuses exponents.
  const auto [end, ec] = std::to_chars(text, text + sizeof text, v, std::chars_format::fixed);
  std::string s(text, ec == std::errc() ? end : text);
  if (s.find('.') == std::string::npos) s += ".0";
  return s;
}

// Only widens: a text already at the width gets no blank after it. A file name of 16 characters
// thus touches the label that follows, which still reads back, since a double quote ends a word.
std::string padded(std::string s, std::size_t width) {
  if (s.size() < width) s.append(width - s.size(), ' ');
  return s;
}

}  // namespace

// Each heading and hint starts with #, which tokenize() drops, so the output is itself a region
// file that parse() can read.
std::string print(const Region& r) {
  std::string out;
  const auto put = [&out](const std::string& line) { out += line + "\n"; };
  put("# REGION: the region's tables for netinv and emisinv.");
  put("# From # to the end of a line is a comment. Codes run 1, 2, 3, ... in order.");
  put("# A label is at most 8 characters between double quotes, printed right-aligned.");
  put("");
  put("# Where cell 1,1 of the 5-km grid begins: km east and km north (multiples of 5).");
  put("grid " + std::to_string(r.grid_west_km) + " " + std::to_string(r.grid_south_km));
  put("");
  put("# The travel emisinv counts: the records of one state, less those of one county.");
  put("counted-state " + std::to_string(r.counted_state));
  put("excluded-county " + std::to_string(r.excluded_county));
  put("");
  put("# The grid's projected CRS (km east and north), for inventory grid and links.");
  if (r.crs_length > 0)
    put("crs " + std::string(r.crs()));
  else
    put("# crs EPSG:26918");
  put("");
  put("states");
  put("# code  label");
  for (int s = 1; s <= r.states; ++s)
    put(padded("  " + std::to_string(s), 8) + quoted(r.state_label[s]));
  put("end");
  put("");
  put("# Each county's state and emission-factor area; the speed (mph) and area type");
  put("# of its off-network travel, which every county that holds a zone needs.");
  put("counties");
  put("# code  state  area  label       off-network speed  area type");
  for (int c = 1; c <= r.counties; ++c) {
    std::string line = padded("  " + std::to_string(c), 8) + padded(std::to_string(r.ctyst[c]), 7) +
                       padded(std::to_string(r.county_area[c]), 6) + quoted(r.county_label[c]);
    // The bound comes first because has_offnet ends at county 12. A county without off-network
    // data gets the four-token form of the row.
    if (c <= kMaxOffNetCounties && r.has_offnet[c])
      line += "  " + padded(shortest(r.offspd[c]), 19) + std::to_string(r.offat[c]);
    put(line);
  }
  put("end");
  put("");
  put("# Each emission-factor area's file, the label heading its pages and the label");
  put("# of its line on the reports' area title page.");
  put("areas");
  put("# code  file            page label  title-page label");
  for (int a = 1; a <= r.areas; ++a)
    put(padded("  " + std::to_string(a), 8) + padded(std::string(r.area_file[a].view()), 16) +
        padded(quoted(r.area_label[a]), 12) + quoted(r.area_title_label[a]));
  put("end");
  put("");
  put("# The county of each factor zone, by ranges that follow one another from zone 1.");
  put("zones");
  put("# first  last  county");
  // Each pass joins the zones from z on that share a county: in the built-in region zones 1 to 12
  // lie in county 5, giving 1 12 5, and z moves to 13. The test on r.zones keeps last + 1 within
  // the table.
  for (int z = 1; z <= r.zones;) {
    int last = z;
    while (last < r.zones && r.zoncty[last + 1] == r.zoncty[z]) ++last;
    put(padded("  " + std::to_string(z), 9) + padded(std::to_string(last), 6) +
        std::to_string(r.zoncty[z]));
    z = last + 1;
  }
  put("end");
  return out;
}

std::string problem_line(std::string_view file, const Problem& p) {
  std::string s(file);
  if (p.line > 0) s += ":" + std::to_string(p.line);
  return s + ": " + p.text;
}

std::string summary(std::string_view file, const Region& r) {
  return std::string(file) + ": " + std::to_string(r.counties) + " counties, " +
         std::to_string(r.states) + " states, " + std::to_string(r.areas) +
         " emission-factor areas, " + std::to_string(r.zones) + " factor zones";
}

Parsed read_region_file(const std::string& path, std::string* kept) {
  Parsed bad;
  std::error_code ec;
  const auto status = std::filesystem::status(path, ec);
  // status() follows a symbolic link, so a link to a regular file is accepted, while a directory
  // or a pipe is refused before it is opened.
  if (ec || !std::filesystem::is_regular_file(status)) {
    bad.problems.push_back({0, "is not a regular file that can be read"});
    return bad;
  }
  std::ifstream in(path, std::ios::binary);
  std::string text;
  char buffer[4096];
  // The last read is usually short and sets the fail state, yet gcount() still counts its bytes,
  // so they are appended before the loop tests the stream.
  while (in && text.size() <= kMaxRegionBytes) {
    in.read(buffer, sizeof buffer);
    text.append(buffer, static_cast<std::size_t>(in.gcount()));
  }
  // Only a stream that reached its end goes on to parse(). One that could not be opened skips the
  // loop without eof and is reported here too.
  if (in.bad() || !in.eof()) {
    bad.problems.push_back({0, text.size() > kMaxRegionBytes
                                   ? "is larger than 1 MB: no region file is so large"
                                   : "cannot be read"});
    return bad;
  }
  Parsed parsed = parse(text);
  // Moved only after parse() has returned, as its tokens point into text; the region and the
  // problems hold their own copies. The caller gets the bytes even when there are problems.
  if (kept) *kept = std::move(text);
  return parsed;
}

Parsed region_in_dir(const std::string& dir, bool& present) {
  std::error_code ec;
  const std::filesystem::path file = std::filesystem::path(dir) / std::string(kRegionFile);
  // symlink_status() does not follow a link, so a REGION link with no target counts as present and
  // is reported as unreadable, rather than giving way to the built-in region.
  present = std::filesystem::exists(std::filesystem::symlink_status(file, ec));
  if (!present) return {builtin(), {}};
  return read_region_file(file.string());
}

}  // namespace region
