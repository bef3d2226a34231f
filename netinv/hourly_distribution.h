// The hourly distribution of one accepted link: its VMT spread over the 24
// hours and its segments, a speed for each hour, the county slots of the
// cells it reaches, and one VMT record per segment and hour.
#pragma once

#include <cstdint>

#include "netinv/cell_tables.h"
#include "netinv/factor_tables.h"
#include "netinv/gridal.h"
#include "recio/record_file.h"
#include "recio/text_channel.h"

namespace netinv {

// What the screening derived for the link.
struct LinkValues {
  std::int16_t anode = 0, bnode = 0;
  float distance = 0;         // miles
  float adjusted_volume = 0;  // vehicles per day, zonal factor applied
  int county = 0;             // 1 to 10
  int zone = 0;               // factor zone 1 to 72
  int fclass = 0;             // functional class 1 to 3
  int hour_area = 0;          // area type 1 to 5
  float speed_facility = 0;   // SPDEST's arguments
  float speed_area = 0;
  float lane_capacity = 0;
  float lanes = 0;
};

class LinkObserver;

struct Distribution {
  int records = 0;       // VMT records written
  bool stopped = false;  // abandoned at a cell of three other counties
};

// Writes the link's records and adds to the cell tables. A segment in a
// cell that already holds three other counties: two error lines in the
// listing and the rest of the link is abandoned. A segment outside the
// cell tables claims no slot and adds nothing; its record is written when
// the cell packs into PGRID, and the link gets one line in the listing.
// The observer is told of each record, as written for link `index`.
Distribution distribute_link(LinkValues link, const Segments& segments, const FactorTables& factors,
                             CellTables& cells, recio::TextChannel& listing, recio::RecordFile& vmt,
                             LinkObserver* observer, int index);

}  // namespace netinv
