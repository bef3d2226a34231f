// The reports: the grid tables (each behind its switch), the area title
// page, VMT and average speed by county and state, the title page again and
// kilograms of each pollutant by county and state.
#pragma once

#include "emisinv/emission_factors.h"
#include "emisinv/vmt_pass.h"
#include "recio/recio.h"

namespace emisinv {

// The two grid-table switches: set, so a normal run prints neither table.
inline constexpr bool kSuppressGridVmt = true;
inline constexpr bool kSuppressGridPollutants = true;

// Rows per heading block of a grid table, less one.
inline constexpr int kHeadingBlockLimit = 45;

// Counties, states, areas and their labels are the region's.
void print_reports(recio::TextChannel& out, const Sums& sums, const EmissionFactors& factors,
                   bool suppress_grid_vmt, bool suppress_grid_pollutants,
                   const region::Region& r = region::builtin());

// The parts of the reports in their order; the title page shows the
// factors' area titles.
void print_grid_vmt_table(recio::TextChannel& out, const Sums& sums);
void print_grid_pollutant_table(recio::TextChannel& out, const Sums& sums);
void print_area_title_page(recio::TextChannel& out, const EmissionFactors& factors,
                           const region::Region& r = region::builtin());
void print_county_vmt_table(recio::TextChannel& out, const Sums& sums,
                            const region::Region& r = region::builtin());
void print_state_vmt_table(recio::TextChannel& out, const Sums& sums,
                           const region::Region& r = region::builtin());
void print_county_pollutant_table(recio::TextChannel& out, const Sums& sums,
                                  const region::Region& r = region::builtin());
void print_state_pollutant_table(recio::TextChannel& out, const Sums& sums,
                                 const region::Region& r = region::builtin());

// VMT over vehicle-hours, or 0.0 when either is 0.0. County and state sums
// divide in double and keep a single-precision quotient.
float average_speed(double vmt, double hours);
float average_speed(float vmt, float hours);

}  // namespace emisinv
