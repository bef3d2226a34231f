// One row of inventory links: a link record of the control-card file as
// netinv read it and what its link pass made of it.
#pragma once

#include <cstdint>
#include <string_view>

#include "netinv/link_observer.h"

namespace inventory {

enum class RowStatus : std::uint8_t {
  accepted,    // split and distributed; all its records written
  dropped,     // facility 7 or 9: never stored
  not_stored,  // beyond the link table
  bypassed,    // failed a screening test or could not be split
  stopped,     // met a cell of three other counties; keeps the records before
};
inline constexpr int kRowStatuses = 5;

// Why a link is not accepted: netinv's own account, the first failing test
// in the link pass's order.
using RowReason = netinv::LinkReason;
inline constexpr int kRowReasons = static_cast<int>(RowReason::fourth_county) + 1;

std::string_view status_token(RowStatus s);
std::string_view reason_token(RowReason r);  // "" for none

struct LinkRow {
  int record = 0;  // line number in the control-card file
  RowStatus status = RowStatus::accepted;
  RowReason reason = RowReason::none;
  // As read.
  std::int16_t anode = 0, bnode = 0;
  std::int16_t facility_read = 0;
  std::int16_t area = 0, zone = 0, lanes = 0;
  float distance = 0;
  float volume = 0;
  // As stored (stored links only).
  bool stored = false;
  std::int16_t facility = 0;  // after recoding
  float capacity = 0;         // hourly capacity of one lane when lanes > 0
  // Derived by the link pass once the screening tests pass.
  bool derived = false;
  float factored_volume = 0;
  std::int8_t county = 0, state = 0, fclass = 0;
  // The split over the grid and what the link wrote (stored links only).
  int segments = 0;
  int cells_outside = 0;         // segments outside the cell tables
  int records = 0;               // VMT records written
  int records_outside_grid = 0;  // of them, those whose cell lies outside the reported grid
  std::int64_t pvmt = 0;         // sum of their PVMT, hundredths of a vehicle-mile
  double vehicle_hours = 0;
  // Grid kilometres of the ends that have node cards.
  bool has_a = false, has_b = false;
  float ax = 0, ay = 0, bx = 0, by = 0;
};

}  // namespace inventory
