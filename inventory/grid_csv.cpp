#include "inventory/grid_csv.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>

namespace inventory {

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
          // The shortest text that reads back as the same double.
          for (int q = 0; q < kQuantities; ++q) {
            char text[32];
            text[0] = ',';
            const auto end =
                std::to_chars(text + 1, text + sizeof text, sum_at(sums, q, h, c, e, n));
            std::fwrite(text, 1, static_cast<std::size_t>(end.ptr - text), out);
          }
          std::fputc('\n', out);
        }
  const bool written = !std::ferror(out);
  const int write_error = errno;
  if (std::fclose(out) != 0 || !written) {
    const int error = written ? errno : write_error;
    why = std::strerror(error != 0 ? error : EIO);
    return false;
  }
  return true;
}

}  // namespace inventory
