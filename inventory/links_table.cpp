/*
 * Turns the rows of inventory links into the CSV table, a set of totals and a text summary of
 * those totals. write_links_csv puts the header, prepares the status and reason tokens once, then
 * has write_row lay out one row at a time in room taken from the output file. total_links goes
 * over the rows on its own and fills the LinkTotals that summary_text prints. Status and reason
 * values serve as array indexes throughout, so they must run from 0 without gaps, below
 * kRowStatuses and kRowReasons.
 */
#include "inventory/links_table.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "number_text/number_text.h"

namespace inventory {

// The switch has no default: a status without a case here falls through to "?", which then shows
// in both the CSV and the summary.
std::string_view status_token(RowStatus s) {
  switch (s) {
    case RowStatus::accepted:
      return "accepted";
    case RowStatus::dropped:
      return "dropped";
    case RowStatus::not_stored:
      return "not_stored";
    case RowStatus::bypassed:
      return "bypassed";
    case RowStatus::stopped:
      return "stopped";
  }
  return "?";
}

// The empty text for none leaves the CSV's reason field empty.
std::string_view reason_token(RowReason r) {
  switch (r) {
    case RowReason::none:
      return "";
    case RowReason::no_lanes:
      return "no_lanes";
    case RowReason::no_volume:
      return "no_volume";
    case RowReason::facility_range:
      return "facility_range";
    case RowReason::centroid_connector:
      return "centroid_connector";
    case RowReason::area_type_range:
      return "area_type_range";
    case RowReason::zone_range:
      return "zone_range";
    case RowReason::node_without_card:
      return "node_without_card";
    case RowReason::too_many_grid_lines:
      return "too_many_grid_lines";
    case RowReason::far_off_grid:
      return "far_off_grid";
    case RowReason::fourth_county:
      return "fourth_county";
  }
  return "?";
}

namespace {

using number_text::put_rounded;
using number_text::put_signed;

// The tokens, each padded for one fixed-size copy, and their lengths.
constexpr std::size_t kTokenRoom = 24;
struct Token {
  char text[kTokenRoom];
  std::uint8_t size;
};

// t may have at most kTokenRoom characters, since the loop copies them all; the longest in use,
// outside_reported_grid, has 21.
constexpr Token token_of(std::string_view t) {
  Token k{};
  for (std::size_t i = 0; i < t.size(); ++i) k.text[i] = t[i];
  k.size = static_cast<std::uint8_t>(t.size());
  return k;
}

// Copies all 24 bytes but moves on only by the token's length: after "dropped" p is 7 further, and
// what comes next overwrites the 17 bytes of padding. So 24 bytes must be free at p even for an
// empty token.
char* put_token(char* p, const Token& t) {
  std::memcpy(p, t.text, kTokenRoom);
  return p + t.size;
}

}  // namespace

namespace {

// One row; a field the program never derived for the record is empty.
void write_row(outputs::OutputFile& out, const LinkRow& r, const Token* status, const Token* reason,
               const Token& warning) {
  // The fields, each a number's room or a token's fixed-size copy.
  static_assert(kTokenRoom <= number_text::kRoom && kColumns * (number_text::kRoom + 1) <= 1024);
  // One reservation serves the whole row, and commit then takes the end that p reached. A new
  // column or a wider field must still satisfy the assertion above.
  char* p = out.room(1024);
  p = put_signed(p, r.record);
  *p++ = ',';
  p = put_signed(p, r.anode);
  *p++ = ',';
  p = put_signed(p, r.bnode);
  *p++ = ',';
  p = put_signed(p, r.facility_read);
  *p++ = ',';
  // The comma stays outside the condition, here and at capacity, so that an empty field does not
  // shift the columns after it.
  if (r.stored) p = put_signed(p, r.facility);
  *p++ = ',';
  p = put_signed(p, r.area);
  *p++ = ',';
  p = put_signed(p, r.zone);
  *p++ = ',';
  p = put_signed(p, r.lanes);
  *p++ = ',';
  if (r.stored) p = put_rounded(p, r.capacity);
  *p++ = ',';
  p = put_rounded(p, r.volume);
  *p++ = ',';
  if (r.derived) {
    p = put_rounded(p, r.factored_volume);
    *p++ = ',';
    p = put_signed(p, r.county);
    *p++ = ',';
    p = put_signed(p, r.state);
    *p++ = ',';
    p = put_signed(p, r.fclass);
    *p++ = ',';
  } else {
    // Four empty fields, factored_volume to class, each with the comma after it, as in the other
    // branch.
    p = put_token(p, token_of(",,,,"));
  }
  p = put_rounded(p, r.distance);
  *p++ = ',';
  p = put_token(p, status[static_cast<int>(r.status)]);
  *p++ = ',';
  p = put_token(p, reason[static_cast<int>(r.reason)]);
  if (r.stored) {
    *p++ = ',';
    p = put_signed(p, r.segments);
    *p++ = ',';
    p = put_signed(p, r.cells_outside);
    *p++ = ',';
    p = put_signed(p, r.records);
    *p++ = ',';
    p = number_text::put_hundredths(p, r.pvmt);
    *p++ = ',';
    p = put_rounded(p, r.vehicle_hours);
    *p++ = ',';
    if (r.records_outside_grid > 0) p = put_token(p, warning);
    *p++ = ',';
    p = put_signed(p, r.records_outside_grid);
  } else {
    // Seven commas for the seven columns from segments on: the reason was written without one, so
    // in this part each comma comes before its field.
    p = put_token(p, token_of(",,,,,,,"));
  }
  *p++ = '\r';
  *p++ = '\n';
  out.commit(p);
}

}  // namespace

void write_links_csv(outputs::OutputFile& out, std::span<const LinkRow> rows) {
  for (int c = 0; c < kColumns; ++c) {
    if (c > 0) out.put(',');
    out.put(kColumnNames[c]);
  }
  out.put("\r\n");
  Token status[kRowStatuses];
  Token reason[kRowReasons];
  for (int i = 0; i < kRowStatuses; ++i) status[i] = token_of(status_token(RowStatus(i)));
  for (int i = 0; i < kRowReasons; ++i) reason[i] = token_of(reason_token(RowReason(i)));
  const Token warning = token_of(kOutsideReportedGrid);
  for (const LinkRow& r : rows) write_row(out, r, status, reason, warning);
}

LinkTotals total_links(std::span<const LinkRow> rows) {
  LinkTotals t;
  for (const LinkRow& r : rows) {
    ++t.rows;
    ++t.status[static_cast<int>(r.status)];
    ++t.reason[static_cast<int>(r.reason)];
    t.records += r.records;
    if (r.records_outside_grid > 0) ++t.outside_grid_links;
    t.outside_grid_records += r.records_outside_grid;
    // A class outside 1 to 3 counts only in index 0, the sum over all rows. A row of class 2 with
    // a pvmt of 1250 adds 1250 to both index 2 and index 0; one of class 0 adds only to index 0,
    // so the three classes may sum to less than the total.
    const int c = r.fclass >= 1 && r.fclass <= 3 ? r.fclass : 0;
    if (c != 0) {
      t.pvmt_by_class[c] += r.pvmt;
      t.hours_by_class[c] += r.vehicle_hours;
    }
    t.pvmt_by_class[0] += r.pvmt;
    t.hours_by_class[0] += r.vehicle_hours;
  }
  return t;
}

std::string summary_text(const LinkTotals& t, std::string_view cards) {
  std::string s;
  char line[160];
  auto status = [&](RowStatus st) { return t.status[static_cast<int>(st)]; };
  // Accepted, bypassed and stopped links all count as stored: of 100 rows with 7 dropped and 3 not
  // stored, 90 are.
  const long stored = t.rows - status(RowStatus::dropped) - status(RowStatus::not_stored);
  std::snprintf(line, sizeof line, "inventory links: %ld link records in %.*s\n", t.rows,
                static_cast<int>(cards.size()), cards.data());
  s += line;
  std::snprintf(line, sizeof line, "  stored (RECORDS READ) %10ld\n", stored);
  s += line;
  for (int i = 0; i < kRowStatuses; ++i) {
    std::snprintf(line, sizeof line, "  %-21s %10ld\n",
                  std::string(status_token(static_cast<RowStatus>(i))).c_str(), t.status[i]);
    s += line;
  }
  s += "by reason:\n";
  // Starts at 1 to leave out the rows without a reason; reasons that never occurred get no line.
  for (int i = 1; i < kRowReasons; ++i) {
    if (t.reason[i] == 0) continue;
    std::snprintf(line, sizeof line, "  %-21s %10ld\n",
                  std::string(reason_token(static_cast<RowReason>(i))).c_str(), t.reason[i]);
    s += line;
  }
  std::snprintf(line, sizeof line, "VMT records written by the links %10ld\n", t.records);
  s += line;
  std::snprintf(line, sizeof line,
                "  outside the 33 x 41 grid %16ld  (of %ld links; emisinv refuses them)\n",
                t.outside_grid_records, t.outside_grid_links);
  s += line;
  s += "daily VMT by functional class      vehicle-miles  vehicle-hours\n";
  static constexpr const char* kClass[4] = {"all classes", "1 freeway", "2 arterial", "3 local"};
  // The total over all classes is kept at index 0 but printed last.
  for (int c : {1, 2, 3, 0}) {
    char vmt[40];
    *number_text::put_hundredths(vmt, vmt + sizeof vmt - 1, t.pvmt_by_class[c]) = '\0';
    std::snprintf(line, sizeof line, "  %-22s %20s %14.2f\n", kClass[c], vmt, t.hours_by_class[c]);
    s += line;
  }
  return s;
}

}  // namespace inventory
