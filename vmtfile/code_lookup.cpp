/*
 * Runs decode() once over all 65536 values of a 16-bit code and shares the answers as one
 * read-only table.
 */
#include "code_lookup.h"

namespace vmtfile {

namespace {

CodeLookup lookup;

void fill(CodeLookup& t) {
  // An int counter, since a 16-bit one could not pass 32767 and end the loop.
  for (int v = -32768; v <= 32767; ++v) {
    const std::int16_t value = static_cast<std::int16_t>(v);
    const std::size_t at = CodeLookup::at(value);
    // Each field decoded alone, the others left in range.
    const VmtFields codes = decode(VmtRecord{101, value, 0, 3000, 1});
    const bool county_ok = codes.county >= 1 && codes.county <= kCounties;
    const bool class_ok = codes.fclass >= 1 && codes.fclass <= kClasses;
    t.code[at] = {
        static_cast<std::uint8_t>(county_ok ? codes.county : kOtherCounty),
        static_cast<std::uint8_t>(class_ok ? codes.fclass : kOtherClass),
        static_cast<std::uint8_t>(range_faults(codes) & (bad_county | bad_state | bad_class))};
    const VmtFields grid = decode(VmtRecord{value, 2211, 0, 3000, 1});
    // A cell counts only when both indexes are in range; otherwise both are stored as 0, and the
    // faults still tell which was out.
    const bool on_grid =
        grid.east >= 1 && grid.east <= kEast && grid.north >= 1 && grid.north <= kNorth;
    t.grid[at] = {static_cast<std::uint8_t>(on_grid ? grid.east : 0),
                  static_cast<std::uint8_t>(on_grid ? grid.north : 0),
                  static_cast<std::uint8_t>(range_faults(grid) & (bad_east | bad_north))};
    const float speed = decode(VmtRecord{101, 2211, 0, value, 1}).speed;
    t.odd_speed[at] = speed > vmtrecord::kHighSpeed || speed < vmtrecord::kLowSpeed;
  }
}

}  // namespace

const CodeLookup& code_lookup() {
  // The first call fills the tables; calls from other threads meanwhile wait for it to end.
  static const bool filled = (fill(lookup), true);
  (void)filled;
  return lookup;
}

}  // namespace vmtfile
