// Reading a region file: the lines into tokens, the tokens into the tables,
// then the tables against one another.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstddef>

#include "region/region_file.h"

namespace region {
namespace {

// A view into the text given to parse(), valid only while that text lives. The quoted flag keeps a
// label holding end or 12 from being taken for a keyword or a number.
struct Token {
  std::string_view text;
  bool quoted = false;
};

// The tokens of one line: words between blanks, labels between double
// quotes; # outside a label starts a comment.
bool tokenize(std::string_view line, std::vector<Token>& tokens, std::string& problem) {
  tokens.clear();
  std::size_t i = 0;
  while (i < line.size()) {
    const char c = line[i];
    if (c == ' ' || c == '\t') {
      ++i;
    } else if (c == '#') {
      break;
    } else if (c == '"') {
      // A label has no escape character: it runs to the next double quote, so blanks and # inside
      // it are kept, but it cannot hold a double quote itself.
      const std::size_t close = line.find('"', i + 1);
      if (close == std::string_view::npos) {
        problem = "a label without its closing double quote";
        return false;
      }
      tokens.push_back({line.substr(i + 1, close - i - 1), true});
      i = close + 1;
    } else {
      std::size_t end = i;
      while (end < line.size() && line[end] != ' ' && line[end] != '\t' && line[end] != '"' &&
             line[end] != '#')
        ++end;
      tokens.push_back({line.substr(i, end - i), false});
      i = end;
    }
  }
  return true;
}

std::string quoted(std::string_view s) { return "'" + std::string(s) + "'"; }

// Accepts the ASCII characters from blank to ~. A byte above 127 fails whether char is signed or
// not: as a negative value it is below the blank, as a positive one above the ~.
bool printable(std::string_view s) {
  for (char c : s)
    if (c < ' ' || c > '~') return false;
  return true;
}

// from_chars skips no blanks and takes no plus sign, and the whole token must be used up: 12 and
// -5 pass, +5 and 12x do not. A number too large for int fails through ec. v may have been written
// even when the result is false, as with 12x.
bool to_int(const Token& t, int& v) {
  if (t.quoted || t.text.empty()) return false;
  const char* end = t.text.data() + t.text.size();
  const auto [ptr, ec] = std::from_chars(t.text.data(), end, v);
  return ec == std::errc() && ptr == end;
}

// The fixed format refuses exponents: in 1e1 reading stops at the e, so ptr falls short of the
// end. from_chars itself would accept inf and nan, which isfinite turns away.
bool to_float(const Token& t, float& v) {
  if (t.quoted || t.text.empty()) return false;
  const char* end = t.text.data() + t.text.size();
  const auto [ptr, ec] = std::from_chars(t.text.data(), end, v, std::chars_format::fixed);
  return ec == std::errc() && ptr == end && std::isfinite(v);
}

// kTables is both the number of tables and the value for no open table. The three arrays below are
// indexed by these values, so their order must follow the enum.
enum Table { kStates, kCounties, kAreas, kZones, kTables };
constexpr std::string_view kTableName[kTables] = {"states", "counties", "areas", "zones"};
constexpr std::string_view kRowName[kTables] = {"state", "county", "area", "zone"};
constexpr int kTableMax[kTables] = {kMaxStates, kMaxCounties, kMaxAreas, kMaxZones};

// The rows' cross-references, checked when the whole file is read.
struct CountyRow {
  int line;
};
// Keeps the county as the int that was read, since zoncty narrows it to 16 bits: 65537 would be
// stored there as 1, yet cross_check() still sees 65537 and reports it.
struct ZoneRow {
  int line, first, last, county;
};

// Takes the lines in order through line(), then one call of finish(). With no table open a line
// goes to keyword(), otherwise to row(), until an 'end' line closes the table. A problem does not
// stop the reading, so one pass gathers them from the whole text. The region is filled along the
// way and is to be relied on only when no problem was recorded.
class Reader {
 public:
  explicit Reader(Parsed& out) : out_(out), r_(out.region) {}

