// A perceptually uniform colour scale (viridis-like, dark violet through
// teal and green to yellow), as control points with straight-line steps
// between them.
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

// The colour at t from 0 (low) to 1 (high); t outside is taken as the end.
Rgb colour_at(double t);

// "#rrggbb".
std::array<char, 8> hex_colour(Rgb c);

}  // namespace vmtfile
