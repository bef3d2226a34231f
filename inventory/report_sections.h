// The sections of the report page, each a <section> with its id: the run,
// its problems, the county and state tables, the day, the links, the grid.
#pragma once

#include <string>

#include "inventory/report_data.h"

namespace inventory {

// The heading, what the reader must know first (a failure, changed inputs)
// and the list of sections.
std::string top_of_page(const ReportData& data, bool with_baseline);

std::string run_section(const ReportData& data);       // id "run"
std::string problems_section(const ReportData& data);  // id "problems"
std::string tables_section(const ReportData& data);    // id "tables"
std::string day_section(const ReportData& data);       // id "day"
std::string links_section(const ReportData& data);     // id "links"
std::string grid_section(const ReportData& data);      // id "grid"

// A figure of emisinv's report as the report prints it, blanks trimmed:
// thousands of vehicle-miles (-3P,F10.1), a speed (F7.1), kilograms (F10.1).
std::string report_thousands(double vmt);
std::string report_speed(float mph);
std::string report_kg(double kg);

// A label of the region's tables without its padding.
std::string trimmed(std::string_view padded);

}  // namespace inventory
