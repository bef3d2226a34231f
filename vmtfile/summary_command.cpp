// vmtfile summary: VMT, vehicle-hours and average speed by county and
// functional class over the whole day, and by hour of the day, as text, CSV
// or JSON. Every figure comes from the stored integers (travel_sums.h).
#include <cstdio>
#include <nlohmann/json.hpp>

#include "chosen_region.h"
#include "commands.h"
#include "figures.h"
#include "travel_json.h"
#include "travel_sums.h"
#include "vmt_reader.h"

namespace vmtfile {

namespace {

// The one set of tables behind all three formats. run_summary clears it, fills it and calls finish
// on it before a writer reads it; the writers only read. It is set up at compile time, so it does
// not depend on the order in which static objects are built.
constinit TravelTables sums;

// Indexed by class code, with the name of the total at 0.
const char* const kClassNames[kClassSlots] = {"all", "freeway", "arterial", "local"};
// The classes, then their total: the order of every table.
constexpr int kClassOrder[kClassSlots] = {1, 2, 3, kAllClasses};

// --- text

// The figures of a row, after its key columns.
void text_figures(OutputFile& out, const TravelSum& s) {
  // The widths here must stay those of text_head, or the figures leave their headings. At these
  // widths a row is 77 characters with its newline, well inside the buffer. The speed is asked for
  // only when has_speed is true; otherwise a dash holds the column. The temporary strings live
  // until snprintf returns, so their c_str pointers stay good for the call.
  char text[200];
  std::snprintf(text, sizeof text, "%10llu  %16s  %16s  %9s  %17s\n",
                static_cast<unsigned long long>(s.records), hundredths_text(s.vmt).c_str(),
                hours_text(s.hours).c_str(), s.has_speed() ? speed_text(s.speed()).c_str() : "-",
                hundredths_text(s.vmt_without_speed()).c_str());
  out.put(text);
}

// A row of the hour table: the hour, an empty class column, the figures.
void text_line(OutputFile& out, const std::string& label, const char* sub, const TravelSum& s) {
  char key[64];
  std::snprintf(key, sizeof key, "%6s  %-8s  ", label.c_str(), sub);
  out.put(key);
  text_figures(out, s);
}

// A row of the county table: the county, its name in the region (as wide as
// the region's labels), the class, the figures.
void county_line(OutputFile& out, const std::string& county, const std::string& name,
                 const char* fclass, const TravelSum& s) {
  // The star takes the name's width from the argument before it, so the column follows
  // kLabelWidth. The other parts of the key take 20 characters, which leaves 43 for the name
  // before snprintf cuts the line.
  char key[64];
  std::snprintf(key, sizeof key, "%6s  %-*s  %-8s  ", county.c_str(), region::kLabelWidth,
                name.c_str(), fclass);
  out.put(key);
  text_figures(out, s);
}

// The heading of the figures, after the key columns' headings.
void text_head(OutputFile& out, const std::string& keys) {
  char head[200];
  std::snprintf(head, sizeof head, "%s%10s  %16s  %16s  %9s  %17s\n", keys.c_str(), "records",
                "VMT", "vehicle-hours", "avg speed", "VMT without speed");
  out.put(head);
}

void write_text(OutputFile& out, const std::string& name, const region::Region& region) {
  out.put("VMT file: " + name + "\n");
  out.put("records: " + std::to_string(sums.all[kAllClasses].records) + "\n");
  out.put("\nDaily VMT, vehicle-hours and average speed by county and functional class\n\n");
  char keys[64];
  std::snprintf(keys, sizeof keys, "%6s  %-*s  %-8s  ", "county", region::kLabelWidth, "name",
                "class");
  text_head(out, keys);
  for (int c = 1; c <= kCounties; ++c) {
    // A county without records is left out, but one that is shown gets all its class rows, also
    // those with no records.
    if (sums.county[c][kAllClasses].records == 0) continue;
    // This name is the county's and hides the parameter of the same name, the input file's, inside
    // the loop.
    const std::string county = std::to_string(c), name = county_name(region, c);
    for (int k = 1; k <= kClasses; ++k)
      county_line(out, county, name, kClassNames[k], sums.county[c][k]);
    county_line(out, county, name, "all", sums.county[c][kAllClasses]);
  }
  // The row and the note that explains it below depend on the same test, so neither appears
  // without the other.
  if (sums.other.records > 0) county_line(out, "other", "", "-", sums.other);
  for (int k = 1; k <= kClasses; ++k) county_line(out, "all", "", kClassNames[k], sums.all[k]);
  county_line(out, "all", "", "all", sums.all[kAllClasses]);
  if (sums.other.records > 0)
    out.put("\n(\"other\": records whose county is outside 1-14 or class outside 1-3)\n");

  out.put("\nVMT, vehicle-hours and average speed by hour of the day\n\n");
  std::snprintf(keys, sizeof keys, "%6s  %-8s  ", "hour", "");
  text_head(out, keys);
  // All the hours are listed, also empty ones, unlike the counties above.
  for (int h = 1; h <= kHours; ++h) text_line(out, std::to_string(h), "", sums.hour[h]);
  if (sums.hour[kOtherHour].records > 0) text_line(out, "other", "", sums.hour[kOtherHour]);
  // The same sum closes both tables, so their totals agree.
  text_line(out, "all", "", sums.all[kAllClasses]);
  if (sums.hour[kOtherHour].records > 0)
    out.put("\n(\"other\": records whose hour is outside 1-24)\n");
  out.put(
      "\nVMT is the exact sum of the stored hundredths. Vehicle-hours are VMT / speed of\n"
      "each record with a speed above 0; average speed is the VMT of those records over\n"
      "their vehicle-hours; the VMT of records without a speed above 0 is shown apart.\n");
}

// --- CSV

void csv_line(OutputFile& out, const char* table, const std::string& county, const char* fclass,
              const std::string& hour, const TravelSum& s) {
  // The nine fields follow the header in write_csv and must change with it. Both tables share that
  // header: a county row starts as county_class,3,freeway and leaves the hour empty, an hour row
  // starts as hour,,,7 with county and class empty. Without a speed the field stays empty, where
  // the text table has a dash. Lines end in CR LF, the usual line end of CSV.
  out.put(std::string(table) + "," + county + "," + fclass + "," + hour + "," +
          std::to_string(s.records) + "," + hundredths_text(s.vmt) + "," + hours_text(s.hours) +
          "," + (s.has_speed() ? speed_text(s.speed()) : "") + "," +
          hundredths_text(s.vmt_without_speed()) + "\r\n");
}

void write_csv(OutputFile& out) {
  out.put("table,county,class,hour,records,vmt,vehicle_hours,average_speed,vmt_without_speed\r\n");
  for (int c = 1; c <= kCounties; ++c) {
    if (sums.county[c][kAllClasses].records == 0) continue;
    for (int k : kClassOrder)
      csv_line(out, "county_class", std::to_string(c), kClassNames[k], "", sums.county[c][k]);
  }
  if (sums.other.records > 0) csv_line(out, "county_class", "other", "other", "", sums.other);
  for (int k : kClassOrder) csv_line(out, "county_class", "all", kClassNames[k], "", sums.all[k]);
  for (int h = 1; h <= kHours; ++h) csv_line(out, "hour", "", "", std::to_string(h), sums.hour[h]);
  if (sums.hour[kOtherHour].records > 0)
    csv_line(out, "hour", "", "", "other", sums.hour[kOtherHour]);
  csv_line(out, "hour", "", "", "all", sums.all[kAllClasses]);
}

// --- JSON

nlohmann::json classes_json(const TravelSum (&row)[kClassSlots]) {
  nlohmann::json j;
  // Starts at 0, so the total is written under the key "all" beside the classes.
  for (int k = 0; k <= kClasses; ++k) j[kClassNames[k]] = travel_json(row[k]);
  return j;
}

void write_json(OutputFile& out, const std::string& name, const region::Region& region) {
  // The default nlohmann object keeps its keys sorted, so the order of the assignments below does
  // not show in the output.
  nlohmann::json j;
  j["file"] = name;
  j["records"] = sums.all[kAllClasses].records;
  // Made an array at once, so that a file without records gives an empty list and not null.
  j["counties"] = nlohmann::json::array();
  for (int c = 1; c <= kCounties; ++c) {
    if (sums.county[c][kAllClasses].records == 0) continue;
    nlohmann::json row = classes_json(sums.county[c]);
    row["county"] = c;
    // A county the region does not have has no name.
    row["name"] = c <= region.counties ? nlohmann::json(county_name(region, c)) : nlohmann::json();
    j["counties"].push_back(row);
  }
  // Written even when it holds no records, unlike the "other" rows of the text and the CSV, so a
  // reader of the JSON can count on the key.
  j["other_counties"] = travel_json(sums.other);
  j["all_counties"] = classes_json(sums.all);
  j["hours"] = nlohmann::json::array();
  for (int h = 1; h <= kHours; ++h) {
    nlohmann::json row = travel_json(sums.hour[h]);
    row["hour"] = h;
    j["hours"].push_back(row);
  }
  j["other_hours"] = travel_json(sums.hour[kOtherHour]);
  j["total"] = travel_json(sums.all[kAllClasses]);
  out.put(json_text(j, 2));
  out.put('\n');
}

}  // namespace

// The output is opened only after the whole input has been read and summed, so a failed read
// leaves no output file begun. The region gives names to the counties; it does not choose which
// records are summed.
int run_summary(const Options& options) {
  ChosenRegion chosen;
  if (!choose_region(options, chosen)) return 1;
  // Every run sums from nothing, also a second one in the same process.
  sums = TravelTables{};
  VmtReader in;
  if (!in.open(options.input)) return 1;
  CodeCache codes;
  // The first callback takes a stretch of the file's bytes at once, the second a single record.
  // Both add to the same tables and share one code cache, which must outlive the call because they
  // hold it by reference.
  if (!in.each_run([&codes](const unsigned char* at,
                            std::size_t n) { sums.add_run<true, false>(at, n, codes); },
                   [&codes](const VmtRecord& r) { sums.add_to_codes(r, codes.of(r.pcodes)); }))
    return 1;
  sums.finish();
  OutputFile out;
  if (!open_output(out, options.output, in)) return 1;
  if (options.format == Format::csv)
    write_csv(out);
  else if (options.format == Format::json)
    write_json(out, options.input, chosen.tables);
  else
    write_text(out, options.input, chosen.tables);
  return finish_output(out) ? 0 : 1;
}

}  // namespace vmtfile
