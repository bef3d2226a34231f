#include "inventory/grid_cells.h"

#include <cmath>

#include "netinv/gridal.h"

namespace inventory {
namespace {

// The smallest float at which `index` reaches `target`, searched from a
// guess by single steps of the float spacing; the rule is monotone.
double first_point_of(int (*index)(float), int target, float guess) {
  float x = guess;
  while (index(x) >= target) x = std::nextafter(x, -INFINITY);
  while (index(x) < target) x = std::nextafter(x, INFINITY);
  return x;
}

}  // namespace

double east_edge(int e) {
  return first_point_of(netinv::east_index, e, 5.0f * static_cast<float>(e + 77));
}

double north_edge(int n) {
  return first_point_of(netinv::north_index, n, 5.0f * static_cast<float>(n + 858));
}

}  // namespace inventory
