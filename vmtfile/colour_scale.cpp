#include "colour_scale.h"

#include <cmath>

namespace vmtfile {

Rgb colour_at(const Palette& palette, double t) {
  if (!(t > 0.0)) return palette.front();  // also catches NaN
  if (t >= 1.0) return palette.back();
  const double at = t * static_cast<double>(palette.size() - 1);
  const std::size_t i = static_cast<std::size_t>(at);
  const double f = at - static_cast<double>(i);
  const Rgb a = palette[i];
  const Rgb b = palette[i + 1];
  auto mix = [f](unsigned char x, unsigned char y) {
    return static_cast<unsigned char>(std::lround(x + (y - x) * f));
  };
  return {mix(a.r, b.r), mix(a.g, b.g), mix(a.b, b.b)};
}

std::array<char, 8> hex_colour(Rgb c) {
  constexpr char kDigits[] = "0123456789abcdef";
  return {'#',
          kDigits[c.r >> 4],
          kDigits[c.r & 15],
          kDigits[c.g >> 4],
          kDigits[c.g & 15],
          kDigits[c.b >> 4],
          kDigits[c.b & 15],
          '\0'};
}

}  // namespace vmtfile
