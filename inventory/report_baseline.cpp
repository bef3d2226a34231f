#include "inventory/report_baseline.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "vmtfile/commands.h"

namespace inventory {

namespace fs = std::filesystem;

namespace {

std::vector<std::string> split_csv_line(const std::string& line) {
  // vmtfile diff's fields are numbers and fixed tokens: no quotes.
  std::vector<std::string> fields;
  std::size_t at = 0;
  for (;;) {
    const std::size_t comma = line.find(',', at);
    fields.push_back(line.substr(at, comma == std::string::npos ? comma : comma - at));
    if (comma == std::string::npos) return fields;
    at = comma + 1;
  }
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

void gather_baseline(const std::string& dir, const ReportData& run, PictureDir& pictures,
                     Baseline& b) {
  b.dir = dir;
  std::ifstream in(fs::path(dir) / "run.json", std::ios::binary);
  if (in) {
    std::stringstream text;
    text << in.rdbuf();
    b.record = nlohmann::ordered_json::parse(text.str(), nullptr, false);
    if (b.record.is_discarded() || !b.record.is_object()) b.record = nullptr;
  }
  if (!b.record.is_object()) {
    b.note = "The baseline " + dir + " has no readable run.json.";
    return;
  }
  if (b.record.contains("options") && b.record["options"].is_object())
    b.vmt = b.record["options"].value("vmt", b.vmt);

  // The inputs by name, digest against digest.
  std::map<std::string, std::string> base_inputs;
  if (b.record.contains("inputs") && b.record["inputs"].is_array())
    for (const auto& f : b.record["inputs"])
      if (f.is_object()) base_inputs[f.value("name", "?")] = f.value("sha256", "");
  for (const InputState& s : run.inputs) {
    const auto it = base_inputs.find(s.name);
    if (it == base_inputs.end())
      b.differing_inputs.push_back(s.name + ": not an input of the baseline");
    else if (it->second != s.sha256)
      b.differing_inputs.push_back(s.name + ": SHA-256 " + s.sha256 + " here, " + it->second +
                                   " in the baseline");
  }
  for (const auto& [name, digest] : base_inputs) {
    bool here = false;
    for (const InputState& s : run.inputs) here = here || s.name == name;
    if (!here) b.differing_inputs.push_back(name + ": an input of the baseline only");
  }

  const std::string a_vmt = (fs::path(dir) / b.vmt).string();
  const std::string b_vmt = (fs::path(run.dir) / run.vmt).string();
  std::error_code ec;
  if (!fs::is_regular_file(a_vmt, ec) || !fs::is_regular_file(b_vmt, ec)) {
    b.note = "The comparison needs both VMT files: " + a_vmt + " and " + b_vmt + ".";
    return;
  }
  if (!pictures.ok()) {
    b.note = "No scratch directory for the comparison.";
    return;
  }
  // vmtfile's own diff and change map, written to scratch files.
  vmtfile::Options diff;
  diff.input = a_vmt;
  diff.second = b_vmt;
  diff.output = pictures.file("diff") + ".csv";
  diff.format = vmtfile::Format::csv;
  const int status = vmtfile::run_diff(diff);
  if (status == 2) {
    b.note = "vmtfile diff could not compare " + a_vmt + " with " + b_vmt + ".";
    return;
  }
  b.same_records = status == 0;
  std::istringstream table(read_file(diff.output));
  std::string line;
  std::getline(table, line);  // the header
  while (std::getline(table, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::vector<std::string> f = split_csv_line(line);
    if (f.size() != 11) continue;
    b.rows.push_back({f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7], f[8], f[9], f[10]});
  }
  vmtfile::Options map;
  map.input = a_vmt;
  map.second = b_vmt;
  map.output = pictures.file("change");
  map.diff = true;
  if (vmtfile::run_map(map) == 0) b.change_svg = read_file(map.output);
}

}  // namespace inventory

namespace inventory {

namespace {

// The rows of one of diff's tables, each key with its three measures.
struct Keyed {
  std::string key1, key2;
  const DiffRow* measure[3] = {};  // vmt, vehicle_hours, average_speed
};

std::vector<Keyed> keyed(const Baseline& b, std::string_view table) {
  std::vector<Keyed> out;
  for (const DiffRow& r : b.rows) {
    if (r.table != table) continue;
    const std::string k1 = table == "hour" ? r.hour : r.county;
    const std::string k2 = table == "hour" ? "" : r.fclass;
    if (out.empty() || out.back().key1 != k1 || out.back().key2 != k2) out.push_back({k1, k2});
    const int m = r.measure == "vmt" ? 0 : r.measure == "vehicle_hours" ? 1 : 2;
    out.back().measure[m] = &r;
  }
  return out;
}

std::string td(const std::string& text) { return "<td class=\"n\">" + html(text) + "</td>"; }

std::string diff_table(const Baseline& b, const char* id, const char* caption,
                       std::string_view table) {
  const bool by_hour = table == "hour";
  std::string s = std::string("<table id=\"") + id + "\">\n<caption>" + caption +
                  "</caption>\n<thead>\n<tr>" +
                  (by_hour ? "<th scope=\"col\" rowspan=\"2\">hour</th>"
                           : "<th scope=\"col\" rowspan=\"2\">county</th><th scope=\"col\" "
                             "rowspan=\"2\">class</th>") +
                  "<th scope=\"colgroup\" colspan=\"4\">VMT (vehicle-miles)</th>"
                  "<th scope=\"colgroup\" colspan=\"4\">vehicle-hours</th>"
                  "<th scope=\"colgroup\" colspan=\"3\">average speed (mph)</th></tr>\n<tr>";
  for (int m = 0; m < 3; ++m) {
    s += "<th scope=\"col\">baseline</th><th scope=\"col\">this run</th><th scope=\"col\">"
         "change</th>";
    if (m < 2) s += "<th scope=\"col\">change %</th>";
  }
  s += "</tr>\n</thead>\n<tbody>\n";
  for (const Keyed& k : keyed(b, table)) {
    const bool total = k.key1 == "all" && (by_hour || k.key2 == "all");
    s += std::string(total ? "<tr class=\"total\">" : "<tr>") + "<th scope=\"row\">" +
         html(k.key1) + "</th>" + (by_hour ? "" : "<td>" + html(k.key2) + "</td>");
    for (int m = 0; m < 3; ++m) {
      const DiffRow* r = k.measure[m];
      s += r ? td(r->a) + td(r->b) + td(r->change) + (m < 2 ? td(r->percent) : "")
             : std::string(m < 2 ? "<td></td><td></td><td></td><td></td>"
                                 : "<td></td><td></td><td></td>");
    }
    s += "</tr>\n";
  }
  return s + "</tbody>\n</table>\n";
}

}  // namespace

std::string baseline_section(const ReportData& run, const Baseline& b) {
  std::string s = "<section id=\"baseline\">\n<h2>Against the baseline</h2>\n";
  s += "<p>This run: <span class=\"mono\">" + html(run.dir) +
       "</span>; the baseline: "
       "<span class=\"mono\">" +
       html(b.dir) +
       "</span>. The changes are vmtfile diff's: the "
       "baseline's VMT file as A, this run's as B, change = B - A (the VMT files as they hold "
       "it, before emisinv's seasonal factors and its choice of state and county).</p>\n";
  s += "<h3>Inputs that differ</h3>\n";
  if (b.differing_inputs.empty()) {
    s += "<p id=\"inputs-differ\">The two runs read the same inputs (by SHA-256).</p>\n";
  } else {
    s += "<ul id=\"inputs-differ\">\n";
    for (const std::string& line : b.differing_inputs)
      s += "<li class=\"mono\">" + html(line) + "</li>\n";
    s += "</ul>\n";
  }
  if (!b.note.empty()) return s + "<p class=\"alert\">" + html(b.note) + "</p>\n</section>\n";
  s += std::string("<p>") +
       (b.same_records ? "The two VMT files hold the same records." : "The two VMT files differ.") +
       "</p>\n";
  s += diff_table(b, "diff-total", "In total", "total");
  s += diff_table(b, "diff-county-class", "By county and functional class", "county_class");
  s += diff_table(b, "diff-hour", "By hour of the day", "hour");
  if (b.change_svg.empty()) {
    s += "<p class=\"note\">The change map could not be drawn.</p>\n";
  } else {
    s += "<figure>\n" +
         inline_svg(b.change_svg, "map-change", "Change in daily VMT by grid cell",
                    "Each cell with travel in either run coloured by the change of its daily VMT "
                    "from the baseline to this run, on a scale centred on 0 (one hue for more, "
                    "another for less).") +
         "\n<figcaption>Change in daily VMT by grid cell, baseline to this run</figcaption>\n"
         "</figure>\n";
  }
  return s + "</section>\n";
}

}  // namespace inventory