  void line(int number, std::string_view text) {
    line_ = number;
    std::string problem;
    if (!tokenize(text, tokens_, problem)) {
      // A row that cannot be read still takes its place in the table, so
      // the rows after it are not reported for it.
      if (table_ != kTables && table_ != kZones) take_place(count_[table_]);
      return fail(problem);
    }
    if (tokens_.empty()) return;
    if (table_ != kTables) return row();
    keyword();
  }

  void finish() {
    if (table_ != kTables) {
      line_ = table_line_[table_];
      fail("the " + std::string(kTableName[table_]) + " table has no 'end' line");
    }
    line_ = 0;
    for (int t = 0; t < kTables; ++t)
      if (table_line_[t] == 0) fail("no " + std::string(kTableName[t]) + " table");
    if (grid_line_ == 0) fail("no 'grid' line (where cell 1,1 begins, km east and north)");
    if (counted_line_ == 0) fail("no 'counted-state' line");
    cross_check();
    std::stable_sort(out_.problems.begin(), out_.problems.end(),
                     [](const Problem& a, const Problem& b) { return a.line < b.line; });
  }

 private:
  void fail(std::string text) { out_.problems.push_back({line_, std::move(text)}); }

  // Lines count from 1, so 0 means not seen yet. The line is remembered even when its values then
  // prove bad, so finish() does not also call the setting missing.
  bool setting_once(int& seen, std::string_view name) {
    if (seen != 0) {
      fail("a second '" + std::string(name) + "' line (the first is line " + std::to_string(seen) +
           ")");
      return false;
    }
    seen = line_;
    return true;
  }

  // Wants exactly count tokens from first on, so a surplus one is refused too; what is the whole
  // message for a wrong number of them. On a false result v may be partly written.
  bool ints(std::size_t first, std::size_t count, int* v, std::string_view what) {
    if (tokens_.size() != first + count) {
      fail(std::string(what));
      return false;
    }
    for (std::size_t i = 0; i < count; ++i)
      if (!to_int(tokens_[first + i], v[i])) {
        fail(quoted(tokens_[first + i].text) + " is not a whole number");
        return false;
      }
    return true;
  }

  void keyword() {
    const std::string_view word = tokens_[0].quoted ? std::string_view() : tokens_[0].text;
    for (int t = 0; t < kTables; ++t) {
      if (word != kTableName[t]) continue;
      if (tokens_.size() != 1) return fail("'" + std::string(word) + "' stands alone on its line");
      if (table_line_[t] != 0)
        return fail("a second " + std::string(word) + " table (the first is at line " +
                    std::to_string(table_line_[t]) + ")");
      table_ = static_cast<Table>(t);
      table_line_[t] = line_;
      return;
    }
    int v[2];
    if (word == "grid") {
      if (!setting_once(grid_line_, word) ||
          !ints(1, 2, v, "'grid' takes two numbers: km east and north where cell 1,1 begins"))
        return;
      // Both numbers must pass before either is stored. 390 and 4295 pass; 392 does not, as 392 %
      // 5 is 2. Multiples of 5 keep the integer division in east_offset() and north_offset()
      // exact.
      for (int k = 0; k < 2; ++k)
        if (v[k] % kCellKm != 0 || v[k] < -100000 || v[k] > 100000)
          return fail("the grid begins at " + std::to_string(v[k]) +
                      " km: a multiple of 5 km within 100000 km");
      r_.grid_west_km = v[0];
      r_.grid_south_km = v[1];
    } else if (word == "counted-state") {
      if (setting_once(counted_line_, word) &&
          ints(1, 1, v, "'counted-state' takes one state code"))
        r_.counted_state = v[0];
    } else if (word == "excluded-county") {
      if (setting_once(excluded_line_, word) &&
          ints(1, 1, v, "'excluded-county' takes one county code (0: none)"))
        r_.excluded_county = v[0];
    } else if (word == "crs") {
      if (!setting_once(crs_line_, word)) return;
      if (tokens_.size() < 2) return fail("'crs' takes the CRS: an EPSG code or a PROJ string");
      std::string crs;
      for (std::size_t i = 1; i < tokens_.size(); ++i) {
        if (tokens_[i].quoted) return fail("the CRS is written without double quotes");
        crs += (i > 1 ? " " : "") + std::string(tokens_[i].text);
      }
      if (!printable(crs)) return fail("the CRS holds a character that is not printable");
      if (crs.size() > static_cast<std::size_t>(kMaxCrs))
        return fail("the CRS is longer than " + std::to_string(kMaxCrs) + " characters");
      std::copy(crs.begin(), crs.end(), r_.crs_text.begin());
      r_.crs_length = static_cast<int>(crs.size());
    } else if (word == "end") {
      fail("'end' without a table to close");
    } else {
      fail("unknown line " + quoted(tokens_[0].text) +
           " (grid, counted-state, excluded-county, crs, states, counties, areas, zones)");
    }
  }

