#include "inventory/grid_sums.h"

#include <cstring>

namespace inventory {

void clear(GridSums& sums) { std::memset(&sums, 0, sizeof sums); }

void add(GridSums& sums, int east, int north, int hour, int fclass, const CellFigures& f) {
  auto& cell = sums.value[hour - 1][north - 1][east - 1];
  for (int q = 0; q < kQuantities; ++q) {
    cell[fclass][q] += f.value[q];
    cell[kTotalSlot][q] += f.value[q];
  }
  ++sums.records;
}

double total(const GridSums& sums, Quantity q, int slot) {
  double t = 0.0;
  for (const auto& hour_block : sums.value)
    for (const auto& row : hour_block)
      for (const auto& cell : row) t += cell[slot][q];
  return t;
}

bool has_travel(const GridSums& sums, int hour, int slot, int east, int north) {
  for (int q = 0; q < kQuantities; ++q)
    if (sum_at(sums, q, hour, slot, east, north) != 0.0) return true;
  return false;
}

}  // namespace inventory
