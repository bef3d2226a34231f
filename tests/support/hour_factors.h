// The hourly factors of the small test regions, as records of netinv's
// MHOURPCT.FAC.
#pragma once

#include <string>

namespace test_support {

// 2 percent in every hour but hour 3 (0), hour 8 (10) and hour 17 (12);
// 64 in all.
float test_hour_percent(int hour);

// The line of MHOURPCT.FAC (LF included) that gives these factors to a
// functional class at an area type.
std::string hour_record(int fclass, int area);

}  // namespace test_support