  // A label token: at most 8 printable characters; a shorter one right-aligned.
  bool label(std::size_t at, Label& into, std::string_view what) {
    const Token& t = tokens_[at];
    if (!t.quoted) {
      fail(std::string(what) + " " + quoted(t.text) + " is not between double quotes");
      return false;
    }
    if (t.text.size() > static_cast<std::size_t>(kLabelWidth)) {
      fail(std::string(what) + " \"" + std::string(t.text) +
           "\" is longer than the reports' 8 columns");
      return false;
    }
    if (!printable(t.text)) {
      fail(std::string(what) + " holds a character that is not printable");
      return false;
    }
    // Blanks first, then the text against the right end: BUCKS has five characters and starts at
    // index 8 - 5 = 3. An empty label becomes eight blanks. After a failure above, the label keeps
    // its former content.
    into.fill(' ');
    std::copy(t.text.begin(), t.text.end(), into.end() - static_cast<long>(t.text.size()));
    return true;
  }

  // The code of a row: the next in order, within the table's limit.
  bool code(int& c) {
    const std::string row(kRowName[table_]);
    if (!to_int(tokens_[0], c)) {
      fail(quoted(tokens_[0].text) + " is not a " + row + " code");
      return false;
    }
    // Order is checked before the limit: after states 1 and 2, a 4 is refused because 3 is due. A
    // code that passes both tests lies between 1 and the table's maximum, so the row functions may
    // index the region's arrays with it.
    const int due = count_[table_] + 1;
    if (c != due) {
      fail(row + " " + std::to_string(c) + " where " + row + " " + std::to_string(due) +
           " is due: codes run 1, 2, 3, ... in order");
      return false;
    }
    if (c > kTableMax[table_]) {
      fail(row + " " + std::to_string(c) + " is beyond the " + std::to_string(kTableMax[table_]) +
           " " + std::string(kTableName[table_]) + " the programs hold");
      return false;
    }
    count_[table_] = c;
    return true;
  }

  void row() {
    if (!tokens_[0].quoted && tokens_[0].text == "end") {
      if (tokens_.size() != 1) return fail("'end' stands alone on its line");
      if (count_[table_] == 0) {
        line_ = table_line_[table_];
        fail("the " + std::string(kTableName[table_]) + " table is empty");
      }
      table_ = kTables;
      return;
    }
    // The row functions advance count_ through code(). An unchanged count shows that the row
    // failed before its code was accepted, and take_place() then advances it; otherwise the next
    // correct row would be refused as out of order.
    const int before = count_[table_];
    if (table_ == kStates) state_row();
    if (table_ == kCounties) county_row();
    if (table_ == kAreas) area_row();
    if (table_ == kZones) return zone_row();
    // A row of states, counties or areas, good or not, is the next code's.
    if (count_[table_] == before) take_place(before);
  }

