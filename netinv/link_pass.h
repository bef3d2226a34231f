// The link pass: every stored link screened in table order, its attributes
// derived, split over the grid and distributed over the hours; then the run
// summary record.
#pragma once

#include "recio/record_file.h"
#include "recio/text_channel.h"

namespace netinv {

struct LinkPassCounts {
  int stored = 0;    // links in the link table
  int bypassed = 0;  // links that failed a screening test
};

// The counts of the last link pass.
extern LinkPassCounts link_pass_counts;

// Resets the cell tables and the counts, then runs the pass over the link
// table. Besides the screening tests, a link is bypassed (counted, with a
// line in the listing) when a node has no node card or lies outside 1 to
// 15000, or when GRIDAL cannot split it (more than 98 grid lines crossed,
// or an end far off the grid).
void run_link_pass(recio::TextChannel& listing, recio::RecordFile& vmt);

// "1  INPUT FILE READ - RECORDS READ -" with the two counts.
void write_run_summary(recio::TextChannel& listing);

}  // namespace netinv
