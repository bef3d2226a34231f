// The grid as a long table: one line per cell and hour with travel (and
// per class with --by-class).
#pragma once

#include <cstddef>
#include <string>

#include "inventory/grid_sums.h"

namespace inventory {

// Room for a value's text: the longest plain decimal of a double.
constexpr std::size_t kValueText = 400;

// Writes `value` rounded to 7 significant digits as a plain decimal, no
// exponent and no trailing zeros ("16.65", "1234568", "0.0001346");
// returns its length.
std::size_t write_value(char* text, double value);

// east,north,hour[,class],vmt,vht,co_kg,nmhc_kg,nox_kg; east varies
// slowest, then north, hour and class, each value as write_value gives it.
// False, with the system's reason, when the file cannot be written.
bool write_grid_csv(const std::string& path, const GridSums& sums, bool by_class, std::string& why);

}  // namespace inventory
