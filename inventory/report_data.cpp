/*
 * Reads the state of a finished run and computes its figures again for the report page. read_run
 * comes first: it loads the region and run.json, settles the file names, and compares the files'
 * present digests with the recorded ones. gather_links and gather_emissions then each go through a
 * chain of checks on that result, and on the first that fails they leave a note and return. When
 * the checks pass they run netinv's link pass or emisinv's VMT pass and turn the results into
 * totals and SVG pictures. All of it is kept in one ReportData.
 */
#include "inventory/report_data.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "emisinv/region.h"
#include "emisinv/run_state.h"
#include "inventory/grid_map.h"
#include "inventory/grid_pass.h"
#include "inventory/links_map.h"
#include "region/region_file.h"
#include "vmtfile/svg_map.h"

namespace inventory {

namespace fs = std::filesystem;

// The sums come from calloc in gather_emissions, so they must go back through free and not delete.
void FreeSums::operator()(GridSums* s) const { std::free(s); }

namespace {

// The inputs in the order the run reads them, when no record names them.
std::vector<std::string> default_inputs(const ReportData& d) {
  // Depends on d.cards and d.region, so the region must be read before this is called. The area
  // files are numbered from 1.
  std::vector<std::string> names{d.cards,        "VEHFACT", "OFFNET",
                                 "MHOURPCT.FAC", "ZFACT",   std::string(emisinv::kSeasonalFile)};
  for (int a = 1; a <= d.region.areas; ++a) names.emplace_back(d.region.area_file[a].view());
  if (d.has_region) names.emplace_back(region::kRegionFile);
  return names;
}

// Only the first problem is kept. While region_problem is set, d.region keeps its earlier value,
// and both gather functions refuse to run their passes.
void read_region(ReportData& d) {
  const region::Parsed found = region::region_in_dir(d.dir, d.has_region);
  if (found.problems.empty())
    d.region = found.region;
  else
    d.region_problem = region::problem_line(region::kRegionFile, found.problems.front());
}

// Any key that is absent or not a string gives the fallback, so an odd record does not make the
// JSON library throw here.
std::string text_of(const nlohmann::ordered_json& j, const char* key, std::string fallback) {
  return j.is_object() && j.contains(key) && j[key].is_string() ? j[key].get<std::string>()
                                                                : fallback;
}

// The error_code form reports a failed lookup as false instead of throwing.
bool exists(const ReportData& d, const std::string& name) {
  std::error_code ec;
  return fs::is_regular_file(fs::path(d.dir) / name, ec);
}

}  // namespace

// The joint goes between the two parts as it is, so it must bring its own blanks. An excluded
// county of 0 means none, and the text is then the state alone.
std::string counted_travel(const region::Region& r, std::string_view joint) {
  std::string s = "state " + std::to_string(r.counted_state);
  if (r.excluded_county != 0)
    s += std::string(joint) + "county " + std::to_string(r.excluded_county);
  return s;
}

// The first entry with the step's name decides. A missing record, a missing step and a step
// without a result all count as not succeeded.
bool step_succeeded(const ReportData& data, std::string_view step) {
  if (!data.record.is_object() || !data.record.contains("steps")) return false;
  for (const auto& s : data.record["steps"])
    if (s.is_object() && s.value("step", "") == step) return s.value("succeeded", false);
  return false;
}

// Fills the parts of d that the gather functions check, so it has to run before them, and once per
// ReportData, since it appends to its lists. A missing or bad run.json is no failure:
// record_problem says why and the default names stand in.
void read_run(const std::string& dir, ReportData& d) {
  d.dir = dir;
  read_region(d);
  const fs::path path = fs::path(dir) / "run.json";
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    d.record_problem =
        "There is no run.json: the run was interrupted before its record was written, or "
        "inventory run has not run here.";
  } else {
    std::stringstream text;
    text << in.rdbuf();
    d.record = nlohmann::ordered_json::parse(text.str(), nullptr, false);
    if (d.record.is_discarded() || !d.record.is_object()) {
      d.record = nullptr;
      d.record_problem = "run.json is not a run record (it is not a JSON object).";
    }
  }
  // These names must be settled before the inputs and the VMT file are looked up, as both use
  // them.
  if (d.record.is_object() && d.record.contains("options")) {
    const auto& o = d.record["options"];
    d.cards = text_of(o, "cards", d.cards);
    d.vmt = text_of(o, "vmt", d.vmt);
    d.report = text_of(o, "report", d.report);
  }
  if (d.record.is_object() && d.record.contains("inputs") && d.record["inputs"].is_array()) {
    for (const auto& f : d.record["inputs"]) {
      InputState s;
      s.name = text_of(f, "name", "?");
      // An entry counts as recorded only with both a digest and an unsigned size; otherwise just
      // its name is kept, without figures to compare.
      if (f.contains("sha256") && f["sha256"].is_string() && f.contains("size") &&
          f["size"].is_number_unsigned()) {
        s.recorded = true;
        s.sha256 = f["sha256"].get<std::string>();
        s.size = f["size"].get<std::uint64_t>();
      }
      d.inputs.push_back(s);
    }
  } else {
    // Without a list in the record the inputs are named from the defaults and the region, none of
    // them marked as recorded.
    for (const std::string& name : default_inputs(d)) {
      InputState s;
      s.name = name;
      d.inputs.push_back(s);
    }
  }
  // The VMT file the passes read is an output of the run: checked as well.
  InputState vmt;
  // Kept out of d.inputs because the run wrote this file; it joins the inputs only for the check
  // below.
  vmt.name = d.vmt;
  if (d.record.is_object() && d.record.contains("outputs") && d.record["outputs"].is_array())
    for (const auto& f : d.record["outputs"])
      if (f.is_object() && f.value("name", "") == d.vmt && f.contains("sha256") &&
          f["sha256"].is_string() && f.contains("size") && f["size"].is_number_unsigned()) {
        vmt.recorded = true;
        vmt.sha256 = f["sha256"].get<std::string>();
        vmt.size = f["size"].get<std::uint64_t>();
      }
  // These pointers lead into d.inputs, so nothing may be added to that vector until the loop is
  // done. Going through pointers also leaves each input's new digest in d.inputs, and lets the
  // loop tell the VMT file by its address, to say "wrote" instead of "read".
  std::vector<InputState*> checked;
  for (InputState& s : d.inputs) checked.push_back(&s);
  checked.push_back(&vmt);
  for (InputState* s : checked) {
    s->now = digest_file((fs::path(dir) / s->name).string());
    // A changed file goes into two lists: its bare name for first_changed to search, and a full
    // sentence for the user. An empty s->now means that the file could not be digested, so its
    // sentence has only the recorded figures.
    if (!s->changed()) continue;
    d.changed_files.push_back(s->name);
    d.changed.push_back(
        s->now ? s->name + " has changed since the run (now " + std::to_string(s->now->size) +
                     " bytes, SHA-256 " + s->now->sha256 + "; the run " +
                     (s == &vmt ? "wrote " : "read ") + std::to_string(s->size) + " bytes, " +
                     s->sha256 + ")"
               : s->name + " cannot be read now (the run " + (s == &vmt ? "wrote " : "read ") +
                     std::to_string(s->size) + " bytes, " + s->sha256 + ")");
  }
}

