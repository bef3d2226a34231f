#include "inventory/links_table.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace inventory {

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

char* put_real(char* p, char* end, double v) {
  // Within 2^53 / 100 the hundredths are an exact integer; beyond, and for
  // inf and nan, the library's shortest form.
  if (!(std::fabs(v) < 9.0e13)) return std::to_chars(p, end, v).ptr;
  return put_hundredths(p, end, std::llround(v * 100.0));
}

char* put_hundredths(char* p, char* end, std::int64_t hundredths) {
  std::uint64_t v = static_cast<std::uint64_t>(hundredths);
  if (hundredths < 0) {
    *p++ = '-';
    v = 0 - v;
  }
  p = std::to_chars(p, end, v / 100).ptr;
  *p++ = '.';
  *p++ = static_cast<char>('0' + v / 10 % 10);
  *p++ = static_cast<char>('0' + v % 10);
  return p;
}

namespace {

char* put_text(char* p, std::string_view text) {
  for (char c : text) *p++ = c;
  return p;
}

char* put_int(char* p, char* end, int v) { return std::to_chars(p, end, v).ptr; }

// One row; a field the program never derived for the record is empty.
void write_row(outputs::OutputFile& out, const LinkRow& r) {
  // 22 fields; a float in fixed form takes at most 48 characters.
  char* const start = out.room(1024);
  char* const end = start + 1024;
  char* p = start;
  auto sep = [&] { *p++ = ','; };
  p = put_int(p, end, r.record);
  sep();
  p = put_int(p, end, r.anode);
  sep();
  p = put_int(p, end, r.bnode);
  sep();
  p = put_int(p, end, r.facility_read);
  sep();
  if (r.stored) p = put_int(p, end, r.facility);
  sep();
  p = put_int(p, end, r.area);
  sep();
  p = put_int(p, end, r.zone);
  sep();
  p = put_int(p, end, r.lanes);
  sep();
  if (r.stored) p = put_real(p, end, r.capacity);
  sep();
  p = put_real(p, end, r.volume);
  sep();
  if (r.derived) p = put_real(p, end, r.factored_volume);
  sep();
  if (r.derived) p = put_int(p, end, r.county);
  sep();
  if (r.derived) p = put_int(p, end, r.state);
  sep();
  if (r.derived) p = put_int(p, end, r.fclass);
  sep();
  p = put_real(p, end, r.distance);
  sep();
  p = put_text(p, status_token(r.status));
  sep();
  p = put_text(p, reason_token(r.reason));
  if (r.stored) {
    sep();
    p = put_int(p, end, r.segments);
    sep();
    p = put_int(p, end, r.cells_outside);
    sep();
    p = put_int(p, end, r.records);
    sep();
    p = put_hundredths(p, end, r.pvmt);
    sep();
    p = put_real(p, end, r.vehicle_hours);
  } else {
    p = put_text(p, ",,,,,");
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
  for (const LinkRow& r : rows) write_row(out, r);
}

LinkTotals total_links(std::span<const LinkRow> rows) {
  LinkTotals t;
  for (const LinkRow& r : rows) {
    ++t.rows;
    ++t.status[static_cast<int>(r.status)];
    ++t.reason[static_cast<int>(r.reason)];
    t.records += r.records;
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
  for (int i = 1; i < kRowReasons; ++i) {
    if (t.reason[i] == 0) continue;
    std::snprintf(line, sizeof line, "  %-21s %10ld\n",
                  std::string(reason_token(static_cast<RowReason>(i))).c_str(), t.reason[i]);
    s += line;
  }
  std::snprintf(line, sizeof line, "VMT records written by the links %10ld\n", t.records);
  s += line;
  s += "daily VMT by functional class      vehicle-miles  vehicle-hours\n";
  static constexpr const char* kClass[4] = {"all classes", "1 freeway", "2 arterial", "3 local"};
  for (int c : {1, 2, 3, 0}) {
    char vmt[40];
    *put_hundredths(vmt, vmt + sizeof vmt - 1, t.pvmt_by_class[c]) = '\0';
    std::snprintf(line, sizeof line, "  %-22s %20s %14.2f\n", kClass[c], vmt, t.hours_by_class[c]);
    s += line;
  }
  return s;
}

}  // namespace inventory
