/*
 * Cuts a link at each 5-km grid line it crosses and gives each piece a cell, a length and a share
 * of the whole. The two ends and the crossings are gathered in one array, sorted along the link,
 * and each pair of neighbours becomes a segment. Links that are out of reach, lie within one cell
 * or cross too many lines return before the array is filled.
 */
#include "netinv/gridal.h"

#include <cmath>

namespace netinv {
namespace {

struct Point {
  float x, y;
};

// Farthest from the origin an end may lie, in kilometres: every cell index
// and grid line then fits an int.
constexpr float kReach = 1.0e7f;

// A NaN fails the comparison too, and so counts as out of reach.
bool within_reach(float v) { return std::fabs(v) < kReach; }

int grid_line(float v) { return 5 * static_cast<int>(v / 5.0f); }

bool before(const Point& a, const Point& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); }

// Diminishing-increment sort, increments P / 2 halved down to 1.
void shell_sort(Point* points, int count) {
  for (int gap = count / 2; gap > 0; gap /= 2) {
    for (int i = gap; i < count; ++i) {
      const Point p = points[i];
      int j = i;
      while (j >= gap && before(p, points[j - gap])) {
        points[j] = points[j - gap];
        j -= gap;
      }
      points[j] = p;
    }
  }
}

}  // namespace

int east_index(float x, float east_offset) { return static_cast<int>(x / kCellKm - east_offset); }
int north_index(float y, float north_offset) {
  return static_cast<int>(y / kCellKm - north_offset);
}

GridalStatus gridal(float xa, float ya, float xb, float yb, Segments& out, GridOrigin origin) {
  out.nseg = 0;
  if (!within_reach(xa) || !within_reach(ya) || !within_reach(xb) || !within_reach(yb))
    return GridalStatus::off_scale;

  const int ixs = grid_line(xa), ixe = grid_line(xb);
  const int iys = grid_line(ya), iye = grid_line(yb);
  // A link of zero length ends here as well, so the division by the total further down never meets
  // zero.
  if (ixs == ixe && iys == iye) {
    out.nseg = 1;
    out.grx[0] = east_index(xa, origin.east);
    out.gry[0] = north_index(ya, origin.north);
    out.pct[0] = 1.0f;
    out.dist[0] = 0.0f;
    return GridalStatus::ok;
  }
  const int east_lines = (ixs > ixe ? ixs - ixe : ixe - ixs) / 5;
  const int north_lines = (iys > iye ? iys - iye : iye - iys) / 5;
  // Guards the array below: 98 lines and two ends fill its 100 places exactly.
  if (east_lines + north_lines > kMaxGridLines) return GridalStatus::too_many_lines;

  Point points[kMaxCrossingPoints];
  int count = 0;
  points[count++] = {xa, ya};
  if (ixs != ixe) {
    const float m = (yb - ya) / (xb - xa);
    const float b = ya - xa * m;
    const int last = ixs > ixe ? ixs : ixe;
    // From x = 12 to x = 23 the end lines are 10 and 20, so the crossings are at 15 and 20. The
    // ends differ in x here, so the slope is finite.
    for (int g = (ixs < ixe ? ixs : ixe) + 5; g <= last; g += 5) {
      const float gx = static_cast<float>(g);
      points[count++] = {gx, gx * m + b};
    }
  }
  if (iys != iye) {
    const float mi = (xb - xa) / (yb - ya);
    const float bi = xa - ya * mi;
    const int last = iys > iye ? iys : iye;
    for (int g = (iys < iye ? iys : iye) + 5; g <= last; g += 5) {
      const float gy = static_cast<float>(g);
      points[count++] = {gy * mi + bi, gy};
    }
  }
  points[count++] = {xb, yb};
  // The crossings of east and north lines were added in two separate runs; sorting interleaves
  // them. A link through a grid corner can give the same point twice, and so a segment of no
  // length that still counts.
  shell_sort(points, count);

  const int nseg = count - 1;
  float total = 0.0f;
  for (int k = 0; k < nseg; ++k) {
    const Point& p = points[k];
    const Point& q = points[k + 1];
    // After the sort p is the western end, so its x picks the column.
    out.grx[k] = east_index(p.x, origin.east);
    // The north index comes from the segment's southern end.
    out.gry[k] = north_index(q.y < p.y ? q.y : p.y, origin.north);
    const float delx = p.x - q.x;
    const float dely = p.y - q.y;
    out.dist[k] = std::sqrt(dely * dely + delx * delx);
    total += out.dist[k];
  }
  for (int k = 0; k < nseg; ++k) out.pct[k] = out.dist[k] / total;
  out.nseg = nseg;
  return GridalStatus::ok;
}

}  // namespace netinv