  // Raises the region's own count as well, so that a row elsewhere naming this code is not
  // reported as pointing outside the table. The minimum keeps the count within the arrays when a
  // table has too many rows: a fifth state leaves it at 4.
  void take_place(int before) {
    const int c = std::min(before + 1, kTableMax[table_]);
    count_[table_] = c;
    (table_ == kStates ? r_.states : table_ == kCounties ? r_.counties : r_.areas) = c;
  }

  void state_row() {
    if (tokens_.size() != 2) return fail("a state row is: code \"label\"");
    int c;
    if (!code(c)) return;
    r_.states = c;
    label(1, r_.state_label[c], "state " + std::to_string(c) + "'s label");
  }

  void county_row() {
    if (tokens_.size() != 4 && tokens_.size() != 6) {
      if (tokens_.size() < 4)
        return fail("a county row is: code state area \"label\" [off-network speed, area type]");
      return fail("a county row gives both its off-network speed and area type, or neither");
    }
    int c;
    if (!code(c)) return;
    r_.counties = c;
    const std::string name = "county " + std::to_string(c);
    int v[2];
    for (int k = 0; k < 2; ++k)
      if (!to_int(tokens_[1 + k], v[k]))
        return fail(name + "'s " + (k == 0 ? "state " : "area ") + quoted(tokens_[1 + k].text) +
                    " is not a whole number");
    r_.ctyst[c] = v[0];
    r_.county_area[c] = v[1];
    if (!label(3, r_.county_label[c], name + "'s label")) return;
    // Only a county whose row is whole is checked against the other tables.
    if (tokens_.size() == 4) {
      county_line_[c] = line_;
      return;
    }
    if (c > kMaxOffNetCounties)
      return fail(name + " has an off-network speed and area type: only counties 1 to " +
                  std::to_string(kMaxOffNetCounties) + " can");
    float speed;
    int type;
    if (!to_float(tokens_[4], speed) || speed < 0.0f || speed > 55.0f)
      return fail(name + "'s off-network speed " + quoted(tokens_[4].text) +
                  " is not a number of mph from 0 to 55");
    if (!to_int(tokens_[5], type) || type < 1 || type > 6)
      return fail(name + "'s off-network area type " + quoted(tokens_[5].text) + " is not 1 to 6");
    r_.has_offnet[c] = true;
    r_.offspd[c] = speed;
    r_.offat[c] = type;
    county_line_[c] = line_;
  }

  void area_row() {
    // Tested before the number of tokens, so that a row with its code and two labels but no file
    // name, which has three tokens, gets the more exact message.
    if (tokens_.size() >= 2 && tokens_[1].quoted) return fail("an area row without its file name");
    if (tokens_.size() != 4)
      return fail("an area row is: code file \"page label\" \"title label\"");
    int c;
    if (!code(c)) return;
    r_.areas = c;
    const std::string name = "area " + std::to_string(c);
    const std::string_view file = tokens_[1].text;
    if (file.size() > static_cast<std::size_t>(kMaxFileName))
      return fail(name + "'s file name is longer than " + std::to_string(kMaxFileName) +
                  " characters");
    if (!printable(file) || file.find('/') != std::string_view::npos)
      return fail(name + "'s file name is not a plain name of printable characters");
    FileName& f = r_.area_file[c];
    std::copy(file.begin(), file.end(), f.text.begin());
    f.length = static_cast<int>(file.size());
    if (label(2, r_.area_label[c], name + "'s page label"))
      label(3, r_.area_title_label[c], name + "'s title-page label");
  }

