// The region of a command's DIR, as netinv and emisinv take it there: its
// REGION, else the built-in region.
#pragma once

#include <string>
#include <string_view>

#include "region/region_file.h"

namespace inventory {

// DIR's region; `present` when DIR holds REGION. A REGION with problems has
// each said on standard error as "REGION:LINE: what is wrong", then
// "inventory COMMAND: the region file REGION has problems; nothing
// written", and the result is false (the command's status is kFailed).
bool read_dir_region(std::string_view command, const std::string& dir, region::Parsed& found,
                     bool& present);

}  // namespace inventory
