// Where the cells of the 5-km grid lie, in kilometres on the grid's
// coordinates: the edges are found from netinv's own cell rule, so that a
// cell's bounds hold exactly the points the programs put in it. The offsets
// are the cell rule's (netinv/gridal.h); the built-in region's by default.
#pragma once

namespace inventory {

// West edge of east index e (1 to 34: 34 gives the east edge of the last
// cell): the smallest single-precision x that netinv puts in column e or
// beyond.
double east_edge(int e, float offset = 77.0f);
// South edge of north index n (1 to 42).
double north_edge(int n, float offset = 858.0f);

}  // namespace inventory
