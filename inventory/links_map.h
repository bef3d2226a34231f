// The SVG map of inventory links: every link with both node cards drawn as
// the straight line GRIDAL splits, at its grid kilometres, over the cells of
// the grid tables; accepted links coloured by functional class, bypassed,
// stopped and off-grid ones, and those with records outside the reported
// grid, in warning colours; the known end of a link
// with a node without card marked; cells with travel shaded; a legend and
// the counts in the title. Lines that leave the drawing are clipped to its
// margin and counted.
#pragma once

#include <span>
#include <string_view>

#include "inventory/links_row.h"
#include "netinv/cell_tables.h"
#include "outputs/output_file.h"

namespace inventory {

inline constexpr int kLinksMapWidth = 940;
inline constexpr int kLinksMapHeight = 900;

// The cells of the grid tables (35 east by 45 north, from 1) with travel:
// crossed by a segment, longer than 0, of an accepted link that has VMT.
struct TravelCells {
  bool cell[netinv::kTableEast + 1][netinv::kTableNorth + 1] = {};
};

struct LinksMapCounts {
  long drawn = 0;    // links drawn (wholly or in part)
  long clipped = 0;  // links with an end beyond the margin
  long marked = 0;   // known ends of links with a node without card
};

// What the map frames: the grid tables and a margin (full), or the cells
// the links drawn and the ends marked lie in, and a cell around, drawn
// larger (data).
enum class LinksMapExtent { full, data };

LinksMapCounts write_links_map(outputs::OutputFile& out, std::span<const LinkRow> rows,
                               const TravelCells& travel, std::string_view cards,
                               LinksMapExtent extent = LinksMapExtent::full);

}  // namespace inventory
