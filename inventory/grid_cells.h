// Where the cells of the 5-km grid lie, in kilometres on the grid's
// coordinates: the edges are found from netinv's own cell rule, so that a
// cell's bounds hold exactly the points the programs put in it.
#pragma once

namespace inventory {

// West edge of east index e (1 to 34: 34 gives the east edge of the last
// cell): the smallest single-precision x that netinv puts in column e or
// beyond.
double east_edge(int e);
// South edge of north index n (1 to 42).
double north_edge(int n);

}  // namespace inventory
