/*
 * Loads a directory's region for a command and prints its problems, one line each, before a
 * closing line that names the command.
 */
#include "inventory/dir_region.h"

#include <cstdio>

namespace inventory {

bool read_dir_region(std::string_view command, const std::string& dir, region::Parsed& found,
                     bool& present) {
  found = region::region_in_dir(dir, present);
  for (const region::Problem& p : found.problems)
    std::fprintf(stderr, "%s\n", region::problem_line(region::kRegionFile, p).c_str());
  // On false, found still holds the problems just printed.
  if (found.problems.empty()) return true;
  std::fprintf(stderr, "inventory %.*s: the region file REGION has problems; nothing written\n",
               static_cast<int>(command.size()), command.data());
  return false;
}

}  // namespace inventory
