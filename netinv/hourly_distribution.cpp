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
  HourTotals* totals = nullptr;
  if constexpr (kWatched) {
    totals = observer->hour_totals();
    if (totals) *totals = {};
  }
  const int state = CTYST[link.county];
  // A slot found or claimed always holds the link's own county.
  const std::int16_t pcodes = class_codes(link.county, state, link.fclass, link.hour_area);
  bool outside_listed = false;
  const bool network_class = link.fclass == 2 || link.fclass == 3;
  const bool local_class = link.fclass == 3;
  // Held here: the record writes store bytes, which the compiler must
  // assume may change the segment list.
  const int nseg = segments.nseg;
  // Each segment's cell as the first hour finds it; every later hour finds
  // the same slot, as the link's county then holds one in each cell.
  struct SegmentCell {
    float* netvmt;  // the slot's hours; nullptr outside the cell tables
    float* locvmt;
    float* locvht;
    std::int16_t grid;
    bool written;  // inside the cell tables or packed into PGRID
  };
  SegmentCell cell_of[kMaxCrossingPoints];  // set in the first hour, before any use
  const SpeedCurve curve =
      speed_curve(link.speed_facility, link.speed_area, link.lane_capacity, link.lanes);
  // Set before the first hour, which is the first to use the distance.
  if (link.distance == 0.0f) link.distance = 0.01f;
  // The 24 speeds in one call: each is the model's speed at its hour's volume.
  float hourly_volume[kHours + 1];
  float hourly_speed[kHours + 1];
  for (int h = 1; h <= kHours; ++h)
    hourly_volume[h] =
        factors.hourpct[link.fclass][link.hour_area][h] * link.adjusted_volume / 100.0f;
  speeds_on(curve, hourly_volume + 1, hourly_speed + 1, kHours);
  for (int h = 1; h <= kHours; ++h) {
    const float hp = factors.hourpct[link.fclass][link.hour_area][h];
    const float speed = hourly_speed[h];
    const float hvmt = hp * link.distance * link.adjusted_volume / 100.0f;
    // Hours of travel count only for the local class.
    const float hvht =
        local_class ? hp / 100.0f * link.distance * link.adjusted_volume / speed : 0.0f;
    const std::int16_t psped = hundredths16(speed);

    for (int k = 0; k < nseg; ++k) {
      SegmentCell& cell = cell_of[k];
      if (h == 1) {
        const int east = segments.grx[k];
        const int north = segments.gry[k];
        cell = SegmentCell{nullptr, nullptr, nullptr, 0, false};
        if (inside_cell_tables(east, north)) {
          const int slot = county_slot(cells, east, north, link.county);
          if (slot == 0) {
            report_fourth_county(cells, link, east, north, nearest_integer(speed), listing);
            done.stopped = true;
            return done;
          }
          cell.netvmt = cells.netvmt[east][north][slot];
          cell.locvmt = cells.locvmt[east][north][slot];
          cell.locvht = cells.locvht[east][north][slot];
          cell.written = true;
        } else {
          if (!outside_listed)
            recio::write(listing, kOutsideTables, east, north, link.anode, link.bnode);
          outside_listed = true;
          cell.written = packs_grid(east, north);
        }
        if (cell.written) cell.grid = grid_code(east, north);
      }
      if (!cell.written) continue;
      const float segment_vmt = segments.pct[k] * hvmt;
      if (cell.netvmt) {
        if (network_class) {
          cell.netvmt[h] += segment_vmt;
          cells.ctyvmt[link.county] += segment_vmt;
        }
        if (local_class) {
          cell.locvmt[h] += segment_vmt;
          cell.locvht[h] += segments.pct[k] * hvht;
        }
      }
      const vmtrecord::VmtRecord record{cell.grid, pcodes, hundredths32(segment_vmt), psped,
                                        static_cast<std::int16_t>(h)};
      vmtrecord::write(vmt, record);
      ++done.records;
      if constexpr (kWatched) {
        if (totals) {
          totals->pvmt[h] += record.pvmt;
          totals->psped[h] = psped;
        } else {
          observer->on_record(index, record);
        }
      }
    }
  }
  return done;
}

// Out of line, so that the program's own pass is built as without observers.
[[gnu::noinline]] Distribution distribute_watched(LinkValues link, const Segments& segments,
                                                  const FactorTables& factors, CellTables& cells,
                                                  recio::TextChannel& listing,
                                                  recio::RecordFile& vmt, LinkObserver* observer,
                                                  int index) {
  return distribute<true>(link, segments, factors, cells, listing, vmt, observer, index);
}

}  // namespace

Distribution distribute_link(LinkValues link, const Segments& segments, const FactorTables& factors,
                             CellTables& cells, recio::TextChannel& listing, recio::RecordFile& vmt,
                             LinkObserver* observer, int index) {
  if (observer)
    return distribute_watched(link, segments, factors, cells, listing, vmt, observer, index);
  return distribute<false>(link, segments, factors, cells, listing, vmt, nullptr, index);
}

}  // namespace netinv
