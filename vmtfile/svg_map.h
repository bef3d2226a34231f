// The SVG picture of the 33 x 41 grid (or of the part that holds travel):
// one coloured square per cell with travel, county boundaries between
// cells whose main county differs, axes labelled with the east and north
// indices, a title and a legend of the colour scale. The file is
// self-contained.
#pragma once

#include <string>
#include <string_view>

#include "commands.h"
#include "file_io.h"
#include "vmt_values.h"

namespace vmtfile {

struct MapGrid {
  double value[kEast + 1][kNorth + 1] = {};    // by east and north index, from 1
  bool drawn[kEast + 1][kNorth + 1] = {};      // the cell is coloured
  bool occupied[kEast + 1][kNorth + 1] = {};   // the cell has records (for --extent data)
  int county[kEast + 1][kNorth + 1] = {};      // the cell's main county, 0 none
  char label[kEast + 1][kNorth + 1][32] = {};  // the cell's figure on hover; empty: the value
};

struct MapText {
  std::string title;     // names the file and the measure
  std::string subtitle;  // counts and notes
  std::string unit;      // shown above the legend
};

struct MapStyle {
  Scale scale = Scale::linear;
  Extent extent = Extent::full;
  bool diverging = false;  // changes: a scale centred on 0
  bool from_zero = true;   // a linear sequential scale starts at 0 (else at the lowest cell)
};

// The drawing size in pixels.
inline constexpr int kMapWidth = 740;
inline constexpr int kMapHeight = 780;

void write_svg_map(OutputFile& out, const MapGrid& grid, const MapText& text,
                   const MapStyle& style = {});

// Text made safe for XML character data and attribute values: markup
// characters escaped, control characters and bytes that are not UTF-8
// replaced by '?'.
std::string xml_text(std::string_view raw);

}  // namespace vmtfile
