/*
 * Checks how speeds, VMT, grid cells and class codes become the whole numbers of a VMT record,
 * above all at the limits of their fields.
 */
#include "netinv/vmt_codes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using namespace netinv;

TEST(VmtCodes, HundredthsRoundHalfUp) {
  EXPECT_EQ(hundredths32(12.344f), 1234);
  EXPECT_EQ(hundredths32(12.345f), 1235);
  EXPECT_EQ(hundredths16(23.456f), 2346);
  EXPECT_EQ(hundredths32(0.0f), 0);
  EXPECT_EQ(nearest_integer(12.64f), 13);
  EXPECT_EQ(nearest_integer(12.49f), 12);
}

TEST(VmtCodes, ValuesBeyondTheFieldAreHeldAtItsLimit) {
  const float inf = std::numeric_limits<float>::infinity();
  // 2147483520 is 2^31 - 128, the largest float below 2^31, so converting it to 32 bits cannot
  // overflow.
  EXPECT_EQ(hundredths32(1e30f), 2147483520);
  EXPECT_EQ(hundredths32(-inf), -2147483520);
  EXPECT_EQ(hundredths32(NAN), 0);
  EXPECT_EQ(hundredths16(400.0f), 32767);
  EXPECT_EQ(hundredths16(-400.0f), -32767);
  EXPECT_EQ(nearest_integer(inf), 2147483520);
}

TEST(VmtCodes, GridPacksOnlyWhereItDecodesBack) {
  EXPECT_TRUE(packs_grid(19, 17));
  EXPECT_EQ(grid_code(19, 17), 1917);
  EXPECT_TRUE(packs_grid(0, 5));
  EXPECT_TRUE(packs_grid(327, 67));
  // 327 x 100 + 68 is 32768, one more than a signed 16-bit field holds.
  EXPECT_FALSE(packs_grid(327, 68));
  // 19 x 100 + 100 is 2000, which would decode as east 20, north 0.
  EXPECT_FALSE(packs_grid(19, 100));
  EXPECT_FALSE(packs_grid(-1, 5));
  EXPECT_FALSE(packs_grid(5, -1));
  EXPECT_EQ(class_codes(5, 1, 2, 5), 5125);
}

}  // namespace
