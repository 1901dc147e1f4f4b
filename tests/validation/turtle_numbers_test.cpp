// A drawn number as the turtle reads it and the SWC file gives it back.
#include "validation/turtle_numbers.h"

#include <gtest/gtest.h>

#include <numbers>

namespace arborist {
namespace {

TEST(TurtleNumbers, AreTheDigitsPrintedReadInSinglePrecision) {
    EXPECT_EQ(asTurtleReads(0.385, 2), 0.39f);  // 0.385 is a little above 0.385 in binary
    EXPECT_EQ(asTurtleReads(2.0 / 3.0, 4), 0.6667f);
    EXPECT_EQ(asTurtleReads(-12.344, 2), -12.34f);
    EXPECT_DOUBLE_EQ(asSwcWrites(1.23456789), 1.234568);
}

TEST(TurtleNumbers, TurnWithTheTurtlesFactorAndFoldIntoAHalfTurn) {
    EXPECT_NEAR(turnInDegrees(60.0f), 60.0 * 0.017453 * 180.0 / std::numbers::pi, 1e-5);
    EXPECT_LT(turnInDegrees(60.0f), 60.0);  // 0.017453 is a little less than pi/180
    EXPECT_DOUBLE_EQ(foldAngle(350.0), 10.0);
    EXPECT_DOUBLE_EQ(foldAngle(-190.0), 170.0);
    EXPECT_DOUBLE_EQ(foldAngle(180.0), 180.0);
    EXPECT_DOUBLE_EQ(foldAngle(-45.0), 45.0);
}

}  // namespace
}  // namespace arborist
