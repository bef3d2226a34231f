#include "netinv/hourly_distribution.h"

#include "netinv/builtin_tables.h"
#include "netinv/cell_tables.h"
#include "netinv/factor_tables.h"
#include "netinv/link_observer.h"
#include "netinv/spdest.h"
#include "netinv/vmt_codes.h"
#include "recio/layout.h"
#include "recio/transfer.h"
#include "vmtrecord/vmt_record.h"

namespace netinv {

namespace {

using recio::RecordLayout;

const RecordLayout kFourthCounty("'   ERROR  GRID ',2I6,'  HAS MORE THAN THREE COUNTIES',4I5");
const RecordLayout kFourthCountyLink("1X,2I6,F10.3,F10.0,I5,6F10.3,2I6");
const RecordLayout kOutsideTables(
    "'   LINK OUTSIDE GRID TABLES  CELL',2I6,'  NODES',2I6,'  NO COUNTY SLOT'");

// The slot of the cell that holds `county`, claiming the first empty one;
// 0 when three other counties hold the cell.
int county_slot(CellTables& cells, int east, int north, int county) {
  std::int16_t* slots = cells.cslot[east][north];
  for (int s = 1; s <= kSlots; ++s) {
    if (slots[s] == county) return s;
    if (slots[s] == 0) {
      slots[s] = static_cast<std::int16_t>(county);
      return s;
    }
  }
  return 0;
}

void report_fourth_county(const CellTables& cells, const LinkValues& link, int east, int north,
                          int listing_speed, recio::TextChannel& listing) {
  const std::int16_t* slots = cells.cslot[east][north];
  recio::write(listing, kFourthCounty, east, north, std::int32_t{slots[1]}, std::int32_t{slots[2]},
               std::int32_t{slots[3]}, link.county);
  const float zeros[6] = {};
  recio::write(listing, kFourthCountyLink, link.anode, link.bnode, link.distance,
               link.adjusted_volume, listing_speed, zeros, link.zone, link.zone);
}

// Built twice: without an observer the pass over the records has no trace of one.
template <bool kWatched>
Distribution distribute(LinkValues link, const Segments& segments, const FactorTables& factors,
                        CellTables& cells, recio::TextChannel& listing, recio::RecordFile& vmt,
                        LinkObserver* observer, int index) {
  Distribution done;
  const int state = CTYST[link.county];
  // A slot found or claimed always holds the link's own county.
  const std::int16_t pcodes = class_codes(link.county, state, link.fclass, link.hour_area);
  bool outside_listed = false;
  // Held here: the record writes store bytes, which the compiler must
  // assume may change the segment list.
  const int nseg = segments.nseg;
  for (int h = 1; h <= kHours; ++h) {
    const float hp = factors.hourpct[link.fclass][link.hour_area][h];
    const float hourly_volume = hp * link.adjusted_volume / 100.0f;
    const float speed =
        spdest(link.speed_facility, link.speed_area, hourly_volume, link.lane_capacity, link.lanes);
    if (link.distance == 0.0f) link.distance = 0.01f;
    const int listing_speed = nearest_integer(speed);
    const float hvmt = hp * link.distance * link.adjusted_volume / 100.0f;
    const float hvht = hp / 100.0f * link.distance * link.adjusted_volume / speed;
    const std::int16_t psped = hundredths16(speed);

    for (int k = 0; k < nseg; ++k) {
      const int east = segments.grx[k];
      const int north = segments.gry[k];
      const float segment_vmt = segments.pct[k] * hvmt;
      int county = link.county;
      if (inside_cell_tables(east, north)) {
        const int slot = county_slot(cells, east, north, link.county);
        if (slot == 0) {
          report_fourth_county(cells, link, east, north, listing_speed, listing);
          done.stopped = true;
          return done;
        }
        county = cells.cslot[east][north][slot];
        if (link.fclass == 2 || link.fclass == 3) {
          cells.netvmt[east][north][slot][h] += segment_vmt;
          cells.ctyvmt[county] += segment_vmt;
        }
        if (link.fclass == 3) {
          cells.locvmt[east][north][slot][h] += segment_vmt;
          cells.locvht[east][north][slot][h] += segments.pct[k] * hvht;
        }
      } else {
        if (!outside_listed)
          recio::write(listing, kOutsideTables, east, north, link.anode, link.bnode);
        outside_listed = true;
        if (!packs_grid(east, north)) continue;
      }
      const vmtrecord::VmtRecord record{grid_code(east, north), pcodes, hundredths32(segment_vmt),
                                        psped, static_cast<std::int16_t>(h)};
      vmtrecord::write(vmt, record);
      ++done.records;
      if constexpr (kWatched) observer->on_record(index, record);
    }
  }
  return done;
}

}  // namespace

Distribution distribute_link(LinkValues link, const Segments& segments, const FactorTables& factors,
                             CellTables& cells, recio::TextChannel& listing, recio::RecordFile& vmt,
                             LinkObserver* observer, int index) {
  if (observer)
    return distribute<true>(link, segments, factors, cells, listing, vmt, observer, index);
  return distribute<false>(link, segments, factors, cells, listing, vmt, nullptr, index);
}

}  // namespace netinv
