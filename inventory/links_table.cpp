#include "inventory/links_table.h"

#include <bit>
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

// The numbers are made in registers and stored eight bytes at a time, which
// may run past the number into the room behind it (what follows overwrites
// it): bytes written one by one and read back in wider loads would stall.
static_assert(std::endian::native == std::endian::little);

void store8(char* p, std::uint64_t bytes) { std::memcpy(p, &bytes, 8); }

// The eight digits of v below 10^8, leading zeros kept, the first in the
// lowest byte; before the digits are made characters.
std::uint64_t eight_digits(std::uint64_t v) {
  // Two halves of four digits, the first in the lower word; each in pairs
  // (x / 100 exact below 10^4), each pair in digits (x / 10 exact below 100).
  std::uint64_t x = v / 10000 | (v % 10000) << 32;
  std::uint64_t y = (x * 10486) >> 20 & 0x0000007F0000007Full;
  x = y | (x - y * 100) << 16;
  y = (x * 103) >> 10 & 0x000F000F000F000Full;
  return y | (x - y * 10) << 8;
}

constexpr std::uint64_t kZeros = 0x3030303030303030ull;

// v below 10^8 without leading zeros, as std::to_chars writes it.
char* put_short(char* p, std::uint64_t v) {
  const std::uint64_t d = eight_digits(v);
  const int leading = v == 0 ? 7 : std::countr_zero(d) >> 3;
  store8(p, (d | kZeros) >> (8 * leading));
  return p + 8 - leading;
}

void put_pair(char* p, unsigned v) { std::memcpy(p, kPairs + 2 * v, 2); }

// v below 10^4, from the table of pairs: the row's numbers are mostly short,
// and a pair is found in fewer dependent steps than the eight digits.
char* put_small(char* p, unsigned v) {
  if (v < 10) {
    *p = static_cast<char>('0' + v);
    return p + 1;
  }
  if (v < 100) {
    put_pair(p, v);
    return p + 2;
  }
  const unsigned high = v / 100;
  if (high < 10) {
    *p = static_cast<char>('0' + high);
    put_pair(p + 1, v % 100);
    return p + 3;
  }
  put_pair(p, high);
  put_pair(p + 2, v % 100);
  return p + 4;
}

char* put_unsigned(char* p, std::uint64_t v) {
  constexpr std::uint64_t k8 = 100000000;
  if (v < 10000) return put_small(p, static_cast<unsigned>(v));
  if (v < k8) {
    const auto low = static_cast<unsigned>(v % 10000);
    p = put_small(p, static_cast<unsigned>(v / 10000));
    put_pair(p, low / 100);
    put_pair(p + 2, low % 100);
    return p + 4;
  }
  if (v < k8 * k8) {
    p = put_short(p, v / k8);
  } else {
    p = put_short(p, v / (k8 * k8));
    store8(p, eight_digits(v / k8 % k8) | kZeros);
    p += 8;
  }
  store8(p, eight_digits(v % k8) | kZeros);
  return p + 8;
}

// Hundredths with two places.
char* put_unsigned_hundredths(char* p, std::uint64_t v) {
  p = put_unsigned(p, v / 100);
  p[0] = '.';
  put_pair(p + 1, static_cast<unsigned>(v % 100));
  return p + 3;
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

// The row's numbers, each at most 24 characters and its stores' overrun.
char* row_int(char* p, int v) {
  std::uint64_t u = static_cast<std::uint32_t>(v);
  if (v < 0) {
    *p++ = '-';
    u = std::uint64_t{0} - static_cast<std::uint64_t>(std::int64_t{v});
  }
  return put_unsigned(p, u);
}

char* row_hundredths(char* p, std::int64_t hundredths) {
  std::uint64_t v = static_cast<std::uint64_t>(hundredths);
  if (hundredths < 0) {
    *p++ = '-';
    v = 0 - v;
  }
  return put_unsigned_hundredths(p, v);
}

char* row_real(char* p, double v) {
  if (!in_hundredths(v)) return std::to_chars(p, p + 64, v).ptr;
  return row_hundredths(p, nearest_integer(v * 100.0));
}

// The tokens, each padded for one fixed-size copy, and their lengths.
constexpr std::size_t kTokenRoom = 24;
struct Token {
  char text[kTokenRoom];
  std::uint8_t size;
};

constexpr Token token_of(std::string_view t) {
  Token k{};
  for (std::size_t i = 0; i < t.size(); ++i) k.text[i] = t[i];
  k.size = static_cast<std::uint8_t>(t.size());
  return k;
}

char* put_token(char* p, const Token& t) {
  std::memcpy(p, t.text, kTokenRoom);
  return p + t.size;
}

}  // namespace

char* put_real(char* p, char* end, double v) {
  if (!in_hundredths(v)) return std::to_chars(p, end, v).ptr;
  return put_hundredths(p, end, nearest_integer(v * 100.0));
}

char* put_hundredths(char* p, char* /*end*/, std::int64_t hundredths) {
  // Exactly its characters: made with the overrun, then copied.
  char scratch[48];
  const char* const last = row_hundredths(scratch, hundredths);
  for (const char* c = scratch; c != last; ++c) *p++ = *c;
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
