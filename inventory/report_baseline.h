// The comparison with a baseline run of the same region: vmtfile diff's
// figures by county and class, by hour and in total (this run as B, the
// baseline as A), its change map by cell, and the inputs whose digests
// differ between the two run records.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "inventory/report_data.h"
#include "inventory/report_html.h"

namespace inventory {

// One row of vmtfile diff's table, as it writes it.
struct DiffRow {
  std::string table, county, fclass, hour, east, north, measure, a, b, change, percent;
};

struct Baseline {
  std::string dir;  // absolute
  nlohmann::ordered_json record;
  std::string vmt = "region.vmt";
  std::string note;  // why the comparison is not shown, or what is missing
  bool same_records = false;
  std::vector<DiffRow> rows;
  std::string change_svg;
  std::vector<std::string> differing_inputs;  // "NAME: why"
};

void gather_baseline(const std::string& dir, const ReportData& run, PictureDir& pictures,
                     Baseline& baseline);

// The section of the page.
std::string baseline_section(const ReportData& run, const Baseline& baseline);

}  // namespace inventory
