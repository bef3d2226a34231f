/*
 * Draws one quantity for one hour as an SVG map, and finds the hour with the largest total. Both
 * functions read the all-class slot of the sums; the drawing itself is left to write_svg_map.
 */
#include "inventory/grid_map.h"

#include <memory>

#include "vmtfile/svg_map.h"

namespace inventory {

namespace {

constexpr const char* kUnit[kQuantities] = {"vehicle-miles", "vehicle-hours", "kg", "kg", "kg"};

}  // namespace

int peak_hour(const GridSums& sums, Quantity q) {
  int best = 1;
  double best_total = 0.0;
  for (int h = 1; h <= kHours; ++h) {
    double t = 0.0;
    for (int n = 1; n <= kGridY; ++n)
      for (int e = 1; e <= kGridX; ++e) t += sum_at(sums, q, h, kTotalSlot, e, n);
    // The strict comparison keeps the earliest hour on a tie, and hour 1 when no total is above 0.
    if (t > best_total) {
      best_total = t;
      best = h;
    }
  }
  return best;
}

void write_grid_map(outputs::OutputFile& out, const GridSums& sums, Quantity q, int hour,
                    const std::string& what) {
  // Both grids are indexed by the same e and n below, so their sizes must agree.
  static_assert(vmtfile::kEast == kGridX && vmtfile::kNorth == kGridY);
  auto grid = std::make_unique<vmtfile::MapGrid>();
  int drawn = 0;
  for (int e = 1; e <= kGridX; ++e)
    for (int n = 1; n <= kGridY; ++n) {
      // The test is on travel, not on q: a cell with travel but a zero q is still drawn.
      if (!has_travel(sums, hour, kTotalSlot, e, n)) continue;
      grid->value[e][n] = sum_at(sums, q, hour, kTotalSlot, e, n);
      grid->drawn[e][n] = true;
      ++drawn;
    }
  vmtfile::MapText text;
  text.title = std::string(kQuantityName[q]) + " by grid cell, hour " + std::to_string(hour) +
               " (ending " + std::to_string(hour) + ":00)";
  text.subtitle = std::to_string(drawn) + " cells with travel; " + what;
  text.unit = kUnit[q];
  vmtfile::write_svg_map(out, *grid, text);
}

}  // namespace inventory