  void zone_row() {
    int v[3];
    if (!ints(0, 3, v, "a zone row is: first last county")) return;
    const int due = count_[kZones] + 1;
    if (v[0] != due) {
      fail("zones from " + std::to_string(v[0]) + " where zone " + std::to_string(due) +
           " is due: the ranges follow one another from zone 1");
      // With zone 13 due, the row 14 18 3 is reported and the count moves on to 18, so a following
      // row from 19 is accepted instead of being reported as well. A last zone below the one due
      // or beyond 72 leaves the count alone.
      if (v[1] >= due && v[1] <= kMaxZones) count_[kZones] = v[1];
      return;
    }
    if (v[1] < v[0])
      return fail("zones " + std::to_string(v[0]) + " to " + std::to_string(v[1]) +
                  ": the last is below the first");
    if (v[1] > kMaxZones)
      return fail("zone " + std::to_string(v[1]) + " is beyond the " + std::to_string(kMaxZones) +
                  " factor zones the programs hold");
    count_[kZones] = v[1];
    r_.zones = v[1];
    zone_rows_.push_back({line_, v[0], v[1], v[2]});
    for (int z = v[0]; z <= v[1]; ++z) r_.zoncty[z] = static_cast<std::int16_t>(v[2]);
  }

  void cross_check() {
    for (int c = 1; c <= r_.counties; ++c) {
      line_ = county_line_[c];
      // A line of 0 marks a county whose row was not accepted whole. Its fault is already
      // reported, and its state or area may never have been stored.
      if (line_ == 0) continue;
      const std::string name = "county " + std::to_string(c);
      if (r_.ctyst[c] < 1 || r_.ctyst[c] > r_.states)
        fail(name + " names state " + std::to_string(r_.ctyst[c]) +
             ", which the states table does not hold");
      if (r_.county_area[c] < 1 || r_.county_area[c] > r_.areas)
        fail(name + " names area " + std::to_string(r_.county_area[c]) +
             ", which the areas table does not hold");
    }
    for (const ZoneRow& z : zone_rows_) {
      line_ = z.line;
      const std::string zones =
          z.first == z.last ? "zone " + std::to_string(z.first)
                            : "zones " + std::to_string(z.first) + " to " + std::to_string(z.last);
      const std::string lie = z.first == z.last ? " lies in county " : " lie in county ";
      // The second test passes over a county whose row was faulty, since it may lack its
      // off-network data for that reason alone. The bound must come before has_offnet, which ends
      // at county 12 while counties run to 14.
      if (z.county < 1 || z.county > r_.counties)
        fail(zones + lie + std::to_string(z.county) + ", which the counties table does not hold");
      else if (county_line_[z.county] != 0 &&
               (z.county > kMaxOffNetCounties || !r_.has_offnet[z.county]))
        fail(zones + lie + std::to_string(z.county) +
             ", which has no off-network speed and area type");
    }
    if (counted_line_ != 0 && (r_.counted_state < 1 || r_.counted_state > r_.states)) {
      line_ = counted_line_;
      fail("the counted state " + std::to_string(r_.counted_state) + " is not in the states table");
    }
    if (excluded_line_ != 0 && r_.excluded_county != 0 &&
        (r_.excluded_county < 1 || r_.excluded_county > r_.counties)) {
      line_ = excluded_line_;
      fail("the excluded county " + std::to_string(r_.excluded_county) +
           " is not in the counties table");
    }
  }

  Parsed& out_;
  Region& r_;
  std::vector<Token> tokens_;
  int line_ = 0;
  Table table_ = kTables;  // the table being read; kTables: none
  int table_line_[kTables] = {};
  // The last code taken in each table; for zones, the last zone covered by the ranges so far.
  int count_[kTables] = {};
  int county_line_[kMaxCounties + 1] = {};
  std::vector<ZoneRow> zone_rows_;
  int grid_line_ = 0, counted_line_ = 0, excluded_line_ = 0, crs_line_ = 0;
};

}  // namespace

Parsed parse(std::string_view text) {
  Parsed out;
  Reader reader(out);
  int number = 0;
  // A final newline starts no extra line, and a last line without one is still read. Empty text
  // gives no lines at all, and finish() then reports what is missing.
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(at, end - at);
    // tokenize() does not treat a carriage return as a blank, so from a file with Windows line
    // ends it would stay on the last word, and end would not be recognised.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    reader.line(++number, line);
    at = end + 1;
  }
  reader.finish();
  return out;
}

}  // namespace region