namespace {

// The first of `names` that changed since the run, or "".
std::string first_changed(const ReportData& d, const std::vector<std::string>& names) {
  // The order of names decides which file a note mentions when several have changed.
  for (const std::string& name : names)
    if (std::find(d.changed_files.begin(), d.changed_files.end(), name) != d.changed_files.end())
      return name;
  return "";
}

}  // namespace

// The checks run from the record to the step, the region and the files, so the note names the most
// basic obstacle. Each return before the pass leaves d.links unset and the reason in links_note.
void gather_links(ReportData& d, PictureDir& pictures) {
  if (!d.record.is_object()) {
    d.links_note = "Without a run record the links are not computed.";
    return;
  }
  if (!step_succeeded(d, "netinv")) {
    d.links_note = "netinv did not succeed in this run, so its link pass is not run again.";
    return;
  }
  if (!d.region_problem.empty()) {
    d.links_note = "The region file has problems (" + d.region_problem +
                   "), so netinv's link pass is not run again.";
    return;
  }
  std::vector<std::string> inputs{d.cards, "VEHFACT", "OFFNET", "MHOURPCT.FAC", "ZFACT"};
  if (d.has_region) inputs.emplace_back(region::kRegionFile);
  // Figures of other files would not be the run's (and a file netinv could
  // not read would end the pass).
  if (const std::string name = first_changed(d, inputs); !name.empty()) {
    d.links_note = name + " has changed since the run, so netinv's link pass is not run again.";
    return;
  }
  // Needed besides the check for changes, which knows only the files that read_run went through;
  // an input absent from the record is caught here.
  for (const std::string& name : inputs)
    if (!exists(d, name)) {
      d.links_note = name + " is missing, so the links cannot be computed.";
      return;
    }
  d.links = std::make_unique<LinkCollection>();
  const NetinvState run = fresh_netinv_state();
  if (!run) {
    d.links = nullptr;
    d.links_note = "No memory for netinv's tables.";
    return;
  }
  // The new state does not know this run's region, so it must be set before collect_links works
  // with it.
  run->factors.region = d.region;
  collect_links(d.cards, *run, *d.links);
  d.link_totals = total_links(d.links->rows);
  std::string why;
  d.links_svg = draw_picture(
      pictures,
      [&](outputs::OutputFile& out) {
        write_links_map(out, d.links->rows, d.links->travel, d.cards);
      },
      why);
  // A failed drawing costs only the map: the rows and totals stay, and the note explains the gap.
  if (d.links_svg.empty()) d.links_note = "The links map could not be drawn: " + why;
}

