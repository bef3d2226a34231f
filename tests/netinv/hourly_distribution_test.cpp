// The hourly distribution of one link against a plain model of it: hour by
// hour, segment by segment, one speed per hour from spdest. Every record and
// every figure of the cell tables must come out the same bits, also when the
// tables already hold sums and when a link is abandoned at a full cell.
#include "netinv/hourly_distribution.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "netinv/builtin_tables.h"
#include "netinv/cell_tables.h"
#include "netinv/factor_tables.h"
#include "netinv/spdest.h"
#include "netinv/vmt_codes.h"
#include "recio/files.h"
#include "run_netinv.h"

namespace netinv::testing {
namespace {

using vmtrecord::VmtRecord;

// The link's records and sums, worked out hour by hour.
int model(LinkValues link, const Segments& segments, const FactorTables& factors, CellTables& cells,
          std::vector<VmtRecord>& records) {
  const int county = link.county;
  const auto pcodes =
      class_codes(county, region::builtin().ctyst[county], link.fclass, link.hour_area);
  // A link of length zero counts as 0.01 long. The link is a copy, so the caller's value stays as
  // it was for the second pass.
  if (link.distance == 0.0f) link.distance = 0.01f;
  int written = 0;
  for (int h = 1; h <= kHours; ++h) {
    // The factor is a percentage of the day's volume: a factor of 5 on 10000 vehicles over a
    // distance of 2 gives 5 * 2 * 10000 / 100 = 1000 vehicle-miles in that hour.
    const float hp = factors.hourpct[link.fclass][link.hour_area][h];
    const float speed = spdest(link.speed_facility, link.speed_area,
                               hp * link.adjusted_volume / 100.0f, link.lane_capacity, link.lanes);
    const float hvmt = hp * link.distance * link.adjusted_volume / 100.0f;
    // The division by 100 comes first here but last in the line above. The results are compared
    // bit for bit and float rounding depends on the order, so neither expression may be
    // rearranged.
    const float hvht = hp / 100.0f * link.distance * link.adjusted_volume / speed;
    for (int k = 0; k < segments.nseg; ++k) {
      const int east = segments.grx[k], north = segments.gry[k];
      const float segment_vmt = segments.pct[k] * hvmt;
      if (inside_cell_tables(east, north)) {
        int slot = 0;
        // Slots fill from 1 upwards. The first empty one is claimed and then matches at once in
        // the next test; a county already present is found before any empty slot. With slots 1, 5,
        // 0 and county 3, the third is claimed.
        for (int s = 1; s <= kSlots && slot == 0; ++s) {
          if (cells.cslot[east][north][s] == 0) cells.cslot[east][north][s] = std::int16_t(county);
          if (cells.cslot[east][north][s] == county) slot = s;
        }
        // What was written and added before the full cell stays. As every hour visits the same
        // cells, this happens in hour 1 at the latest.
        if (slot == 0) return written;  // the rest of the link is abandoned
        // Freeways, class 1, claim a slot like the others but add nothing to the network or county
        // sums.
        if (link.fclass >= 2) {
          cells.netvmt[east][north][slot][h] += segment_vmt;
          cells.ctyvmt[county] += segment_vmt;
        }
        // Class 3 is summed a second time on its own, here with vehicle-hours as well.
        if (link.fclass == 3) {
          cells.locvmt[east][north][slot][h] += segment_vmt;
          cells.locvht[east][north][slot][h] += segments.pct[k] * hvht;
        }
      } else if (!packs_grid(east, north)) {
        continue;
      }
      records.push_back({grid_code(east, north), pcodes, hundredths32(segment_vmt),
                         hundredths16(speed), static_cast<std::int16_t>(h)});
      ++written;
    }
  }
  return written;
}

struct Cell {
  int east, north;
  float pct;
};

struct Case {
  const char* name;
  int facility;  // 1 to 6, as the link pass derives the functional class from it
  int area;
  float distance, volume, capacity, lanes;
  std::vector<Cell> cells;
  // Zero means that no cell is full.
  int full_east = 0, full_north = 0;  // a cell whose three slots other counties hold
};

// Facilities 1 and 2 become class 1, 3 and 4 class 2, 5 and 6 class 3. Area 6 uses the hourly
// factors and speed of area 5, and facility 6 the speed curve of facility 5. The county follows
// from the zone, as the model and the tables must agree on it.
LinkValues values_of(const Case& c) {
  LinkValues v;
  v.anode = 2001;
  v.bnode = 2002;
  v.distance = c.distance;
  v.adjusted_volume = c.volume;
  v.zone = 19;
  v.county = region::builtin().zoncty[v.zone];
  v.fclass = c.facility <= 2 ? 1 : c.facility <= 4 ? 2 : 3;
  v.hour_area = c.area == 6 ? 5 : c.area;
  v.speed_facility = c.facility == 6 ? 5.0f : static_cast<float>(c.facility);
  v.speed_area = c.area == 6 ? 5.0f : static_cast<float>(c.area);
  v.lane_capacity = c.capacity;
  v.lanes = c.lanes;
  return v;
}

// Hourly factors unlike one another, so that every hour has its own figures.
void fill_factors(FactorTables& f) {
  // The values run from 0.61 to 8.75, so no hour is without traffic. Indices start at 1, as in the
  // code under test.
  for (int fc = 1; fc <= kClasses; ++fc)
    for (int at = 1; at <= kHourAreaTypes; ++at)
      for (int h = 1; h <= kHours; ++h)
        f.hourpct[fc][at][h] = 0.37f * static_cast<float>((h * 7 + fc * 3 + at) % 23) + 0.61f;
}

// Sums already in the tables where the link goes, and in its county.
void seed_cells(CellTables& cells, const Case& c, int county) {
  // All slots are filled, slot 0 included, though counting starts at 1: a sum put in the wrong
  // slot or overwritten instead of added to then shows up in the final comparison. The slots'
  // counties stay zero, so the link must still claim one.
  for (const Cell& cell : c.cells)
    if (inside_cell_tables(cell.east, cell.north))
      for (int s = 0; s <= kSlots; ++s)
        for (int h = 1; h <= kHours; ++h) {
          cells.netvmt[cell.east][cell.north][s][h] = 1.1f * static_cast<float>(h);
          cells.locvmt[cell.east][cell.north][s][h] = 0.3f * static_cast<float>(h);
          cells.locvht[cell.east][cell.north][s][h] = 0.07f * static_cast<float>(h);
        }
  cells.ctyvmt[county] = 12345.678f;
  // The three holders must differ from the link's own county. Zone 19 lies in county 2, which
  // gives 3, 4 and 5.
  if (c.full_east > 0)
    for (int s = 1; s <= kSlots; ++s)
      cells.cslot[c.full_east][c.full_north][s] = static_cast<std::int16_t>(county % 10 + s);
}

// The cases reach each branch of the model: all three classes, a cell met twice by one link, cells
// outside the tables with and without a record, zero distance, zero capacity, and a full cell.
TEST(HourlyDistribution, RecordsAndSumsAreThoseOfTheHourByHourModel) {
  const std::vector<Case> cases = {
      {"local road over three cells",
       5,
       2,
       3.7f,
       4321.0f,
       600.0f,
       2.0f,
       {{10, 30, 0.25f}, {11, 30, 0.5f}, {11, 31, 0.25f}}},
      {"arterial in one cell, near capacity at the peak",
       3,
       1,
       1.3f,
       30000.0f,
       700.0f,
       2.0f,
       {{20, 12, 1.0f}}},
      {"collector with a cell twice, one outside that packs, one that does not",
       4,
       6,
       2.2f,
       5000.0f,
       800.0f,
       1.0f,
       {{5, 5, 0.2f}, {36, 5, 0.3f}, {5, 5, 0.1f}, {19, 100, 0.15f}, {6, 5, 0.25f}}},
      {"freeway through every band of its curve",
       1,
       3,
       6.0f,
       90000.0f,
       2000.0f,
       2.0f,
       {{3, 40, 0.6f}, {4, 40, 0.4f}}},
      {"freeway without capacity", 1, 5, 2.0f, 9000.0f, 0.0f, 2.0f, {{3, 41, 1.0f}}},
      {"signalled link without lanes' capacity", 6, 4, 0.0f, 700.0f, 0.0f, 0.0f, {{7, 8, 1.0f}}},
      {"local road abandoned at its third cell",
       5,
       1,
       2.5f,
       2500.0f,
       600.0f,
       1.0f,
       {{12, 30, 0.3f}, {13, 30, 0.4f}, {14, 30, 0.3f}},
       14,
       30},
  };
  FactorTables factors{};
  fill_factors(factors);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Segments segments;
    segments.nseg = static_cast<int>(c.cells.size());
    for (int k = 0; k < segments.nseg; ++k) {
      segments.grx[k] = c.cells[k].east;
      segments.gry[k] = c.cells[k].north;
      segments.pct[k] = c.cells[k].pct;
    }
    const LinkValues link = values_of(c);
    auto expected_cells = std::make_unique<CellTables>();
    auto cells = std::make_unique<CellTables>();
    // Clears the raw bytes, including any padding between members, because the tables are compared
    // as whole blocks of memory at the end.
    std::memset(expected_cells.get(), 0, sizeof(CellTables));
    seed_cells(*expected_cells, c, link.county);
    // Both sides start from identical bytes, so any difference at the end comes from the
    // distribution itself.
    std::memcpy(cells.get(), expected_cells.get(), sizeof(CellTables));

    // The same link twice: the second adds to the first one's sums.
    std::vector<VmtRecord> expected;
    // For the local road over three cells each pass gives 3 * 24 = 72 records, 144 in all. The
    // abandoned link gives two per pass, for the cells before the full one, and so 4.
    int expected_count = model(link, segments, factors, *expected_cells, expected);
    expected_count += model(link, segments, factors, *expected_cells, expected);

    Scratch s;
    auto& listing = *recio::open_text(s.path("listing"), recio::OpenMode::new_file);
    auto& vmt = *recio::open_records(s.path("vmt"), recio::OpenMode::new_file);
    int count = 0;
    for (int pass = 0; pass < 2; ++pass) {
      const Distribution done =
          distribute_link(link, segments, factors, *cells, listing, vmt, nullptr, 0);
      // The full cell stays full, so the link must be reported as stopped on both passes.
      EXPECT_EQ(done.stopped, c.full_east > 0);
      count += done.records;
    }
    // Both files must be closed before the records are read back, so that everything written has
    // reached the disk.
    recio::close(listing);
    recio::close(vmt);

    EXPECT_EQ(count, expected_count);
    const std::vector<VmtRecord> records = s.vmt("vmt");
    // Stops the case here if the lengths differ, since the loop below indexes both lists by the
    // same number.
    ASSERT_EQ(records.size(), expected.size());
    for (std::size_t i = 0; i < records.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(records[i].pgrid, expected[i].pgrid);
      EXPECT_EQ(records[i].pcodes, expected[i].pcodes);
      EXPECT_EQ(records[i].pvmt, expected[i].pvmt);
      EXPECT_EQ(records[i].psped, expected[i].psped);
      EXPECT_EQ(records[i].ph, expected[i].ph);
    }
    // Compares every slot, hour and county, including those the link should not have touched, with
    // no tolerance for rounding.
    EXPECT_EQ(std::memcmp(cells.get(), expected_cells.get(), sizeof(CellTables)), 0);
  }
}

}  // namespace
}  // namespace netinv::testing
