#include "netinv/hourly_distribution.h"

#include <bit>
#include <cstddef>
#include <cstdint>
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

// A framed VMT record, 14 bytes: length byte, the record's 12, length byte.
// Its first five bytes are the cell's (length, grid, class codes), its last
// five the hour's (speed, hour, length); the VMT lies between.
static_assert(std::endian::native == std::endian::little);
constexpr std::size_t kRecordBytes = vmtrecord::kVmtRecordBytes;
constexpr std::size_t kFramedBytes = kRecordBytes + 2;

std::uint64_t cell_bytes(std::int16_t grid, std::int16_t pcodes) {
  return kRecordBytes | std::uint64_t{static_cast<std::uint16_t>(grid)} << 8 |
         std::uint64_t{static_cast<std::uint16_t>(pcodes)} << 24;
}
std::uint64_t hour_bytes(std::int16_t psped, int h) {
  return std::uint64_t{static_cast<std::uint16_t>(psped)} |
         std::uint64_t{static_cast<std::uint16_t>(h)} << 16 | std::uint64_t{kRecordBytes} << 32;
}
// Two overlapping stores, bytes 0 to 7 and 6 to 13.
void put_record(unsigned char* to, std::uint64_t cell, std::int32_t pvmt, std::uint64_t hour) {
  const auto vmt = static_cast<std::uint32_t>(pvmt);
  const std::uint64_t head = cell | std::uint64_t{vmt} << 40;
  const std::uint64_t tail = vmt >> 8 | hour << 24;
  std::memcpy(to, &head, 8);
  std::memcpy(to + 6, &tail, 8);
}

// The 24 floats of a slot's hours span at most three cache lines.
void prefetch_hours(const float* hours) {
  __builtin_prefetch(hours, 1);
  __builtin_prefetch(hours + 16, 1);
  __builtin_prefetch(hours + kHours - 1, 1);
}

// The hours' figures of a link that its cells do not change; index 0 is
// hour 1. Each in a loop of its own over the hours: the same operations as
// hour by hour, several hours at a time.
struct LinkHours {
  float speed[kHours];
  float vmt[kHours];
  float vht[kHours];            // hours of travel, which count only for the local class
  std::uint64_t bytes[kHours];  // the records' last five bytes
};

[[gnu::target_clones("avx2", "default")]] void work_out_hours(const float* hp, float distance,
                                                              float adjusted_volume,
                                                              const SpeedCurve& curve, bool local,
                                                              LinkHours& out) {
  float volume[kHours];
  for (int h = 0; h < kHours; ++h) volume[h] = hp[h] * adjusted_volume / 100.0f;
  speeds_on(curve, volume, out.speed, kHours);
  for (int h = 0; h < kHours; ++h) out.vmt[h] = hp[h] * distance * adjusted_volume / 100.0f;
  if (local)
    for (int h = 0; h < kHours; ++h)
      out.vht[h] = hp[h] / 100.0f * distance * adjusted_volume / out.speed[h];
  for (int h = 0; h < kHours; ++h) out.bytes[h] = hour_bytes(hundredths16(out.speed[h]), h + 1);
}

// Each cell's VMT by hour and its field.
[[gnu::target_clones("avx2", "default")]] void work_out_cells(const float* pct, int ncells,
                                                              const float* hvmt,
                                                              float (*segment_vmt)[kHours],
                                                              std::int32_t (*pvmt)[kHours]) {
  for (int i = 0; i < ncells; ++i) {
    const float p = pct[i];
    for (int h = 0; h < kHours; ++h) {
      segment_vmt[i][h] = p * hvmt[h];
      pvmt[i][h] = hundredths32(segment_vmt[i][h]);
    }
  }
}

