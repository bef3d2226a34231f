// The link pass's accumulators by grid cell, county slot and hour, which the
// off-network pass reads: CSLOT, NETVMT, LOCVMT, LOCVHT and CTYVMT.
#pragma once

#include <cstdint>

#include "netinv/builtin_tables.h"
#include "netinv/factor_tables.h"

namespace netinv {

inline constexpr int kTableEast = 35;
inline constexpr int kTableNorth = 45;
inline constexpr int kSlots = 3;

// Indexed from 1 (east, north, slot, hour, county); entry 0 unused.
struct CellTables {
  std::int16_t cslot[kTableEast + 1][kTableNorth + 1][kSlots + 1];        // 0 = empty
  float netvmt[kTableEast + 1][kTableNorth + 1][kSlots + 1][kHours + 1];  // classes 2, 3
  float locvmt[kTableEast + 1][kTableNorth + 1][kSlots + 1][kHours + 1];  // class 3
  float locvht[kTableEast + 1][kTableNorth + 1][kSlots + 1][kHours + 1];  // class 3
  float ctyvmt[kOffNetCounties + 1];                                      // classes 2, 3
};

inline bool inside_cell_tables(int east, int north) {
  return east >= 1 && east <= kTableEast && north >= 1 && north <= kTableNorth;
}

}  // namespace netinv
