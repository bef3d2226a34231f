// vmtfile summary: VMT, vehicle-hours and average speed by county and
// functional class over the whole day, and by hour of the day.
#include <cstdio>

#include "commands.h"
#include "file_io.h"
#include "record_pass.h"
#include "vmt_values.h"

namespace vmtfile {

namespace {

struct Sum {
  double vmt = 0.0;
  double hours = 0.0;
  std::uint64_t records = 0;

  void add(float vmt_in, float speed) {
    vmt += vmt_in;
    // A record without a positive speed has no travel time to add.
    if (speed > 0.0f) hours += vmt_in / speed;
    ++records;
  }
};

// Slot 0 of each class row is the total over the classes; class slots 1-3.
constexpr int kAllClasses = 0;
constexpr int kClassSlots = kClasses + 1;
constexpr int kOtherHour = kHours + 1;

struct Sums {
  Sum county[kCounties + 1][kClassSlots];  // counties 1-14
  Sum other;                               // county or class out of range
  Sum all[kClassSlots];                    // every county, by class
  Sum hour[kHours + 2];                    // hours 1-24, slot 25 the others
};

Sums sums;

class Summing final : public RecordVisitor {
 public:
  void record(std::uint64_t, const vmtrecord::VmtRecord&, const vmtrecord::VmtFields& f) override {
    const bool county_ok = f.county >= 1 && f.county <= kCounties;
    const bool class_ok = f.fclass >= 1 && f.fclass <= kClasses;
    if (county_ok && class_ok) {
      sums.county[f.county][f.fclass].add(f.vmt, f.speed);
      sums.county[f.county][kAllClasses].add(f.vmt, f.speed);
    } else {
      sums.other.add(f.vmt, f.speed);
    }
    if (class_ok) sums.all[f.fclass].add(f.vmt, f.speed);
    sums.all[kAllClasses].add(f.vmt, f.speed);
    const int h = f.hour >= 1 && f.hour <= kHours ? f.hour : kOtherHour;
    sums.hour[h].add(f.vmt, f.speed);
  }
};

const char* const kClassNames[kClassSlots] = {"all", "freeway", "arterial", "local"};

void put_line(Output& out, const char* label, const char* sub, const Sum& s) {
  char text[160];
  char speed[24] = "-";
  if (s.hours != 0.0) std::snprintf(speed, sizeof speed, "%.2f", s.vmt / s.hours);
  std::snprintf(text, sizeof text, "%6s  %-8s  %10llu  %16.2f  %14.2f  %9s\n", label, sub,
                static_cast<unsigned long long>(s.records), s.vmt, s.hours, speed);
  out.put(text);
}

void write_summary(Output& out, const std::string& name) {
  out.put("VMT file: " + name + "\n");
  out.put("records: " + std::to_string(sums.all[kAllClasses].records) + "\n");
  out.put("\nDaily VMT, vehicle-hours and average speed by county and functional class\n\n");
  char head[160];
  std::snprintf(head, sizeof head, "%6s  %-8s  %10s  %16s  %14s  %9s\n", "county", "class",
                "records", "VMT", "vehicle-hours", "avg speed");
  out.put(head);
  for (int c = 1; c <= kCounties; ++c) {
    if (sums.county[c][kAllClasses].records == 0) continue;
    const std::string label = std::to_string(c);
    for (int k = 1; k <= kClasses; ++k)
      put_line(out, label.c_str(), kClassNames[k], sums.county[c][k]);
    put_line(out, label.c_str(), "all", sums.county[c][kAllClasses]);
  }
  if (sums.other.records > 0) put_line(out, "other", "-", sums.other);
  for (int k = 1; k <= kClasses; ++k) put_line(out, "all", kClassNames[k], sums.all[k]);
  put_line(out, "all", "all", sums.all[kAllClasses]);
  if (sums.other.records > 0)
    out.put("\n(\"other\": records whose county is outside 1-14 or class outside 1-3)\n");

  out.put("\nVMT, vehicle-hours and average speed by hour of the day\n\n");
  std::snprintf(head, sizeof head, "%6s  %-8s  %10s  %16s  %14s  %9s\n", "hour", "", "records",
                "VMT", "vehicle-hours", "avg speed");
  out.put(head);
  for (int h = 1; h <= kHours; ++h) put_line(out, std::to_string(h).c_str(), "", sums.hour[h]);
  if (sums.hour[kOtherHour].records > 0) put_line(out, "other", "", sums.hour[kOtherHour]);
  put_line(out, "all", "", sums.all[kAllClasses]);
  if (sums.hour[kOtherHour].records > 0)
    out.put("\n(\"other\": records whose hour is outside 1-24)\n");
  out.put(
      "\nVehicle-hours are VMT / speed for records with a speed above 0; average speed is\n"
      "VMT / vehicle-hours.\n");
}

}  // namespace

int run_summary(const Options& options) {
  Summing summing;
  if (read_vmt_file(options.input, summing) != 0) return 1;
  Output out;
  if (!open_output(out, options.input, options.output)) return 1;
  write_summary(out, options.input);
  return finish_output(out, options.output) ? 0 : 1;
}

}  // namespace vmtfile