namespace {

// The daily sum of `q` in each cell with travel, drawn by vmtfile's map code.
void draw_daily(PictureDir& pictures, const GridSums& sums, const region::Region& r, Quantity q,
                const std::string& title, const std::string& unit, std::string& svg) {
  auto grid = std::make_unique<vmtfile::MapGrid>();
  int drawn = 0;
  for (int e = 1; e <= kGridX; ++e)
    for (int n = 1; n <= kGridY; ++n) {
      // Whether a cell is drawn depends on travel and not on the sum, so a cell with travel whose
      // daily quantity is 0 is still drawn, while one without travel stays blank. One hour with
      // travel is enough.
      bool travel = false;
      double v = 0.0;
      for (int h = 1; h <= kHours; ++h) {
        travel = travel || has_travel(sums, h, kTotalSlot, e, n);
        v += sum_at(sums, q, h, kTotalSlot, e, n);
      }
      if (!travel) continue;
      grid->value[e][n] = v;
      grid->drawn[e][n] = true;
      ++drawn;
    }
  vmtfile::MapText text;
  text.title = title;
  text.subtitle = std::to_string(drawn) + " cells with travel; travel emisinv counts (" +
                  counted_travel(r) + ")";
  text.unit = unit;
  std::string why;
  svg = draw_picture(
      pictures, [&](outputs::OutputFile& out) { vmtfile::write_svg_map(out, *grid, text); }, why);
}

}  // namespace

// Follows the same pattern as gather_links, with the VMT file and the emission-factor files as
// inputs. have_emissions turns true only after the pass has succeeded, so emissions_note holds the
// reason whenever it returns early.
void gather_emissions(ReportData& d, PictureDir& pictures) {
  if (!d.record.is_object()) {
    d.emissions_note = "Without a run record the emissions are not computed.";
    return;
  }
  if (!step_succeeded(d, "emisinv")) {
    d.emissions_note = "emisinv did not succeed in this run: there is no report to show.";
    return;
  }
  if (!d.region_problem.empty()) {
    d.emissions_note = "The region file has problems (" + d.region_problem +
                       "), so emisinv's VMT pass is not run again.";
    return;
  }
  std::vector<std::string> inputs{d.vmt, std::string(emisinv::kSeasonalFile)};
  for (int a = 1; a <= d.region.areas; ++a) inputs.emplace_back(d.region.area_file[a].view());
  if (d.has_region) inputs.emplace_back(region::kRegionFile);
  if (const std::string name = first_changed(d, inputs); !name.empty()) {
    d.emissions_note = name + " has changed since the run, so emisinv's VMT pass is not run again.";
    return;
  }
  if (!exists(d, d.vmt)) {
    d.emissions_note = "The VMT file " + d.vmt + " is missing.";
    return;
  }
  // calloc gives sums that start at zero without building the large object elsewhere first; the
  // deleter of d.grid frees it.
  d.grid.reset(static_cast<GridSums*>(std::calloc(1, sizeof(GridSums))));
  if (!d.grid) {
    d.emissions_note = "No memory for the grid sums.";
    return;
  }
  // Its county and state sums are those emisinv prints.
  const auto run = std::make_unique<emisinv::RunState>();
  // The region goes in before the pass, and the factors are made from the same region, so both
  // describe the same areas.
  run->region = d.region;
  run->factors = emisinv::EmissionFactors(d.region);
  const GridPassResult pass = fill_grid(d.dir, d.vmt, false, *run, *d.grid);
  if (pass.status != 0) {
    d.emissions_note = "emisinv's VMT pass ends with status " + std::to_string(pass.status) +
                       " on the files as they are now.";
    return;
  }
  // The run state ends with this function, so its sums are copied out for the page.
  d.sums = run->sums;
  d.have_emissions = true;
  const GridSums& g = *d.grid;
  // Adds every cell into totals by hour, slot and quantity. The slot loop includes kClasses, one
  // more than a plain class count. Since it adds to d.hourly, a second call on the same data would
  // double the figures.
  for (int n = 1; n <= kGridY; ++n)
    for (int e = 1; e <= kGridX; ++e)
      for (int h = 1; h <= kHours; ++h)
        for (int slot = 0; slot <= kClasses; ++slot)
          for (int q = 0; q < kQuantities; ++q) d.hourly[h][slot][q] += sum_at(g, q, h, slot, e, n);
  // Must come before the last map, which draws the NOX of this hour.
  d.nox_peak = peak_hour(g, kNox);
  draw_daily(pictures, g, d.region, kVmt, "Daily VMT by grid cell", "vehicle-miles", d.map_vmt);
  draw_daily(pictures, g, d.region, kNox, "Daily NOX by grid cell", "kg", d.map_nox);
  std::string why;
  // The reason for a failed drawing is not passed on here; an empty picture is the only sign of
  // it.
  d.map_nox_peak = draw_picture(
      pictures,
      [&](outputs::OutputFile& out) {
        write_grid_map(out, g, kNox, d.nox_peak,
                       "travel emisinv counts (" + counted_travel(d.region) + ")");
      },
      why);
}

}  // namespace inventory
