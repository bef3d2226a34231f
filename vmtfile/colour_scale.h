// Colour scales as control points with straight-line steps between them: a
// perceptually uniform sequential one (viridis-like, dark violet through
// teal and green to yellow) and a diverging one for changes (blue for a
// fall, a light grey at no change, red for a rise); the scale of a change
// map, and the choice of a legend's ticks.
#pragma once

#include <array>
#include <cstddef>
#include <string>

#include "commands.h"
#include "vmt_values.h"

namespace vmtfile {

struct Rgb {
  unsigned char r, g, b;
};

inline constexpr std::array<Rgb, 11> kScale = {{
    {0x44, 0x01, 0x54},
    {0x48, 0x24, 0x75},
    {0x41, 0x44, 0x87},
    {0x35, 0x5f, 0x8d},
    {0x2a, 0x78, 0x8e},
    {0x21, 0x91, 0x8c},
    {0x22, 0xa8, 0x84},
    {0x44, 0xbf, 0x70},
    {0x7a, 0xd1, 0x51},
    {0xbd, 0xdf, 0x26},
    {0xfd, 0xe7, 0x25},
}};

using Palette = std::array<Rgb, 11>;

inline constexpr Palette kDiverging = {{
    {0x05, 0x30, 0x61},
    {0x21, 0x66, 0xac},
    {0x43, 0x93, 0xc3},
    {0x92, 0xc5, 0xde},
    {0xd1, 0xe5, 0xf0},
    {0xf0, 0xf0, 0xf0},
    {0xfd, 0xdb, 0xc7},
    {0xf4, 0xa5, 0x82},
    {0xd6, 0x60, 0x4d},
    {0xb2, 0x18, 0x2b},
    {0x67, 0x00, 0x1f},
}};

// The colour at t from 0 (low) to 1 (high); t outside is taken as the end.
Rgb colour_at(const Palette& palette, double t);
inline Rgb colour_at(double t) { return colour_at(kScale, t); }

// "#rrggbb".
std::array<char, 8> hex_colour(Rgb c);

inline constexpr int kLegendTicks = 5;

// Places on the scale (0 to 1) for a legend's ticks, bottom to top.
struct TickPlaces {
  std::array<double, kLegendTicks> at{};
  int count = 0;
};

// The scale of a change map: no change in the middle of the palette,
// falls below it and rises above, each half reaching its own largest
// change, so that the scale is symmetric about 0 only when the largest
// fall and the largest rise are the same size. Within a half the sizes of
// the changes are placed linearly, by logarithm (running straight through
// 0 below a thousandth of the largest) or by rank among that half's changes.
class ChangeScale {
 public:
  // The cells' changes, at most one per grid cell; a change of 0 takes the
  // middle and counts on neither side.
  void add(double change);
  void finish(Scale scale);

  double place(double change) const;
  double at(double t) const;  // the change at place t
  // Five places from end to end when there are falls and rises; five over
  // the half the changes take when they all go one way; the middle alone
  // when nothing changed.
  TickPlaces tick_places() const;

 private:
  // One half: the sizes of its changes, sorted, and its largest.
  struct Half {
    double sorted[kEast * kNorth] = {};
    std::size_t count = 0;
    double largest = 0.0;
    double place(double size, Scale scale) const;  // 0 to 1
    double at(double t, Scale scale) const;
  };
  Half falls_, rises_;
  Scale scale_ = Scale::linear;
};

// Which of a legend's tick texts to show so that no two read the same: the
// two ends first, then the middle, then the rest; a tick whose text a
// shown one has already is left out. `shown` gets one flag per text.
void distinct_ticks(const std::string* texts, int count, bool* shown);

}  // namespace vmtfile
