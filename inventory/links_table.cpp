#include "inventory/links_table.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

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

namespace {

// The digits of 0 to 99 in pairs.
constexpr char kPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

void put_pair(char* p, unsigned v) {
  p[0] = kPairs[2 * v];
  p[1] = kPairs[2 * v + 1];
}

// The digits of `v`, as std::to_chars writes them, put from the last
// before `last`; where they begin.
char* unsigned_back(char* last, std::uint64_t v) {
  while (v >= 100) {
    last -= 2;
    put_pair(last, static_cast<unsigned>(v % 100));
    v /= 100;
  }
  if (v >= 10) {
    last -= 2;
    put_pair(last, static_cast<unsigned>(v));
  } else {
    *--last = static_cast<char>('0' + v);
  }
  return last;
}

// Hundredths with two places, the same way.
char* hundredths_back(char* last, std::uint64_t v) {
  last -= 2;
  put_pair(last, static_cast<unsigned>(v % 100));
  *--last = '.';
  return unsigned_back(last, v / 100);
}

// The nearest integer, halves away from zero, as llround; |x| below 2^53,
// where x less its integer part is exact.
std::int64_t nearest_integer(double x) {
  const auto whole = static_cast<std::int64_t>(x);
  const double rest = x - static_cast<double>(whole);
  return whole + (rest >= 0.5) - (rest <= -0.5);
}

// Within 2^53 / 100 the hundredths of a real value are an exact integer;
// beyond, and for inf and nan, the library's shortest form.
bool in_hundredths(double v) { return std::fabs(v) < 9.0e13; }

// The row's numbers: put behind a scratch area and moved in one fixed-size
// copy, which may overrun the number into the row's room (the next field
// overwrites it). At most 23 characters and a sign.
constexpr std::size_t kNumberRoom = 24;

char* move_number(char* p, const char* first, const char* last) {
  std::memcpy(p, first, kNumberRoom);
  return p + (last - first);
}

char* row_int(char* p, int v) {
  std::uint64_t u = static_cast<std::uint32_t>(v);
  if (v < 0) {
    *p++ = '-';
    u = std::uint64_t{0} - static_cast<std::uint64_t>(std::int64_t{v});
  }
  char scratch[2 * kNumberRoom];
  char* const last = scratch + kNumberRoom;
  return move_number(p, unsigned_back(last, u), last);
}

char* row_hundredths(char* p, std::int64_t hundredths) {
  std::uint64_t v = static_cast<std::uint64_t>(hundredths);
  if (hundredths < 0) {
    *p++ = '-';
    v = 0 - v;
  }
  char scratch[2 * kNumberRoom];
  char* const last = scratch + kNumberRoom;
  return move_number(p, hundredths_back(last, v), last);
}

char* row_real(char* p, double v) {
  if (!in_hundredths(v)) return std::to_chars(p, p + 64, v).ptr;
  return row_hundredths(p, nearest_integer(v * 100.0));
}

// The tokens, each padded for one fixed-size copy, and their lengths.
struct Token {
  char text[kNumberRoom];
  std::uint8_t size;
};

constexpr Token token_of(std::string_view t) {
  Token k{};
  for (std::size_t i = 0; i < t.size(); ++i) k.text[i] = t[i];
  k.size = static_cast<std::uint8_t>(t.size());
  return k;
}

char* put_token(char* p, const Token& t) {
  std::memcpy(p, t.text, kNumberRoom);
  return p + t.size;
}

}  // namespace

char* put_real(char* p, char* end, double v) {
  if (!in_hundredths(v)) return std::to_chars(p, end, v).ptr;
  return put_hundredths(p, end, nearest_integer(v * 100.0));
}

char* put_hundredths(char* p, char* /*end*/, std::int64_t hundredths) {
  std::uint64_t v = static_cast<std::uint64_t>(hundredths);
  if (hundredths < 0) {
    *p++ = '-';
    v = 0 - v;
  }
  char scratch[kNumberRoom];
  char* const last = scratch + kNumberRoom;
  const char* first = hundredths_back(last, v);
  while (first != last) *p++ = *first++;
  return p;
}

namespace {

// One row; a field the program never derived for the record is empty.
void write_row(outputs::OutputFile& out, const LinkRow& r, const Token* status,
               const Token* reason) {
  // 22 fields, each at most 24 characters and its copy's overrun; the
  // library's form of a real value beyond the hundredths takes fewer.
  char* p = out.room(1024);
  p = row_int(p, r.record);
  *p++ = ',';
  p = row_int(p, r.anode);
  *p++ = ',';
  p = row_int(p, r.bnode);
  *p++ = ',';
  p = row_int(p, r.facility_read);
  *p++ = ',';
  if (r.stored) p = row_int(p, r.facility);
  *p++ = ',';
  p = row_int(p, r.area);
  *p++ = ',';
  p = row_int(p, r.zone);
  *p++ = ',';
  p = row_int(p, r.lanes);
  *p++ = ',';
  if (r.stored) p = row_real(p, r.capacity);
  *p++ = ',';
  p = row_real(p, r.volume);
  *p++ = ',';
  if (r.derived) {
    p = row_real(p, r.factored_volume);
    *p++ = ',';
    p = row_int(p, r.county);
    *p++ = ',';
    p = row_int(p, r.state);
    *p++ = ',';
    p = row_int(p, r.fclass);
    *p++ = ',';
  } else {
    p = put_token(p, token_of(",,,,"));
  }
  p = row_real(p, r.distance);
  *p++ = ',';
  p = put_token(p, status[static_cast<int>(r.status)]);
  *p++ = ',';
  p = put_token(p, reason[static_cast<int>(r.reason)]);
  if (r.stored) {
    *p++ = ',';
    p = row_int(p, r.segments);
    *p++ = ',';
    p = row_int(p, r.cells_outside);
    *p++ = ',';
    p = row_int(p, r.records);
    *p++ = ',';
    p = row_hundredths(p, r.pvmt);
    *p++ = ',';
    p = row_real(p, r.vehicle_hours);
  } else {
    p = put_token(p, token_of(",,,,,"));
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
  for (const LinkRow& r : rows) write_row(out, r, status, reason);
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
