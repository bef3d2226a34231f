// The region file: a plain text a person edits, one table a block, that
// gives a run its region (region.h). `print` writes a region as such a
// file; `parse` reads one back and says, line by line, what is wrong.
//
//   # comment (from # to the end of the line, outside a label)
//   grid 390 4295            km east and north where cell 1,1 begins
//   counted-state 2          the state whose travel the emissions count
//   excluded-county 10       a county left out of it (0 or absent: none)
//   crs EPSG:26918           the grid's projected CRS (optional; a PROJ string too)
//   states                   code "label"
//   counties                 code state area "label" [off-network speed, area type]
//   areas                    code file "page label" "title-page label"
//   zones                    first last county
//   end                      closes each table
//
// Codes run 1, 2, 3, ... in their table's order; zone ranges follow one
// another from zone 1. A label is at most 8 characters between double
// quotes; a shorter one is printed right-aligned, as the reports print
// any label.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "region/region.h"

namespace region {

// The name the programs look for in the working directory.
inline constexpr std::string_view kRegionFile = "REGION";
// A larger file is refused unread: the largest region fits in a few kB.
inline constexpr std::size_t kMaxRegionBytes = 1 << 20;

// What is wrong, and on which line (0: the file as a whole).
struct Problem {
  int line = 0;
  std::string text;
};

struct Parsed {
  Region region;
  std::vector<Problem> problems;  // in line order; empty when the file is good
};

Parsed parse(std::string_view text);

// The file that gives `r`, with comments that name each field.
std::string print(const Region& r);

// "REGION:12: what is wrong", or "REGION: what is wrong" for line 0.
std::string problem_line(std::string_view file, const Problem& p);

// "REGION: 14 counties, 4 states, 5 emission-factor areas, 72 factor zones"
std::string summary(std::string_view file, const Region& r);

// Reads and parses the file at `path`: a file that cannot be read, is no
// regular file or is too large is one problem of line 0.
// With `text`, the file's bytes are kept there.
Parsed read_region_file(const std::string& path, std::string* text = nullptr);

// The region of the programs run in `dir`: its REGION when there is one
// (`present`; the problems as read_region_file has them), else the
// built-in region without problems.
Parsed region_in_dir(const std::string& dir, bool& present);

}  // namespace region
