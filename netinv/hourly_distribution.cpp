#include "netinv/hourly_distribution.h"

#include <cstddef>
#include <cstdint>

#include "netinv/builtin_tables.h"
#include "netinv/cell_tables.h"
#include "netinv/factor_tables.h"
#include "netinv/link_observer.h"
#include "netinv/spdest.h"
#include "netinv/vmt_codes.h"
#include "recio/cpu.h"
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

// The hours' figures of a link that its cells do not change; index 0 is
// hour 1. Each in a loop of its own over the hours: the same operations as
// hour by hour, several hours at a time.
struct LinkHours {
  float speed[kHours];
  float vmt[kHours];
  float vht[kHours];           // hours of travel, which count only for the local class
  std::uint64_t tail[kHours];  // the framed records' last five bytes
};

// The cells that a link's segments reach, found or claimed once: every
// hour finds the same slot, as the link's county then holds one in each
// cell. Only the segments that get records are kept, in their order.
struct SegmentCell {
  float* netvmt;  // the slot's hours; nullptr outside the cell tables
  float* locvmt;
  float* locvht;
};
struct LinkCells {
  SegmentCell cell[kMaxCrossingPoints];
  float pct[kMaxCrossingPoints];
  std::uint64_t head[kMaxCrossingPoints];  // the framed records' first five bytes
  int count = 0;
  int inside[kMaxCrossingPoints];  // the kept segments inside the cell tables
  int ninside = 0;
  bool stopped = false;  // at a cell of three other counties
  int stop_east = 0, stop_north = 0;
};

// Each kept cell's VMT by hour, and its PVMT field.
struct CellVmt {
  float segment[kMaxCrossingPoints][kHours];
  std::int32_t pvmt[kMaxCrossingPoints][kHours];
};

// The two loops over the hours below, and those over the kept cells, are
// built twice, plain and for AVX2 (chosen by recio::kernel()): the wider
// vectors take eight hours a step, with the same operations, so the same
// bits (never FMA, which would round a product and a sum as one). Without
// the AVX2 builds (speeds_on's with them) netinv takes 6.5% longer at the
// table limits (bench/README.md).
[[gnu::always_inline]] inline void hour_figures(const float* hp, float distance,
                                                float adjusted_volume, bool local, LinkHours& out) {
  for (int h = 0; h < kHours; ++h) out.vmt[h] = hp[h] * distance * adjusted_volume / 100.0f;
  if (local)
    for (int h = 0; h < kHours; ++h)
      out.vht[h] = hp[h] / 100.0f * distance * adjusted_volume / out.speed[h];
  for (int h = 0; h < kHours; ++h)
    out.tail[h] =
        vmtrecord::framed_tail(hundredths16(out.speed[h]), static_cast<std::int16_t>(h + 1));
}
[[gnu::always_inline]] inline void hourly_volumes(const float* hp, float adjusted_volume,
                                                  float* volume) {
  for (int h = 0; h < kHours; ++h) volume[h] = hp[h] * adjusted_volume / 100.0f;
}

void work_out_hours(const float* hp, float distance, float adjusted_volume, const SpeedCurve& curve,
                    bool local, LinkHours& out) {
  float volume[kHours];
  hourly_volumes(hp, adjusted_volume, volume);
  speeds_on_base(curve, volume, out.speed, kHours);
  hour_figures(hp, distance, adjusted_volume, local, out);
}
[[gnu::target("avx2")]] void work_out_hours_avx2(const float* hp, float distance,
                                                 float adjusted_volume, const SpeedCurve& curve,
                                                 bool local, LinkHours& out) {
  float volume[kHours];
  hourly_volumes(hp, adjusted_volume, volume);
  speeds_on_avx2(curve, volume, out.speed, kHours);
  hour_figures(hp, distance, adjusted_volume, local, out);
}

[[gnu::always_inline]] inline void cell_figures(const LinkCells& cells, const float* hvmt,
                                                CellVmt& out) {
  for (int i = 0; i < cells.count; ++i) {
    const float p = cells.pct[i];
    for (int h = 0; h < kHours; ++h) {
      out.segment[i][h] = p * hvmt[h];
      out.pvmt[i][h] = hundredths32(out.segment[i][h]);
    }
  }
}
void work_out_cells(const LinkCells& cells, const float* hvmt, CellVmt& out) {
  cell_figures(cells, hvmt, out);
}
[[gnu::target("avx2")]] void work_out_cells_avx2(const LinkCells& cells, const float* hvmt,
                                                 CellVmt& out) {
  cell_figures(cells, hvmt, out);
}

