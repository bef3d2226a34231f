// The table of inventory links as CSV (RFC 4180: a header row, CR LF line
// ends; every field is a number or a fixed token, so none needs quotes), and
// the summary of the table.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "inventory/links_row.h"
#include "outputs/output_file.h"

namespace inventory {

// The columns, in their order; the GIS features use the same names.
enum Column : int {
  col_record,
  col_anode,
  col_bnode,
  col_facility_read,
  col_facility,
  col_area_type,
  col_zone,
  col_lanes,
  col_capacity,
  col_volume,
  col_factored_volume,
  col_county,
  col_state,
  col_class,
  col_distance,
  col_status,
  col_reason,
  col_segments,
  col_cells_outside,
  col_records,
  col_daily_vmt,
  col_daily_vehicle_hours,
  col_warning,
  col_records_outside_reported_grid,
  kColumns
};

inline constexpr std::string_view kColumnNames[kColumns] = {"record",
                                                            "anode",
                                                            "bnode",
                                                            "facility_read",
                                                            "facility",
                                                            "area_type",
                                                            "zone",
                                                            "lanes",
                                                            "capacity",
                                                            "volume",
                                                            "factored_volume",
                                                            "county",
                                                            "state",
                                                            "class",
                                                            "distance",
                                                            "status",
                                                            "reason",
                                                            "segments",
                                                            "cells_outside",
                                                            "records",
                                                            "daily_vmt",
                                                            "daily_vehicle_hours",
                                                            "warning",
                                                            "records_outside_reported_grid"};

// The warning of a link that wrote records outside the 33 x 41 grid of the
// reports, which emisinv refuses (the check and inventory run fail on
// them); "" for none.
inline constexpr std::string_view kOutsideReportedGrid = "outside_reported_grid";
inline std::string_view warning_token(const LinkRow& r) {
  return r.records_outside_grid > 0 ? kOutsideReportedGrid : std::string_view();
}

// The numbers of the rows are written as number_text/number_text.h does:
// integers as std::to_chars, the VMT from its hundredths, real values
// rounded to hundredths.
void write_links_csv(outputs::OutputFile& out, std::span<const LinkRow> rows);

// Counts by status and by reason, records and VMT by functional class.
struct LinkTotals {
  long status[kRowStatuses] = {};
  long reason[kRowReasons] = {};
  long rows = 0;
  long records = 0;
  long outside_grid_links = 0;         // links with the warning outside_reported_grid
  long outside_grid_records = 0;       // their records outside the reported grid
  std::int64_t pvmt_by_class[4] = {};  // index 0: all classes
  double hours_by_class[4] = {};
};

LinkTotals total_links(std::span<const LinkRow> rows);

// The summary as text lines.
std::string summary_text(const LinkTotals& totals, std::string_view cards);

}  // namespace inventory
