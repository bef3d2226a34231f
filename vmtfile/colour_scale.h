// Colour scales as control points with straight-line steps between them: a
// perceptually uniform sequential one (viridis-like, dark violet through
// teal and green to yellow) and a diverging one for changes (blue for a
// fall, a light grey at no change, red for a rise).
#pragma once

#include <array>
#include <cstddef>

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

}  // namespace vmtfile
