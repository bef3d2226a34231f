// The region file's reader on any bytes: every problem has a line within
// the file, and a file read without problems prints as a file that reads
// back to the same tables.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "region/region_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const region::Parsed parsed = region::parse(text);
  int lines = 1;
  for (char c : text) lines += c == '\n';
  for (const region::Problem& p : parsed.problems)
    if (p.line < 0 || p.line > lines || p.text.empty()) std::abort();
  if (!parsed.problems.empty()) return 0;
  const region::Parsed again = region::parse(region::print(parsed.region));
  if (!again.problems.empty() || !(again.region == parsed.region)) std::abort();
  return 0;
}
