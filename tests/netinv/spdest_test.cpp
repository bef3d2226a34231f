#include "netinv/spdest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

using netinv::spdest;

// Speed as the VMT file carries it, in hundredths of a mile per hour.
int hundredths(float speed) { return static_cast<int>(speed * 100.0f + 0.5f); }

struct Row {
  float facility, area, volume, capacity, lanes;
  int expected;  // hundredths of a mile per hour
};

TEST(Spdest, ReferenceRows) {
  const Row rows[] = {
      {1, 1, 0, 2000, 2, 4972},
      {1, 2, 1000, 1000, 2, 5066},
      {1, 1, 2000, 1000, 2, 2000},
      {1, 2, 2400, 1000, 2, 1842},
      {1, 2, 2800, 1000, 2, 1400},
      {3, 3, 0, 800, 2, 2120},
      {3, 3, 800, 800, 2, 1885},
      {3, 3, 1280, 800, 2, 1744},
      {3, 3, 1600, 800, 2, 1462},
      {3, 3, 2400, 800, 2, 1000},
      // The formulas give 33.144974; the rounded 33.15 once printed for
      // this row was rounded twice.
      {2, 4, 600, 900, 1, 3314},
      {5, 1, 100, 500, 1, 927},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.facility << " " << r.area << " " << r.volume);
    EXPECT_EQ(hundredths(spdest(r.facility, r.area, r.volume, r.capacity, r.lanes)), r.expected);
  }
  EXPECT_NEAR(spdest(2, 4, 600, 900, 1), 33.144974f, 1e-5f);
}

TEST(Spdest, FreewayAtCapacityGivesCapacitySpeed) {
  EXPECT_NEAR(spdest(1, 1, 2000, 1000, 2), 20.0f, 1e-3f);
  EXPECT_NEAR(spdest(1, 5, 3000, 1500, 2), 30.0f, 1e-3f);
}

TEST(Spdest, AboveRatioOnePointFourGivesMinimumSpeedExactly) {
  const float minimum[5][5] = {{10, 14, 14, 14, 19},
                               {9, 12, 12, 12, 17},
                               {8, 10, 10, 10, 15},
                               {8, 10, 10, 10, 15},
                               {5, 8, 8, 8, 13}};
  for (int ft = 1; ft <= 5; ++ft)
    for (int at = 1; at <= 5; ++at)
      EXPECT_EQ(spdest(float(ft), float(at), 1500, 500, 2), minimum[ft - 1][at - 1])
          << ft << " " << at;
}

TEST(Spdest, RatioEdgeOfFirstBandAndJustAbove) {
  const float at_edge = spdest(3, 3, 1280, 800, 2);  // ratio exactly 0.8
  const float first_band = (-0.0f + 3600.0f / (3600.0f / 35.0f + 12.5f * 4.0f));
  EXPECT_LT(at_edge, first_band * 0.9f);  // the volume term applied
  const float above = spdest(3, 3, 1281, 800, 2);
  EXPECT_NEAR(above, at_edge, 0.02f);
}

TEST(Spdest, BandEdgesBelongToTheLowerBand) {
  // Freeway: a ratio of exactly 1.0 is the first curve (capacity speed);
  // just above it the square-root form goes on from there; 1.4 still the
  // latter.
  EXPECT_NEAR(spdest(1, 2, 2000, 1000, 2), 25.0f, 1e-3f);
  EXPECT_LT(spdest(1, 2, 2002, 1000, 2), 25.0f);
  EXPECT_GT(spdest(1, 2, 2002, 1000, 2), 24.9f);
  EXPECT_EQ(spdest(1, 1, 2800, 1000, 2), 10.0f);  // 1.4, floored at the minimum
  // Other types: exactly 1.4 is the second band; above it the minimum.
  EXPECT_EQ(spdest(3, 3, 2240, 800, 2), 10.0f);
  EXPECT_EQ(spdest(3, 3, 2241, 800, 2), 10.0f);
}

