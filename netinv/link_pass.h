// The link pass: every stored link screened in table order, its attributes
// derived, split over the grid and distributed over the hours; then the run
// summary record.
#pragma once

#include "netinv/cell_tables.h"
#include "netinv/factor_tables.h"
#include "netinv/network.h"
#include "recio/record_file.h"
#include "recio/text_channel.h"

namespace netinv {

class LinkObserver;

struct LinkPassCounts {
  int stored = 0;    // links in the link table
  int bypassed = 0;  // links that failed a screening test
};

// Runs the pass over the link table into fresh (zero) cell tables and
// returns its counts. Besides the screening tests, a link is bypassed
// (counted, with a line in the listing) when a node has no node card or
// lies outside 1 to 15000, or when GRIDAL cannot split it (more than 98
// grid lines crossed, or an end far off the grid). The observer is told of
// every record written and of every link's fate.
LinkPassCounts run_link_pass(const Network& network, const FactorTables& factors, CellTables& cells,
                             recio::TextChannel& listing, recio::RecordFile& vmt,
                             LinkObserver* observer = nullptr);

// "1  INPUT FILE READ - RECORDS READ -" with the two counts.
void write_run_summary(const LinkPassCounts& counts, recio::TextChannel& listing);

// Grid kilometres of a node that has a node card, as GRIDAL takes them.
inline float east_km(const Network& network, int node) {
  return network.x[node] / 100.0f * 1.6093f;
}
inline float north_km(const Network& network, int node) {
  return (network.y[node] / 100.0f + 2000.0f) * 1.6093f;
}

}  // namespace netinv
