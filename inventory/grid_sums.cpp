/*
 * Adds records into the grid array and reads totals back through sum_at, which takes cells never
 * touched as zero.
 */
#include "inventory/grid_sums.h"

#include <cstring>

namespace inventory {

void clear(GridSums& sums) { std::memset(&sums, 0, sizeof sums); }

void add(GridSums& sums, int east, int north, int hour, int fclass, const CellFigures& f) {
  // Indexes from 1 become offsets from 0: north 41, east 33, hour 24 is [40][32][23].
  auto& cell = sums.value[north - 1][east - 1][hour - 1];
  for (int q = 0; q < kQuantities; ++q) {
    cell[fclass][q] += f.value[q];
    cell[kTotalSlot][q] += f.value[q];
  }
  // Without this mark sum_at would return 0 for the cell.
  sums.touched[north - 1][east - 1] = true;
  ++sums.records;
}

double total(const GridSums& sums, Quantity q, int slot) {
  double t = 0.0;
  for (int n = 1; n <= kGridY; ++n)
    for (int e = 1; e <= kGridX; ++e)
      for (int h = 1; h <= kHours; ++h) t += sum_at(sums, q, h, slot, e, n);
  return t;
}

bool has_travel(const GridSums& sums, int hour, int slot, int east, int north) {
  for (int q = 0; q < kQuantities; ++q)
    if (sum_at(sums, q, hour, slot, east, north) != 0.0) return true;
  return false;
}

}  // namespace inventory