TEST(Spdest, FinalFloorUndoesTheTenPercentReduction) {
  // Ratio 1.3: the second band gives 11.56, 0.9 of it 10.40, above the floor.
  EXPECT_NEAR(spdest(3, 3, 2080, 800, 2), 10.40f, 0.01f);
  // Ratio 1.38: 0.9 of the band's 10.31 is 9.28, floored to the minimum 10.
  EXPECT_EQ(spdest(3, 3, 2208, 800, 2), 10.0f);
}

TEST(Spdest, NoSignalsGivesNinetyPercentOfSpeedLimit) {
  EXPECT_NEAR(spdest(8, 2, 100, 1000, 2), 0.9f * 25.0f, 1e-4f);
  EXPECT_NEAR(spdest(7, 6, 0, 1000, 1), 0.9f * 20.0f, 1e-4f);
}

TEST(Spdest, ZeroCapacityTakesRatioZero) {
  // Non-freeway: the volume term stays, the ratio is 0.
  EXPECT_EQ(spdest(3, 3, 0, 0, 2), spdest(3, 3, 0, 800, 2));
  // Freeway: the zero-volume end of the curve, never a division by zero.
  const float free_flow = spdest(1, 1, 0, 2000, 2);
  EXPECT_EQ(spdest(1, 1, 5000, 0, 2), free_flow);
  EXPECT_EQ(spdest(1, 1, 0, 0, 2), free_flow);
  EXPECT_EQ(spdest(1, 1, 500, 1000, 0), free_flow);
}

TEST(Spdest, TypesOutsideTheTablesGiveZero) {
  EXPECT_EQ(spdest(0, 1, 10, 100, 1), 0.0f);
  EXPECT_EQ(spdest(10, 1, 10, 100, 1), 0.0f);
  EXPECT_EQ(spdest(1, 7, 10, 100, 1), 0.0f);
  EXPECT_EQ(spdest(1, NAN, 10, 100, 1), 0.0f);
}

// The hourly speeds of a link in one call are spdest's, bit for bit, in
// every band of every curve, at the band edges and beyond them.
TEST(Spdest, SpeedsOfManyVolumesInOneCallAreSpdestsBits) {
  std::vector<float> volumes;
  for (float v = 0.0f; v < 9000.0f; v = v * 1.07f + 3.3f) volumes.push_back(v);
  // Volumes at the ratios 0.8, 1.0 and 1.4 of a 800 x 2 capacity, either side.
  for (const float edge : {1280.0f, 1600.0f, 2240.0f})
    for (const float v : {std::nextafter(edge, 0.0f), edge, std::nextafter(edge, 1e9f)})
      volumes.push_back(v);
  for (const float v : {-50.0f, 1e30f, INFINITY, NAN}) volumes.push_back(v);
  const int count = static_cast<int>(volumes.size());
  std::vector<float> speeds(volumes.size());
  for (const float facility : {0.0f, 1.0f, 2.0f, 3.0f, 5.0f, 6.5f, 7.0f, 8.0f, 9.0f, 10.0f})
    for (const float area : {1.0f, 3.0f, 5.0f, 6.0f})
      for (const float capacity : {0.0f, 800.0f, 2000.0f})
        for (const float lanes : {0.0f, 2.0f, 3.0f}) {
          SCOPED_TRACE(testing::Message()
                       << facility << " " << area << " " << capacity << " " << lanes);
          const netinv::SpeedCurve curve = netinv::speed_curve(facility, area, capacity, lanes);
          netinv::speeds_on(curve, volumes.data(), speeds.data(), count);
          for (int i = 0; i < count; ++i) {
            const float one = spdest(facility, area, volumes[i], capacity, lanes);
            if (std::isnan(one)) {
              EXPECT_TRUE(std::isnan(speeds[i])) << volumes[i];
            } else {
              std::uint32_t a, b;
              std::memcpy(&a, &one, 4);
              std::memcpy(&b, &speeds[i], 4);
              ASSERT_EQ(a, b) << volumes[i];
            }
          }
        }
}

}  // namespace
