// What the report page shows, gathered from a finished run's directory: the
// run record, the inputs checked against it, and the figures the programs'
// own code computes again: netinv's link pass watched through its
// observer, emisinv's VMT pass with each record's figures by cell and hour.
#pragma once

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "emisinv/vmt_pass.h"
#include "inventory/grid_sums.h"
#include "inventory/links_source.h"
#include "inventory/links_table.h"
#include "inventory/report_html.h"
#include "inventory/run_digest.h"
#include "region/region.h"

namespace inventory {

// An input as run.json recorded it and as it is now.
struct InputState {
  std::string name;
  bool recorded = false;  // run.json gave its size and digest
  std::uint64_t size = 0;
  std::string sha256;
  std::optional<FileDigest> now;  // nothing when it cannot be read now
  bool changed() const { return recorded && (!now || now->sha256 != sha256); }
};

struct FreeSums {
  void operator()(GridSums* s) const;
};

struct ReportData {
  std::string dir;                // absolute
  nlohmann::ordered_json record;  // run.json; null when there is none
  std::string record_problem;     // why there is none, or why it could not be read
  std::string cards = "TRNPLN.IN", vmt = "region.vmt", report = "REPORT.PRT";
  std::vector<InputState> inputs;
  std::vector<std::string> changed;        // a line for each input that differs from the record
  std::vector<std::string> changed_files;  // their names (the VMT file too)

  // The run's region: DIR's REGION, else the built-in one. With problems,
  // neither pass is run again.
  region::Region region = region::builtin();
  bool has_region = false;
  std::string region_problem;  // the first of REGION's problems, as a line

  // The links, when netinv's link pass could be run again.
  std::string links_note;  // why they are not shown
  std::unique_ptr<LinkCollection> links;
  LinkTotals link_totals;
  std::string links_svg;

  // The emissions, when emisinv's VMT pass could be run again.
  std::string emissions_note;
  bool have_emissions = false;
  emisinv::Sums sums{};
  std::unique_ptr<GridSums, FreeSums> grid;
  double hourly[kHours + 1][kClasses + 1][kQuantities] = {};  // by hour, class slot, quantity
  int nox_peak = 0;
  std::string map_vmt, map_nox, map_nox_peak;  // SVG documents
};

// The travel emisinv counts in `r`: "state 2, not county 10" (`joint` ", not ").
std::string counted_travel(const region::Region& r, std::string_view joint = ", not ");

// The name of a step of the record ("netinv", "check", "emisinv") and
// whether it ran and succeeded.
bool step_succeeded(const ReportData& data, std::string_view step);

// Reads run.json and REGION in `dir` (absolute) and checks the digest of
// each input and of the VMT file. A pass whose files changed is not run
// again.
void read_run(const std::string& dir, ReportData& data);

// Runs the link pass (in the run's directory, the working directory by
// then) and draws the links map.
void gather_links(ReportData& data, PictureDir& pictures);

// Runs the VMT pass on the run's VMT file, sums the day by hour and class
// and draws the grid maps.
void gather_emissions(ReportData& data, PictureDir& pictures);

}  // namespace inventory