// The records of `ncells` cells in `nhours` hours, hour by hour, back to
// back from `to`; with kCounty each record's VMT added to `county` in turn.
template <bool kCounty>
float put_records(unsigned char* to, int nhours, int ncells, const std::uint64_t* cell_part,
                  const std::int32_t (*pvmt)[kHours], const std::uint64_t* hour_part,
                  const float (*segment_vmt)[kHours], float county) {
  if (ncells == 1) {
    const std::uint64_t cell = cell_part[0];
    for (int h = 0; h < nhours; ++h, to += kFramedBytes) {
      put_record(to, cell, pvmt[0][h], hour_part[h]);
      if constexpr (kCounty) county += segment_vmt[0][h];
    }
    return county;
  }
  for (int h = 0; h < nhours; ++h) {
    const std::uint64_t hour = hour_part[h];
    for (int i = 0; i < ncells; ++i, to += kFramedBytes) {
      put_record(to, cell_part[i], pvmt[i][h], hour);
      if constexpr (kCounty) county += segment_vmt[i][h];
    }
  }
  return county;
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
    float* netvmt;  // the slot's hours; nullptr outside the cell tables
    float* locvmt;
    float* locvht;
  };
  SegmentCell cell_of[kMaxCrossingPoints];
  float pct[kMaxCrossingPoints];
  std::uint64_t cell_part[kMaxCrossingPoints];
  int ncells = 0;
  int inside[kMaxCrossingPoints];  // the kept segments inside the cell tables
  int ninside = 0;
  int stop_east = 0, stop_north = 0;
  // The cells' slots are fetched while the hours are worked out.
  for (int k = 0; k < segments.nseg; ++k)
    if (inside_cell_tables(segments.grx[k], segments.gry[k]))
      __builtin_prefetch(cells.cslot[segments.grx[k]][segments.gry[k]]);
  const SpeedCurve curve =
      speed_curve(link.speed_facility, link.speed_area, link.lane_capacity, link.lanes);
  // Set before the first hour, which is the first to use the distance.
  if (link.distance == 0.0f) link.distance = 0.01f;
  LinkHours hours;
  work_out_hours(&factors.hourpct[link.fclass][link.hour_area][1], link.distance,
                 link.adjusted_volume, curve, local_class, hours);
  for (int k = 0; k < segments.nseg; ++k) {
    const int east = segments.grx[k];
    const int north = segments.gry[k];
    SegmentCell cell{nullptr, nullptr, nullptr};
    if (inside_cell_tables(east, north)) {
      const int slot = county_slot(cells, east, north, link.county);
      if (slot == 0) {
        // The first hour's records up to this segment are still written.
        done.stopped = true;
        stop_east = east;
        stop_north = north;
        break;
      }
      cell.netvmt = cells.netvmt[east][north][slot] + 1;
      cell.locvmt = cells.locvmt[east][north][slot] + 1;
      cell.locvht = cells.locvht[east][north][slot] + 1;
      inside[ninside++] = ncells;
      // The slot's hours lie anywhere in the cell tables: fetched while the
      // cells' VMT is worked out.
      if (network_class) prefetch_hours(cell.netvmt);
      if (local_class) {
        prefetch_hours(cell.locvmt);
        prefetch_hours(cell.locvht);
      }
    } else {
      if (!outside_listed)
        recio::write(listing, kOutsideTables, east, north, link.anode, link.bnode);
      outside_listed = true;
      if (!packs_grid(east, north)) continue;
    }
    pct[ncells] = segments.pct[k];
    cell_part[ncells] = cell_bytes(grid_code(east, north), pcodes);
    cell_of[ncells++] = cell;
  }
  // A stopped link has only its first hour.
  const int nhours = done.stopped ? 1 : kHours;
  float segment_vmt[kMaxCrossingPoints][kHours];
  std::int32_t pvmt[kMaxCrossingPoints][kHours];
  work_out_cells(pct, ncells, hours.vmt, segment_vmt, pvmt);
  // The sums into the slots' hours: a slot's hour gets its additions in the
  // order of the cells, as when the hours come first.
  if (network_class) {
    for (int i = 0; i < ncells; ++i) {
      float* const to = cell_of[i].netvmt;
      if (!to) continue;
      for (int h = 0; h < nhours; ++h) to[h] += segment_vmt[i][h];
    }
  }
  if (local_class) {
    for (int i = 0; i < ncells; ++i) {
      float* const vmt_to = cell_of[i].locvmt;
      float* const vht_to = cell_of[i].locvht;
      if (!vmt_to) continue;
      const float p = pct[i];
      for (int h = 0; h < nhours; ++h) {
        vmt_to[h] += segment_vmt[i][h];
        vht_to[h] += p * hours.vht[h];
      }
    }
  }
  // The records, hour by hour, straight into the file's buffer; one by one
  // should they not fit. The county's sum goes in the order of the
  // records, beside their writing when every cell counts.
  float* const ctyvmt = &cells.ctyvmt[link.county];
  float county_vmt = *ctyvmt;
  bool county_summed = !network_class;
  const std::size_t count = static_cast<std::size_t>(nhours) * static_cast<std::size_t>(ncells);
  if (unsigned char* const first = vmt.write_buffered(kRecordBytes, count)) {
    if (!county_summed && ninside == ncells) {
      county_vmt = put_records<true>(first, nhours, ncells, cell_part, pvmt, hours.bytes,
                                     segment_vmt, county_vmt);
      county_summed = true;
    } else {
      put_records<false>(first, nhours, ncells, cell_part, pvmt, hours.bytes, segment_vmt, 0.0f);
    }
  } else {
    for (int h = 0; h < nhours; ++h)
      for (int i = 0; i < ncells; ++i) {
        unsigned char one[kFramedBytes];
        put_record(one, cell_part[i], pvmt[i][h], hours.bytes[h]);
        vmt.write_each<kRecordBytes>(one + 1, 1);
      }
  }
  if (!county_summed) {
    for (int h = 0; h < nhours; ++h)
      for (int j = 0; j < ninside; ++j) county_vmt += segment_vmt[inside[j]][h];
  }
  *ctyvmt = county_vmt;
  done.records = static_cast<int>(count);
  if constexpr (kWatched) {
    for (int h = 0; h < nhours; ++h)
      for (int i = 0; i < ncells; ++i) {
        unsigned char one[kFramedBytes];
        put_record(one, cell_part[i], pvmt[i][h], hours.bytes[h]);
        const vmtrecord::VmtRecord record = vmtrecord::record_from_bytes(one + 1);
        if (totals) {
          totals->pvmt[record.ph] += record.pvmt;
          totals->psped[record.ph] = record.psped;
        } else {
          observer->on_record(index, record);
        }
      }
  }
  if (done.stopped)
    report_fourth_county(cells, link, stop_east, stop_north, nearest_integer(hours.speed[0]),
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