// The prefetches: the cells' slots fetched while the hours are worked out,
// and the slots' hours (anywhere in the cell tables; their 24 floats span at
// most three cache lines) while the cells' VMT is worked out. With those of
// the link pass's: without them netinv takes 3.5% longer at the table
// limits (bench/README.md); they change no result.
void prefetch_slots(const Segments& segments, const CellTables& cells) {
  for (int k = 0; k < segments.nseg; ++k)
    if (inside_cell_tables(segments.grx[k], segments.gry[k]))
      __builtin_prefetch(cells.cslot[segments.grx[k]][segments.gry[k]]);
}
void prefetch_hours(const float* hours) {
  __builtin_prefetch(hours, 1);
  __builtin_prefetch(hours + 16, 1);
  __builtin_prefetch(hours + kHours - 1, 1);
}
void prefetch_slot_hours(const SegmentCell& cell, int fclass) {
  if (fclass == 2 || fclass == 3) prefetch_hours(cell.netvmt);
  if (fclass == 3) {
    prefetch_hours(cell.locvmt);
    prefetch_hours(cell.locvht);
  }
}

// Claims the slot of each segment's cell, in segment order; lists the
// link once when a segment lies outside the cell tables; stops at a cell of
// three other counties (the first hour's records up to it are still
// written).
void find_cells(const LinkValues& link, const Segments& segments, std::int16_t pcodes,
                bool keep_vmt, CellTables& cells, recio::TextChannel& listing, LinkCells& out) {
  bool outside_listed = false;
  for (int k = 0; k < segments.nseg; ++k) {
    const int east = segments.grx[k];
    const int north = segments.gry[k];
    SegmentCell cell{nullptr, nullptr, nullptr};
    if (inside_cell_tables(east, north)) {
      const int slot = county_slot(cells, east, north, link.county);
      if (slot == 0) {
        out.stopped = true;
        out.stop_east = east;
        out.stop_north = north;
        return;
      }
      cell.netvmt = cells.netvmt[east][north][slot] + 1;
      cell.locvmt = cells.locvmt[east][north][slot] + 1;
      cell.locvht = cells.locvht[east][north][slot] + 1;
      out.inside[out.ninside++] = out.count;
      if (keep_vmt) prefetch_slot_hours(cell, link.fclass);
    } else {
      if (!outside_listed)
        recio::write(listing, kOutsideTables, east, north, link.anode, link.bnode);
      outside_listed = true;
      if (!packs_grid(east, north)) continue;
    }
    out.pct[out.count] = segments.pct[k];
    out.head[out.count] = vmtrecord::framed_head(grid_code(east, north), pcodes);
    out.cell[out.count++] = cell;
  }
}

// The sums into the slots' hours: a slot's hour gets its additions in the
// order of the cells, as when the hours come first. This step and the next
// are inlined where the link's figures are locals, which the sums' stores
// then cannot reach.
[[gnu::always_inline]] inline void add_to_slots(const LinkCells& cells, const CellVmt& vmt,
                                                const LinkHours& hours, int nhours, int fclass) {
  if (fclass == 2 || fclass == 3) {
    for (int i = 0; i < cells.count; ++i) {
      float* const to = cells.cell[i].netvmt;
      if (!to) continue;
      for (int h = 0; h < nhours; ++h) to[h] += vmt.segment[i][h];
    }
  }
  if (fclass == 3) {
    for (int i = 0; i < cells.count; ++i) {
      float* const vmt_to = cells.cell[i].locvmt;
      float* const vht_to = cells.cell[i].locvht;
      if (!vmt_to) continue;
      const float p = cells.pct[i];
      for (int h = 0; h < nhours; ++h) {
        vmt_to[h] += vmt.segment[i][h];
        vht_to[h] += p * hours.vht[h];
      }
    }
  }
}

// The records of the kept cells in `nhours` hours, hour by hour, back to
// back from `to`; with kCounty each record's VMT added to `county` in turn.
template <bool kCounty>
float put_records(unsigned char* to, int nhours, const LinkCells& cells, const CellVmt& vmt,
                  const LinkHours& hours, float county) {
  const int ncells = cells.count;  // read once: the stores of bytes might change it
  if (ncells == 1) {
    const std::uint64_t head = cells.head[0];
    for (int h = 0; h < nhours; ++h, to += vmtrecord::kFramedBytes) {
      vmtrecord::put_framed(to, head, vmt.pvmt[0][h], hours.tail[h]);
      if constexpr (kCounty) county += vmt.segment[0][h];
    }
    return county;
  }
  for (int h = 0; h < nhours; ++h) {
    const std::uint64_t tail = hours.tail[h];
    for (int i = 0; i < ncells; ++i, to += vmtrecord::kFramedBytes) {
      vmtrecord::put_framed(to, cells.head[i], vmt.pvmt[i][h], tail);
      if constexpr (kCounty) county += vmt.segment[i][h];
    }
  }
  return county;
}

// The record of kept cell `i` in hour `h` (index 0 is hour 1).
vmtrecord::VmtRecord record_of(const LinkCells& cells, const CellVmt& vmt, const LinkHours& hours,
                               int i, int h) {
  unsigned char framed[vmtrecord::kFramedBytes];
  vmtrecord::put_framed(framed, cells.head[i], vmt.pvmt[i][h], hours.tail[h]);
  return vmtrecord::take_framed(framed);
}

