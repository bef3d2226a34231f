/*
 * Turns the summed grid into CSV text, a row for each cell and hour (and class, if asked) that has
 * travel. write_grid_csv walks the 1-based sums and hands each figure to write_value, which
 * formats it into a caller's buffer without a terminating null.
 */
#include "inventory/grid_csv.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>

namespace inventory {

std::size_t write_value(char* text, double value) {
  // The sums add up single-precision figures: digits past the seventh are
  // their rounding noise. Rounded to 7 significant digits, then the
  // shortest plain decimal of that rounded number.
  char rounded[32];
  // Precision 6 in scientific form means 7 digits: 1234567.8 becomes 1.234568e+06, which is read
  // back and printed as 1234568.
  const auto end =
      std::to_chars(rounded, rounded + sizeof rounded, value, std::chars_format::scientific, 6);
  double kept = value;
  std::from_chars(rounded, end.ptr, kept);
  return static_cast<std::size_t>(
      std::to_chars(text, text + kValueText, kept, std::chars_format::fixed).ptr - text);
}

bool write_grid_csv(const std::string& path, const GridSums& sums, bool by_class,
                    std::string& why) {
  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (!out) {
    why = std::strerror(errno);
    return false;
  }
  std::fputs(by_class ? "east,north,hour,class,vmt,vht,co_kg,nmhc_kg,nox_kg\n"
                      : "east,north,hour,vmt,vht,co_kg,nmhc_kg,nox_kg\n",
             out);
  // Without classes the innermost loop runs once, on the total slot.
  const int first = by_class ? 1 : kTotalSlot;
  const int last = by_class ? kClasses : kTotalSlot;
  for (int e = 1; e <= kGridX; ++e)
    for (int n = 1; n <= kGridY; ++n)
      for (int h = 1; h <= kHours; ++h)
        for (int c = first; c <= last; ++c) {
          if (!has_travel(sums, h, c, e, n)) continue;
          if (by_class)
            std::fprintf(out, "%d,%d,%d,%d", e, n, h, c);
          else
            std::fprintf(out, "%d,%d,%d", e, n, h);
          for (int q = 0; q < kQuantities; ++q) {
            char text[kValueText + 1];
            // The comma shares the buffer, so each field goes out in one write.
            text[0] = ',';
            const std::size_t length = write_value(text + 1, sum_at(sums, q, h, c, e, n));
            std::fwrite(text, 1, length + 1, out);
          }
          std::fputc('\n', out);
        }
  const bool written = !std::ferror(out);
  // Copied before fclose can change errno; EIO stands in when errno is 0.
  const int write_error = errno;
  if (std::fclose(out) != 0 || !written) {
    const int error = written ? errno : write_error;
    why = std::strerror(error != 0 ? error : EIO);
    return false;
  }
  return true;
}

}  // namespace inventory
