// vmtfile diff A B: two scenarios compared by county and functional class,
// by hour and by grid cell: VMT, vehicle-hours and average speed of A and
// of B, the change and the change in per cent; as text or as a long CSV
// table. Exit status 0 when the files hold the same records, 1 when they
// differ, 2 on trouble.
#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>

#include "chosen_region.h"
#include "commands.h"
#include "figures.h"
#include "travel_sums.h"
#include "vmt_reader.h"

namespace vmtfile {

namespace {

constinit TravelTables sums[2];

const char* const kClassNames[kClassSlots] = {"all", "freeway", "arterial", "local"};

enum class Quantity { vmt, hours, speed };
constexpr Quantity kQuantities[] = {Quantity::vmt, Quantity::hours, Quantity::speed};

const char* quantity_name(Quantity q) {
  return q == Quantity::vmt ? "vmt" : q == Quantity::hours ? "vehicle_hours" : "average_speed";
}

// The figures of one quantity of a row; `has` false for a speed without
// vehicle-hours.
struct Figures {
  bool has_a = true, has_b = true;
  std::string a, b, change, percent;  // percent empty when A is 0 or missing
  bool changed = false;
};

// A change that rounds to zero is written without a sign: "0.00", not
// "-0.00".
std::string change_text(std::string text) {
  if (text.size() > 1 && text[0] == '-' && text.find_first_not_of("0.", 1) == std::string::npos)
    text.erase(0, 1);
  return text;
}

std::string percent_text(double change, double a) {
  if (a == 0.0) return "";
  return change_text(decimals_text(100.0 * change / a, 2));
}

Figures figures(Quantity q, const TravelSum& a, const TravelSum& b) {
  Figures f;
  if (q == Quantity::vmt) {
    const std::int64_t change = b.vmt - a.vmt;
    f.a = hundredths_text(a.vmt);
    f.b = hundredths_text(b.vmt);
    f.change = hundredths_text(change);
    f.percent = percent_text(static_cast<double>(change), static_cast<double>(a.vmt));
    f.changed = change != 0;
  } else if (q == Quantity::hours) {
    const double change = b.hours - a.hours;
    f.a = hours_text(a.hours);
    f.b = hours_text(b.hours);
    f.change = change_text(hours_text(change));
    f.percent = percent_text(change, a.hours);
    f.changed = f.a != f.b;
  } else {
    f.has_a = a.has_speed();
    f.has_b = b.has_speed();
    if (f.has_a) f.a = speed_text(a.speed());
    if (f.has_b) f.b = speed_text(b.speed());
    if (f.has_a && f.has_b) {
      const double change = b.speed() - a.speed();
      f.change = change_text(speed_text(change));
      f.percent = percent_text(change, a.speed());
    }
    f.changed = f.has_a != f.has_b || f.a != f.b;
  }
  if (f.change == "-0.00" || f.change == "-0.0000") f.change.erase(0, 1);
  return f;
}

struct Key {
  const char* table;
  std::string county, fclass, hour, east, north;
  std::string label() const {
    if (!east.empty()) return east + " " + north;
    if (!hour.empty()) return hour;
    return county + " " + fclass;
  }
};

// Every row of the comparison, table by table, in order.
template <typename Visit>
void each_row(const char* table, Visit&& visit) {
  const std::string t = table;
  if (t == "county_class") {
    for (int c = 1; c <= kCounties; ++c) {
      if (sums[0].county[c][kAllClasses].records == 0 &&
          sums[1].county[c][kAllClasses].records == 0)
        continue;
      for (int k = 1; k <= kClasses; ++k)
        visit(Key{table, std::to_string(c), kClassNames[k], "", "", ""}, sums[0].county[c][k],
              sums[1].county[c][k]);
      visit(Key{table, std::to_string(c), "all", "", "", ""}, sums[0].county[c][kAllClasses],
            sums[1].county[c][kAllClasses]);
    }
    if (sums[0].other.records > 0 || sums[1].other.records > 0)
      visit(Key{table, "other", "other", "", "", ""}, sums[0].other, sums[1].other);
    for (int k = 1; k <= kClasses; ++k)
      visit(Key{table, "all", kClassNames[k], "", "", ""}, sums[0].all[k], sums[1].all[k]);
    visit(Key{table, "all", "all", "", "", ""}, sums[0].all[kAllClasses], sums[1].all[kAllClasses]);
  } else if (t == "hour") {
    for (int h = 1; h <= kOtherHour; ++h) {
      if (h == kOtherHour && sums[0].hour[h].records == 0 && sums[1].hour[h].records == 0) continue;
      visit(Key{table, "", "", h == kOtherHour ? "other" : std::to_string(h), "", ""},
            sums[0].hour[h], sums[1].hour[h]);
    }
  } else if (t == "cell") {
    for (int e = 1; e <= kEast; ++e)
      for (int n = 1; n <= kNorth; ++n) {
        const TravelSum& a = sums[0].cell(e, n);
        const TravelSum& b = sums[1].cell(e, n);
        if (a.records == 0 && b.records == 0) continue;
        visit(Key{table, "", "", "", std::to_string(e), std::to_string(n)}, a, b);
      }
    if (sums[0].outside_grid().records > 0 || sums[1].outside_grid().records > 0)
      visit(Key{table, "", "", "", "outside", "outside"}, sums[0].outside_grid(),
            sums[1].outside_grid());
  } else {
    visit(Key{table, "all", "all", "all", "", ""}, sums[0].all[kAllClasses],
          sums[1].all[kAllClasses]);
  }
}

constexpr const char* kTables[] = {"county_class", "hour", "cell", "total"};

void write_csv(OutputFile& out) {
  out.put("table,county,class,hour,east,north,measure,a,b,change,change_percent\r\n");
  for (const char* table : kTables)
    each_row(table, [&](const Key& k, const TravelSum& a, const TravelSum& b) {
      for (const Quantity q : kQuantities) {
        const Figures f = figures(q, a, b);
        out.put(std::string(k.table) + "," + k.county + "," + k.fclass + "," + k.hour + "," +
                k.east + "," + k.north + "," + quantity_name(q) + "," + f.a + "," + f.b + "," +
                f.change + "," + f.percent + "\r\n");
      }
    });
}

// Sums that agree in every figure shown (the hours bit for bit) show the
// same text, which need not be formed to tell.
bool same_figures(const TravelSum& a, const TravelSum& b) {
  return a.vmt == b.vmt && a.timed == b.timed &&
         std::bit_cast<std::uint64_t>(a.hours) == std::bit_cast<std::uint64_t>(b.hours);
}

void text_line(OutputFile& out, const std::string& key, const std::string& a, const std::string& b,
               const std::string& change, const std::string& percent) {
  char line[160];
  std::snprintf(line, sizeof line, "%-16s %16s %16s %16s %9s\n", key.c_str(), a.c_str(), b.c_str(),
                change.c_str(), percent.c_str());
  out.put(line);
}

void write_text(OutputFile& out, const Options& options, bool same) {
  out.put("A: " + options.input + " (" + std::to_string(sums[0].all[kAllClasses].records) +
          " records)\n");
  out.put("B: " + options.second + " (" + std::to_string(sums[1].all[kAllClasses].records) +
          " records)\n");
  out.put(same ? "The files hold the same records.\n" : "The files differ.\n");
  const char* const headings[] = {"by county and functional class", "by hour of the day",
                                  "by grid cell (cells that changed)", "in total"};
  const char* const keys[] = {"county class", "hour", "east north", ""};
  const char* const quantity_titles[] = {"VMT", "Vehicle-hours", "Average speed"};
  for (int t = 0; t < 4; ++t) {
    for (int qi = 0; qi < 3; ++qi) {
      const Quantity q = kQuantities[qi];
      out.put(std::string("\n") + quantity_titles[qi] + " " + headings[t] + "\n\n");
      text_line(out, keys[t], "A", "B", "change", "change %");
      std::uint64_t unchanged = 0;
      each_row(kTables[t], [&](const Key& k, const TravelSum& a, const TravelSum& b) {
        if (t == 2 && same_figures(a, b)) {
          ++unchanged;
          return;
        }
        const Figures f = figures(q, a, b);
        if (t == 2 && !f.changed) {
          ++unchanged;
          return;
        }
        text_line(out, t == 3 ? "all" : k.label(), f.has_a ? f.a : "-", f.has_b ? f.b : "-",
                  f.change.empty() ? "-" : f.change, f.percent);
      });
      if (t == 2)
        out.put("(" + std::to_string(unchanged) +
                " cells with travel unchanged; --format csv lists every cell)\n");
    }
  }
  out.put(
      "\nVMT is the exact sum of the stored hundredths; vehicle-hours are VMT / speed of the\n"
      "records with a speed above 0; average speed is the VMT of those records over their\n"
      "vehicle-hours. Change is B - A; change % is empty where A is 0.\n");
}

bool same_record(const VmtRecord& a, const VmtRecord& b) {
  return a.pgrid == b.pgrid && a.pcodes == b.pcodes && a.pvmt == b.pvmt && a.psped == b.psped &&
         a.ph == b.ph;
}

}  // namespace

int run_diff(const Options& options) {
  constexpr int kTrouble = 2;
  // Every run sums from nothing, also a second one in the same process.
  for (TravelTables& s : sums) s = TravelTables{};
  // Nothing here depends on the region; a bad one fails the comparison as
  // it would fail emisinv, and B's being another is told.
  ChosenRegion chosen;
  if (!choose_region(options, chosen)) return kTrouble;
  VmtReader a, b;
  if (!a.open(options.input) || !b.open(options.second)) return kTrouble;
  // Both files in step, record by record: equal when every record is.
  // The usual records are taken in runs from both buffers at once; the rest
  // one by one.
  constexpr std::size_t kRun = 4096;
  bool same = true;
  VmtRecord ra, rb;
  CodeCache codes[2];
  auto add = [&](int file, const VmtRecord& r) __attribute__((always_inline)) {
    const CodeEntry& code = codes[file].of(r.pcodes);
    sums[file].add_to_codes(r, code);
    sums[file].add_to_cells(r, code);
  };
  // While the files agree, B's sums are A's, the same additions in the
  // same order: they are formed once and copied at the first difference
  // (or at the end).
  auto pair = [&](bool more_a, bool more_b) {
    if (same && (more_a != more_b || !same_record(ra, rb))) {
      sums[1] = sums[0];
      codes[1] = codes[0];
      same = false;
    }
    if (more_a) add(0, ra);
    if (more_b && !same) add(1, rb);
  };
  for (;;) {
    const unsigned char* at_a = nullptr;
    const std::size_t na = a.plain_run(at_a, kRun);
    std::size_t i = 0;
    if (same && na > 0) {
      // Bytes of B the same as A's usual records are the same usual records.
      const unsigned char* room = nullptr;
      const std::size_t k = std::min(na, b.plain_room(room));
      if (k > 0 && std::memcmp(at_a, room, k * kPlainBytes) == 0) {
        b.take_plain(k);
        sums[0].add_run<true, true>(at_a, k, codes[0]);
        i = k;
      }
    }
    const unsigned char* at_b = nullptr;
    const std::size_t nb = i < na ? b.plain_run(at_b, na - i) : 0;
    for (std::size_t j = 0; i < na; ++i, ++j) {
      ra = record_from_bytes(vmtrecord::framed_data(at_a + i * kPlainBytes));
      // A's run stays valid while B is read on.
      const bool more_b =
          j < nb ? (rb = record_from_bytes(vmtrecord::framed_data(at_b + j * kPlainBytes)), true)
                 : b.next(rb);
      pair(true, more_b);
    }
    if (na > 0) continue;
    const bool more_a = a.next(ra);
    const bool more_b = b.next(rb);
    if (!more_a && !more_b) break;
    pair(more_a, more_b);
  }
  if (a.failed() || b.failed()) return kTrouble;
  if (same) sums[1] = sums[0];
  sums[0].finish();
  sums[1].finish();
  OutputFile out;
  if (!open_output(out, options.output, a, &b)) return kTrouble;
  if (options.format == Format::csv)
    write_csv(out);
  else
    write_text(out, options, same);
  if (!finish_output(out)) return kTrouble;
  return same ? 0 : 1;
}

}  // namespace vmtfile