// The records, hour by hour, straight into the file's buffer; one by one
// should they not fit. The county's VMT takes its sum in the order of the
// records, beside their writing when every cell counts.
[[gnu::always_inline]] inline void write_records(const LinkValues& link, const LinkCells& cells,
                                                 const CellVmt& vmt, const LinkHours& hours,
                                                 int nhours, CellTables& tables,
                                                 recio::RecordFile& file) {
  const std::size_t count =
      static_cast<std::size_t>(nhours) * static_cast<std::size_t>(cells.count);
  float* const ctyvmt = &tables.ctyvmt[link.county];
  float county_vmt = *ctyvmt;
  bool county_summed = !(link.fclass == 2 || link.fclass == 3);
  if (unsigned char* const first = vmtrecord::write_framed(file, count)) {
    if (!county_summed && cells.ninside == cells.count) {
      county_vmt = put_records<true>(first, nhours, cells, vmt, hours, county_vmt);
      county_summed = true;
    } else {
      put_records<false>(first, nhours, cells, vmt, hours, 0.0f);
    }
  } else {
    for (int h = 0; h < nhours; ++h)
      for (int i = 0; i < cells.count; ++i)
        vmtrecord::write(file, record_of(cells, vmt, hours, i, h));
  }
  if (!county_summed) {
    for (int h = 0; h < nhours; ++h)
      for (int j = 0; j < cells.ninside; ++j) county_vmt += vmt.segment[cells.inside[j]][h];
  }
  *ctyvmt = county_vmt;
}

// What the observer is told: each record, or what the records hold added
// up by hour (each hour's PVMT fields and its PSPED field).
void tell_observer(LinkObserver& observer, HourTotals* totals, int index, const LinkCells& cells,
                   const CellVmt& vmt, const LinkHours& hours, int nhours) {
  if (!totals) {
    for (int h = 0; h < nhours; ++h)
      for (int i = 0; i < cells.count; ++i)
        observer.on_record(index, record_of(cells, vmt, hours, i, h));
    return;
  }
  if (cells.count == 0) return;
  std::int64_t* const to = totals->pvmt + 1;
  for (int h = 0; h < nhours; ++h)
    totals->psped[h + 1] = static_cast<std::int16_t>(hours.tail[h] & 0xffff);
  for (int h = 0; h < nhours; ++h) to[h] = vmt.pvmt[0][h];
  for (int i = 1; i < cells.count; ++i)
    for (int h = 0; h < nhours; ++h) to[h] += vmt.pvmt[i][h];
}

// Built twice: without an observer the pass over the records has no trace of one.
template <bool kWatched>
Distribution distribute(LinkValues link, const Segments& segments, const FactorTables& factors,
                        CellTables& tables, recio::TextChannel& listing, recio::RecordFile& file,
                        LinkObserver* observer, int index) {
  HourTotals* totals = nullptr;
  bool keep_vmt = true;  // whether the records and the cells' VMT are made at all
  if constexpr (kWatched) {
    totals = observer->hour_totals();
    if (totals) *totals = {};
    keep_vmt = observer->keeps_vmt();
  }
  const bool wide = recio::kernel() == recio::Kernel::avx2;
  prefetch_slots(segments, tables);
  const SpeedCurve curve =
      speed_curve(link.speed_facility, link.speed_area, link.lane_capacity, link.lanes);
  // Set before the first hour, which is the first to use the distance.
  if (link.distance == 0.0f) link.distance = 0.01f;
  LinkHours hours;
  const float* const hp = &factors.hourpct[link.fclass][link.hour_area][1];
  const bool local = link.fclass == 3;
  if (wide)
    work_out_hours_avx2(hp, link.distance, link.adjusted_volume, curve, local, hours);
  else
    work_out_hours(hp, link.distance, link.adjusted_volume, curve, local, hours);
  // A slot found or claimed always holds the link's own county.
  const std::int16_t pcodes =
      class_codes(link.county, factors.region.ctyst[link.county], link.fclass, link.hour_area);
  LinkCells cells;
  find_cells(link, segments, pcodes, keep_vmt, tables, listing, cells);
  // A stopped link has only its first hour.
  const int nhours = cells.stopped ? 1 : kHours;
  CellVmt vmt;
  if (wide)
    work_out_cells_avx2(cells, hours.vmt, vmt);
  else
    work_out_cells(cells, hours.vmt, vmt);
  if (keep_vmt) {
    add_to_slots(cells, vmt, hours, nhours, link.fclass);
    write_records(link, cells, vmt, hours, nhours, tables, file);
  }
  if constexpr (kWatched) tell_observer(*observer, totals, index, cells, vmt, hours, nhours);
  if (cells.stopped)
    report_fourth_county(tables, link, cells.stop_east, cells.stop_north,
                         nearest_integer(hours.speed[0]), listing);
  return {nhours * cells.count, cells.stopped};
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
