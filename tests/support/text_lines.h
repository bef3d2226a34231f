// A text's lines, without their line ends (LF or CR LF); a last line
// without one counts too.
#pragma once

#include <string>
#include <vector>

namespace test_support {

inline std::vector<std::string> text_lines(const std::string& text) {
  std::vector<std::string> out;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    out.push_back(line);
    at = end + 1;
  }
  return out;
}

}  // namespace test_support
