// The baseline run gathered: its record, the inputs that differ, and
// vmtfile diff's own table and change map of the two VMT files.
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

// Empty fields are kept, so positions stay fixed: "a,,b" gives three fields, a trailing comma
// gives a last empty one, and an empty line gives a single empty field.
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

// A file that cannot be opened reads as an empty string. For the diff table that means no rows,
// for the change map an empty change_svg, which the page section reports.
std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

// Each early return sets b.note, which the section prints in place of the tables and the map. The
// input comparison comes before the checks on the VMT files, so its result is shown even when
// those files cannot be compared.
void gather_baseline(const std::string& dir, const ReportData& run, PictureDir& pictures,
                     Baseline& b) {
  b.dir = dir;
  std::ifstream in(fs::path(dir) / "run.json", std::ios::binary);
  if (in) {
    std::stringstream text;
    text << in.rdbuf();
    // With its last argument false, parse returns a discarded value on bad JSON rather than
    // throwing; that and any JSON other than an object are reset to null, which the next test
    // catches.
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
  // An entry without a digest is kept with an empty one, so it still counts as an input of the
  // baseline but differs from any digest of this run.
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
  // The loop above finds new and altered inputs; this one goes the other way and finds those that
  // this run no longer has.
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
  // Status 0 means equal records and 2 a failed comparison; what remains is taken as a finished
  // comparison that found differences.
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
    // DiffRow takes exactly eleven fields, so a line of another width is passed over, and f[0] to
    // f[10] below are always in range.
    if (f.size() != 11) continue;
    b.rows.push_back({f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7], f[8], f[9], f[10]});
  }
  vmtfile::Options map;
  map.input = a_vmt;
  map.second = b_vmt;
  map.output = pictures.file("change");
  map.diff = true;
  // A failed map leaves b.note empty on purpose of the page: the tables are still shown, with a
  // line saying that the map is absent.
  if (vmtfile::run_map(map) == 0) b.change_svg = read_file(map.output);
}

}  // namespace inventory
