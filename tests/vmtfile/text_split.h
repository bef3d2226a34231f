// A line of text cut into its fields.
#pragma once

#include <sstream>
#include <string>
#include <vector>

namespace vmtfile_test {

inline std::vector<std::string> split(const std::string& s, char by) {
  std::vector<std::string> parts;
  std::string part;
  std::istringstream in(s);
  while (std::getline(in, part, by)) parts.push_back(part);
  return parts;
}

}  // namespace vmtfile_test
