// The sums of inventory grid: each counted record's figures added, in
// double precision and in record order, by cell, hour and functional class
// (with a total slot summed alongside, record by record).
#pragma once

#include "vmtrecord/record_rules.h"

namespace inventory {

inline constexpr int kGridX = vmtrecord::kGridEast;   // east index 1 to 33
inline constexpr int kGridY = vmtrecord::kGridNorth;  // north index 1 to 41
using vmtrecord::kClasses;                            // 1 FREEWAY, 2 ARTERIAL, 3 LOCAL
using vmtrecord::kHours;
inline constexpr int kTotalSlot = 0;   // the sum over the three classes
inline constexpr int kQuantities = 5;  // VMT, VHT, CO, NMHC, NOX

enum Quantity { kVmt, kVht, kCo, kNmhc, kNox };
// The name of each quantity in the files, in the order above.
inline constexpr const char* kQuantityName[kQuantities] = {"VMT", "VHT", "CO", "NMHC", "NOX"};

// One record's figures, single precision as the emissions program forms
// them: seasonal VMT, vehicle-hours, kilograms of CO, NMHC and NOX.
struct CellFigures {
  float value[kQuantities];
};

// Laid out so that what one record adds lies together (its cell's slots,
// each with its five quantities), and a cell's 24 hours next to each
// other: the records of one link, hour after hour, stay in a few kilobytes.
struct GridSums {
  double value[kGridY][kGridX][kHours][kClasses + 1][kQuantities];
  bool touched[kGridY][kGridX];  // a record was added to the cell
  long records;                  // records added
};

// One sum: quantity, hour 1-24, slot (class 1-3 or the total), east 1-33,
// north 1-41.
// A cell never touched is not read: its pages may never have been mapped.
inline double sum_at(const GridSums& s, int q, int hour, int slot, int east, int north) {
  return s.touched[north - 1][east - 1] ? s.value[north - 1][east - 1][hour - 1][slot][q] : 0.0;
}

// All zero.
void clear(GridSums& sums);

// Adds a record's figures to its cell, hour and class and to the total slot;
// east, north, hour and class must be in range.
void add(GridSums& sums, int east, int north, int hour, int fclass, const CellFigures& f);

// The sum of one quantity over every cell and hour of a slot.
double total(const GridSums& sums, Quantity q, int slot = kTotalSlot);

// True when any quantity of the cell in that hour and slot is not zero.
bool has_travel(const GridSums& sums, int hour, int slot, int east, int north);

}  // namespace inventory
