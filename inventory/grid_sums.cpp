#include "inventory/grid_sums.h"

#include <cstring>

namespace inventory {

void clear(GridSums& sums) { std::memset(&sums, 0, sizeof sums); }

void add(GridSums& sums, int east, int north, int hour, int fclass, const CellFigures& f) {
  for (int q = 0; q < kQuantities; ++q) {
    auto& hour_block = sums.value[q][hour - 1];
    hour_block[fclass][north - 1][east - 1] += f.value[q];
    hour_block[kTotalSlot][north - 1][east - 1] += f.value[q];
  }
  ++sums.records;
}

double total(const GridSums& sums, Quantity q, int slot) {
  double t = 0.0;
  for (const auto& hour_block : sums.value[q])
    for (const auto& row : hour_block[slot])
      for (double v : row) t += v;
  return t;
}

bool has_travel(const GridSums& sums, int hour, int slot, int east, int north) {
  for (int q = 0; q < kQuantities; ++q)
    if (sums.value[q][hour - 1][slot][north - 1][east - 1] != 0.0) return true;
  return false;
}

}  // namespace inventory
