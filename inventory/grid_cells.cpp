#include "inventory/grid_cells.h"

#include <cmath>

#include "netinv/gridal.h"

namespace inventory {
namespace {

// The smallest float at which `index` reaches `target`, searched from a
// guess by single steps of the float spacing; the rule is monotone.
double first_point_of(int (*index)(float, float), float offset, int target, float guess) {
  float x = guess;
  while (index(x, offset) >= target) x = std::nextafter(x, -INFINITY);
  while (index(x, offset) < target) x = std::nextafter(x, INFINITY);
  return x;
}

}  // namespace

double east_edge(int e, float offset) {
  return first_point_of(netinv::east_index, offset, e, 5.0f * (static_cast<float>(e) + offset));
}

double north_edge(int n, float offset) {
  return first_point_of(netinv::north_index, offset, n, 5.0f * (static_cast<float>(n) + offset));
}

}  // namespace inventory
