#include "netinv/hourly_distribution.h"

#include <cstring>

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
  // Each segment's cell, found or claimed once: every hour finds the same
  // slot, as the link's county then holds one in each cell. Only the
  // segments that get records are kept, in their order.
  struct SegmentCell {
    float pct;
    float* netvmt;  // the slot's hours; nullptr outside the cell tables
    float* locvmt;
    float* locvht;
    std::int16_t grid;
  };
  SegmentCell cell_of[kMaxCrossingPoints];
  int ncells = 0;
  int stop_east = 0, stop_north = 0;
  for (int k = 0; k < segments.nseg; ++k) {
    const int east = segments.grx[k];
    const int north = segments.gry[k];
    SegmentCell cell{segments.pct[k], nullptr, nullptr, nullptr, 0};
    if (inside_cell_tables(east, north)) {
      const int slot = county_slot(cells, east, north, link.county);
      if (slot == 0) {
        // The first hour's records up to this segment are still written.
        done.stopped = true;
        stop_east = east;
        stop_north = north;
        break;
      }
      cell.netvmt = cells.netvmt[east][north][slot];
      cell.locvmt = cells.locvmt[east][north][slot];
      cell.locvht = cells.locvht[east][north][slot];
    } else {
      if (!outside_listed)
        recio::write(listing, kOutsideTables, east, north, link.anode, link.bnode);
      outside_listed = true;
      if (!packs_grid(east, north)) continue;
    }
    cell.grid = grid_code(east, north);
    cell_of[ncells++] = cell;
  }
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
  // Held in locals: the record writes store bytes, which the compiler must
  // assume may change anything in memory.
  const float distance = link.distance;
  const float adjusted_volume = link.adjusted_volume;
  float* const ctyvmt = &cells.ctyvmt[link.county];
  float county_vmt = *ctyvmt;
  const int last_hour = done.stopped ? 1 : kHours;
  // The link's records, hour by hour, written in one go at its end.
  constexpr std::size_t kBytes = vmtrecord::kVmtRecordBytes;
  unsigned char records[kHours * kMaxCrossingPoints * kBytes];
  unsigned char* next = records;
  for (int h = 1; h <= last_hour; ++h) {
    const float hp = factors.hourpct[link.fclass][link.hour_area][h];
    const float speed = hourly_speed[h];
    const float hvmt = hp * distance * adjusted_volume / 100.0f;
    // Hours of travel count only for the local class.
    const float hvht = local_class ? hp / 100.0f * distance * adjusted_volume / speed : 0.0f;
    const std::int16_t psped = hundredths16(speed);
    for (int i = 0; i < ncells; ++i) {
      const SegmentCell& cell = cell_of[i];
      const float segment_vmt = cell.pct * hvmt;
      if (cell.netvmt) {
        if (network_class) {
          cell.netvmt[h] += segment_vmt;
          county_vmt += segment_vmt;
        }
        if (local_class) {
          cell.locvmt[h] += segment_vmt;
          cell.locvht[h] += cell.pct * hvht;
        }
      }
      const vmtrecord::VmtRecord record{cell.grid, pcodes, hundredths32(segment_vmt), psped,
                                        static_cast<std::int16_t>(h)};
      std::memcpy(next, &record, kBytes);
      next += kBytes;
      if constexpr (kWatched) {
        if (totals) {
          totals->pvmt[h] += record.pvmt;
          totals->psped[h] = psped;
        }
      }
    }
  }
  *ctyvmt = county_vmt;
  const std::size_t count = static_cast<std::size_t>(next - records) / kBytes;
  vmt.write_each<kBytes>(records, count);
  done.records = static_cast<int>(count);
  if constexpr (kWatched) {
    if (!totals)
      for (std::size_t i = 0; i < count; ++i)
        observer->on_record(index, vmtrecord::record_from_bytes(records + i * kBytes));
  }
  if (done.stopped)
    report_fourth_county(cells, link, stop_east, stop_north, nearest_integer(hourly_speed[1]),
                         listing);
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
