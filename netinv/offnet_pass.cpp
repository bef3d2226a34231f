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

// The program's pass, whose records are all an observer-less run makes.
[[gnu::noinline]] void place_offnet(const CellTables& cells, const FactorTables& factors,
                                    recio::RecordFile& vmt) {
  const region::Region& r = factors.region;
  for (int i = 1; i <= kGridEast; ++i) {
    for (int j = 1; j <= kGridNorth; ++j) {
      for (int s = 1; s <= kSlots; ++s) {
        const int c = cells.cslot[i][j][s];
        if (c == 0) continue;
        const std::int16_t codes = class_codes(c, r.ctyst[c], 3, r.offat[c]);
        for (int h = 1; h <= kHours; ++h) {
          float ovmt = 0.0f;
          if (cells.ctyvmt[c] != 0.0f)
            ovmt = cells.netvmt[i][j][s][h] / cells.ctyvmt[c] * factors.offtot[c];
          float speed = 0.0f;
          if (cells.locvht[i][j][s][h] != 0.0f)
            speed = cells.locvmt[i][j][s][h] / cells.locvht[i][j][s][h];
          if (speed == 0.0f) speed = r.offspd[c];
          vmtrecord::write(vmt,
                           vmtrecord::VmtRecord{grid_code(i, j), codes, hundredths32(ovmt),
                                                hundredths16(speed), static_cast<std::int16_t>(h)});
        }
      }
    }
  }
}

// Every slot of the cell tables with the OVMT of each hour worked out as
// for its record: those of the grid summed as their records hold them,
// those beyond it (which get no record) noted when not 0.
[[gnu::noinline]] void total_offnet(const CellTables& cells, const FactorTables& factors,
                                    OffnetTotals& totals) {
  totals = {};
  for (int i = 1; i <= kTableEast; ++i) {
    for (int j = 1; j <= kTableNorth; ++j) {
      const bool written = i <= kGridEast && j <= kGridNorth;
      for (int s = 1; s <= kSlots; ++s) {
        const int c = cells.cslot[i][j][s];
        if (c == 0) continue;
        for (int h = 1; h <= kHours; ++h) {
          float ovmt = 0.0f;
          if (cells.ctyvmt[c] != 0.0f)
            ovmt = cells.netvmt[i][j][s][h] / cells.ctyvmt[c] * factors.offtot[c];
          if (!written) {
            if (ovmt != 0.0f) totals.unwritten[c] = true;
            continue;
          }
          totals.placed_pvmt[c] += hundredths32(ovmt);
          if (ovmt != 0.0f) totals.placed[c] = true;
        }
      }
    }
  }
}

}  // namespace

void run_offnet_pass(const CellTables& cells, const FactorTables& factors, recio::RecordFile& vmt,
                     LinkObserver* observer) {
  place_offnet(cells, factors, vmt);
  if (OffnetTotals* const totals = observer ? observer->offnet_totals() : nullptr)
    total_offnet(cells, factors, *totals);
}

}  // namespace netinv
