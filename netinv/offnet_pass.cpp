#include "netinv/offnet_pass.h"

#include <cstdint>

#include "netinv/builtin_tables.h"
#include "netinv/cell_tables.h"
#include "netinv/factor_tables.h"
#include "netinv/link_observer.h"
#include "netinv/vmt_codes.h"
#include "vmtrecord/vmt_record.h"

namespace netinv {

namespace {

// OVMT: the slot's share of its county's arterial and local VMT in the hour.
float offnet_vmt(const CellTables& cells, const FactorTables& factors, int i, int j, int s, int c,
                 int h) {
  float ovmt = 0.0f;
  if (cells.ctyvmt[c] != 0.0f)
    ovmt = cells.netvmt[i][j][s][h] / cells.ctyvmt[c] * factors.offtot[c];
  return ovmt;
}

// Built twice: without totals the pass has no trace of them.
template <bool kWatched>
void place_offnet(const CellTables& cells, const FactorTables& factors, recio::RecordFile& vmt,
                  OffnetTotals* totals) {
  for (int i = 1; i <= kGridEast; ++i) {
    for (int j = 1; j <= kGridNorth; ++j) {
      for (int s = 1; s <= kSlots; ++s) {
        const int c = cells.cslot[i][j][s];
        if (c == 0) continue;
        const std::int16_t codes = class_codes(c, CTYST[c], 3, OFFAT[c]);
        for (int h = 1; h <= kHours; ++h) {
          const float ovmt = offnet_vmt(cells, factors, i, j, s, c, h);
          float speed = 0.0f;
          if (cells.locvht[i][j][s][h] != 0.0f)
            speed = cells.locvmt[i][j][s][h] / cells.locvht[i][j][s][h];
          if (speed == 0.0f) speed = OFFSPD[c];
          const std::int32_t pvmt = hundredths32(ovmt);
          vmtrecord::write(vmt,
                           vmtrecord::VmtRecord{grid_code(i, j), codes, pvmt, hundredths16(speed),
                                                static_cast<std::int16_t>(h)});
          if constexpr (kWatched) {
            totals->placed_pvmt[c] += pvmt;
            if (ovmt != 0.0f) totals->placed[c] = true;
          }
        }
      }
    }
  }
}

// The slots of the cell tables beyond the grid, whose shares no record gets.
void find_unwritten(const CellTables& cells, const FactorTables& factors, OffnetTotals& totals) {
  for (int i = 1; i <= kTableEast; ++i)
    for (int j = 1; j <= kTableNorth; ++j) {
      if (i <= kGridEast && j <= kGridNorth) continue;
      for (int s = 1; s <= kSlots; ++s) {
        const int c = cells.cslot[i][j][s];
        if (c == 0) continue;
        for (int h = 1; h <= kHours; ++h)
          if (offnet_vmt(cells, factors, i, j, s, c, h) != 0.0f) totals.unwritten[c] = true;
      }
    }
}

}  // namespace

void run_offnet_pass(const CellTables& cells, const FactorTables& factors, recio::RecordFile& vmt,
                     LinkObserver* observer) {
  OffnetTotals* const totals = observer ? observer->offnet_totals() : nullptr;
  if (totals == nullptr) return place_offnet<false>(cells, factors, vmt, nullptr);
  *totals = {};
  place_offnet<true>(cells, factors, vmt, totals);
  find_unwritten(cells, factors, *totals);
}

}  // namespace netinv
