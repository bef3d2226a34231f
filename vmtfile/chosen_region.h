// The region a command follows: --region FILE, else the file REGION beside
// the VMT file (the region netinv and emisinv take when run in its
// directory), else the built-in region. check tests the records against
// its counties, states and counted travel; summary names its counties.
#pragma once

#include <string>

#include "commands.h"
#include "region/region.h"

namespace vmtfile {

struct ChosenRegion {
  region::Region tables = region::builtin();
  std::string file;  // the region file read; empty: the built-in region
};

// The REGION beside a VMT file, in the directory of its path as given:
// empty for one that has none (standard input, a pipe, a device).
std::string region_beside(const std::string& vmt);

// The region of `options` (A's for diff and map --diff). False after every
// problem of its file as "FILE:LINE: what is wrong" and one line saying
// that nothing was written. Without --region, a region of B's (its REGION,
// or the built-in one) that is not A's is a warning.
bool choose_region(const Options& options, ChosenRegion& chosen);

// A county's label without its padding; empty for a county the region
// does not have.
std::string county_name(const region::Region& r, int county);

}  // namespace vmtfile
