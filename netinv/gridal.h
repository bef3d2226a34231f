// GRIDAL: splits a link, the straight line between its end points, over the
// cells of the 5-km grid it passes through.
#pragma once

namespace netinv {

// Most crossing points a link may have: both ends and 98 grid lines.
inline constexpr int kMaxCrossingPoints = 100;
inline constexpr int kMaxGridLines = kMaxCrossingPoints - 2;

// The segment list of one link, in west-to-east (then south-to-north)
// order. Index 0 is segment 1.
struct Segments {
  int nseg = 0;
  int grx[kMaxCrossingPoints] = {};     // east index of each segment's cell
  int gry[kMaxCrossingPoints] = {};     // north index of each segment's cell
  float pct[kMaxCrossingPoints] = {};   // fraction of the link's length
  float dist[kMaxCrossingPoints] = {};  // kilometres; only for several segments
};

enum class GridalStatus {
  ok,
  too_many_lines,  // the link crosses more than 98 grid lines
  off_scale,       // an end is not a finite point within reach of the grid
};

// The grid: cells of 5 km; the cell holding (x, y) has the east index
// trunc(x / 5 - east) and the north index trunc(y / 5 - north). The
// built-in region's grid has the offsets 77 and 858, so east index 1
// begins 390 km east and north index 1 4295 km north; a region file may
// place it elsewhere.
inline constexpr float kCellKm = 5.0f;
inline constexpr float kEastOffset = 77.0f;
inline constexpr float kNorthOffset = 858.0f;
struct GridOrigin {
  float east = kEastOffset;
  float north = kNorthOffset;
};

// The segments of the link from (xa, ya) to (xb, yb), kilometres on the
// grid's coordinates. On any status but ok, `out.nseg` is 0.
GridalStatus gridal(float xa, float ya, float xb, float yb, Segments& out, GridOrigin origin = {});

// East index of the cell holding x, north index of the cell holding y.
int east_index(float x, float east_offset = kEastOffset);
int north_index(float y, float north_offset = kNorthOffset);

}  // namespace netinv
