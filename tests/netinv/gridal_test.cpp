/*
 * Checks how a straight link, given by its end points in kilometres, is cut into pieces at the
 * lines of a 5 km grid. The split helper runs gridal and copies the filled part of its result into
 * a list, which expect_pieces compares in order with cells and fractions worked out by hand.
 * Further tests cover reversed links, the sum of the fractions, the limit on crossed lines and
 * cells outside the grid.
 */
#include "netinv/gridal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using netinv::gridal;
using netinv::GridalStatus;
using netinv::Segments;

struct Piece {
  int east, north;
  float fraction;
};

std::vector<Piece> split(float xa, float ya, float xb, float yb) {
  // Shared by all calls, so the pieces are copied out before the next call overwrites them. Only
  // the first nseg entries belong to the current link.
  static Segments s;
  EXPECT_EQ(gridal(xa, ya, xb, yb, s), GridalStatus::ok);
  std::vector<Piece> pieces;
  for (int k = 0; k < s.nseg; ++k) pieces.push_back({s.grx[k], s.gry[k], s.pct[k]});
  return pieces;
}

void expect_pieces(const std::vector<Piece>& got, const std::vector<Piece>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t k = 0; k < want.size(); ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(got[k].east, want[k].east);
    EXPECT_EQ(got[k].north, want[k].north);
    EXPECT_NEAR(got[k].fraction, want[k].fraction, 1e-4f);
  }
}

struct Case {
  const char* name;
  float xa, ya, xb, yb;
  std::vector<Piece> want;
};

// In the row of three, the link is 13 km wide and crosses x = 395 and x = 400, giving 4/13, 5/13
// and 4/13. A larger end exactly on a line, or two lines met at a corner, adds a piece of fraction
// 0.
TEST(Gridal, ExamplesOfTheGrid) {
  const Case cases[] = {
      {"one cell", 391, 4296, 393, 4299, {{1, 1, 1.0f}}},
      {"three cells in a row",
       391,
       4296,
       404,
       4299,
       {{1, 1, 0.3077f}, {2, 1, 0.3846f}, {3, 1, 0.3077f}}},
      {"due north",
       396,
       4301,
       396,
       4318,
       {{2, 2, 4 / 17.0f}, {2, 3, 5 / 17.0f}, {2, 4, 5 / 17.0f}, {2, 5, 3 / 17.0f}}},
      {"end on the larger line",
       392,
       4301,
       400,
       4302,
       {{1, 2, 0.375f}, {2, 2, 0.625f}, {3, 2, 0.0f}}},
      {"end on the smaller line", 400, 4301, 408, 4302, {{3, 2, 0.625f}, {4, 2, 0.375f}}},
      {"through a corner",
       392,
       4297,
       403,
       4308,
       {{1, 1, 0.2727f}, {2, 2, 0.0f}, {2, 2, 0.4545f}, {3, 3, 0.0f}, {3, 3, 0.2727f}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    expect_pieces(split(c.xa, c.ya, c.xb, c.yb), c.want);
  }
}

// The order of the pieces must not depend on which node comes first.
TEST(Gridal, ReversedLinkGivesSameSegmentsInSameOrder) {
  const float ends[][4] = {{391, 4296, 404, 4299},
                           {396, 4301, 396, 4318},
                           {392, 4297, 403, 4308},
                           {401.3f, 4333.7f, 388.2f, 4301.1f}};
  for (const auto& e : ends) {
    const auto forward = split(e[0], e[1], e[2], e[3]);
    const auto backward = split(e[2], e[3], e[0], e[1]);
    expect_pieces(backward, forward);
  }
}

TEST(Gridal, FractionsAddUpToOne) {
  static Segments s;
  ASSERT_EQ(gridal(390.5f, 4296.2f, 551.3f, 4497.9f, s), GridalStatus::ok);
  float sum = 0;
  for (int k = 0; k < s.nseg; ++k) sum += s.pct[k];
  EXPECT_NEAR(sum, 1.0f, 1e-5f);
  // The link crosses 32 lines going east (395 to 550) and 40 going north (4300 to 4495); n
  // crossings make n + 1 pieces.
  EXPECT_EQ(s.nseg, 32 + 40 + 1);
}

TEST(Gridal, RefusesMoreThanNinetyEightLinesAndPointsOffScale) {
  static Segments s;
  // 98 lines: 49 east and 49 north.
  EXPECT_EQ(gridal(391, 4296, 391 + 245, 4296 + 245, s), GridalStatus::ok);
  EXPECT_EQ(s.nseg, 99);
  // Five more kilometres east add a 50th line, 99 in all. A refusal must also leave nseg at 0, so
  // no pieces of the previous link remain in use.
  EXPECT_EQ(gridal(391, 4296, 391 + 250, 4296 + 245, s), GridalStatus::too_many_lines);
  EXPECT_EQ(s.nseg, 0);
  // A node never given coordinates lies at (0, 3218.6 km).
  EXPECT_EQ(gridal(0, 3218.6f, 450, 4400, s), GridalStatus::too_many_lines);
  EXPECT_EQ(gridal(1e30f, 4296, 1e30f, 4296, s), GridalStatus::off_scale);
  EXPECT_EQ(gridal(NAN, 4296, 400, 4296, s), GridalStatus::off_scale);
  EXPECT_EQ(s.nseg, 0);
}

TEST(Gridal, CellIndicesAreNotLimitedToTheGrid) {
  // West of east index 1 (X = 24200 hundredths of a mile is 389.45 km).
  expect_pieces(split(389.45f, 4377.296f, 389.6f, 4377.3f), {{0, 17, 1.0f}});
  expect_pieces(split(482.79f, 4377.296f, 482.9f, 4377.3f), {{19, 17, 1.0f}});
}

}  // namespace
