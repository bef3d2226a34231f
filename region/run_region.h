// The region of a run of netinv or emisinv: REGION in the working
// directory when there is one, else the built-in region; its problems as
// the programs refuse it, and its echo in their listings.
#pragma once

#include <string>
#include <vector>

#include "recio/text_channel.h"
#include "region/region_file.h"

namespace region {

struct RunRegion {
  bool present = false;  // REGION was found (good or not)
  Region tables = builtin();
  std::string text;  // the file as read, for the echo
  std::vector<Problem> problems;
};

// Looks for REGION in the working directory and reads it when it is there
// (a name that exists but is no regular file is a problem, never read).
RunRegion look_for_region();

// With problems: each as a console line, "REGION:LINE: what is wrong", then
// the stop with status 1. Nothing is created before it.
void refuse_bad_region(const RunRegion& r);

// When REGION was read: the heading and each of its lines, to the listing.
// Without it, nothing.
void echo_region(recio::TextChannel& listing, const RunRegion& r);

}  // namespace region
