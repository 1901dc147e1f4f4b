/*
 * Tests the turtle's geometric primitives directly: rotation matrices, normalising, rotatePair
 * against the plain matrix route, and parameter reading against strtof. It also tests the tropism,
 * roll and random-turn commands, which change the shared turtle frame. The TurtleFrame fixture
 * resets runSettings, the walk through resetTurtle, and the turtle to its start frame before each
 * test; the other tests reset what they use themselves. Many checks compare floats bit for bit, so
 * the primitives must round exactly as the reference steps do.
 */
#include "turtle/orientation.h"

#include "distributions/random.h"
#include "driver/run_settings.h"
#include "turtle/parameter.h"
#include "turtle/tropisms.h"
#include "turtle/turtle_state.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace arborist {
namespace {

void expectNear(const Vec3& actual, const Vec3& expected, float tolerance = 2e-6f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

class TurtleFrame : public ::testing::Test {
protected:
    void SetUp() override {
        runSettings = RunSettings{};
        resetTurtle();
        turtle = TurtleState{};
    }
};

TEST(RotationMatrix, QuarterTurnAboutX) {
    // The float nearest pi/2; a quarter turn about x takes z to -y and y to z.
    const Matrix3 m = rotationMatrix(1.5707963705062866f, Vec3{1, 0, 0});
    expectNear(multiply(m, Vec3{0, 0, 1}), Vec3{0, -1, 0});
    expectNear(multiply(m, Vec3{0, 1, 0}), Vec3{0, 0, 1});
}

TEST(RotationMatrix, ZeroAngleIsTheIdentityForAUnitAxis) {
    const Matrix3 m = rotationMatrix(0.0f, Vec3{0, 0.6f, 0.8f});
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            EXPECT_NEAR(m.m[i][j], i == j ? 1.0f : 0.0f, 1e-7f);
        }
    }
}

// The cosine and sine of recent angles are kept: a matrix must not depend on the angles
// asked for before it. The same angles in two orders give the same matrices, bit for bit.
TEST(RotationMatrix, DoesNotDependOnTheAnglesBeforeIt) {
    std::mt19937 generator(5);
    std::uniform_real_distribution<float> angle(-3.2f, 3.2f);
    // Zero, minus zero and a fixed angle with its negation come first. Each random angle is then
    // followed by its negation, itself again and the next float above it, so that reusing values
    // from a nearby angle would show up as different bits.
    std::vector<float> angles{0.0f, -0.0f, 0.4485496f, -0.4485496f, 0.4485496f};
    for (int i = 0; i < 200; ++i) {
        const float a = angle(generator);
        angles.insert(angles.end(), {a, -a, a, std::nextafter(a, 4.0f), a});
    }
    const Vec3 axis{0.36f, 0.48f, 0.8f};
    auto bitsOf = [&](float theta) {
        const Matrix3 m = rotationMatrix(theta, axis);
        std::string bits;
        for (const auto& row : m.m) {
            for (const float entry : row) {
                bits += std::to_string(std::bit_cast<uint32_t>(entry)) + " ";
            }
        }
        return bits;
    };
    std::vector<std::string> forwards;
    for (const float theta : angles) {
        forwards.push_back(bitsOf(theta));
    }
    // Walks the list backwards, so each angle follows different angles than it did going forwards.
    for (std::size_t i = angles.size(); i-- > 0;) {
        EXPECT_EQ(bitsOf(angles[i]), forwards[i]) << angles[i];
    }
    // Guards against a matrix that ignores its angle: 0 and 0.4485496 must differ.
    EXPECT_NE(forwards[0], forwards[2]);
}

TEST(Normalize, ScalesToUnitLengthAndLeavesAZeroVector) {
    Vec3 v{3, 0, 4};
    normalize(v);
    expectNear(v, Vec3{0.6f, 0, 0.8f}, 1e-7f);
    Vec3 zero{0, 0, 0};
    normalize(zero);
    // A zero vector must stay zero instead of being divided by its zero length.
    EXPECT_EQ(zero.x, 0.0f);
}

bool sameBits(const Vec3& a, const Vec3& b) {
    return std::bit_cast<uint32_t>(a.x) == std::bit_cast<uint32_t>(b.x) &&
           std::bit_cast<uint32_t>(a.y) == std::bit_cast<uint32_t>(b.y) &&
           std::bit_cast<uint32_t>(a.z) == std::bit_cast<uint32_t>(b.z);
}

// A long walk of turns, each made by rotatePair and by the plain steps (matrix, products,
// plain normalising), bit for bit; now and then a frame far from unit length or empty.
TEST(RotatePair, TurnsAsTheMatrixAndThePlainNormalisingDo) {
    std::mt19937 generator(23);
    std::uniform_real_distribution<float> angle(-3.2f, 3.2f);
    std::uniform_real_distribution<float> coordinate(-2.0f, 2.0f);
    Vec3 frame[3] = {{0, 0, 1}, {0, -1, 0}, {1, 0, 0}};
    long different = 0;
    for (int i = 0; i < 1'000'000; ++i) {
        const int axis = static_cast<int>(generator() % 3);
        // The two frame vectors other than the axis, which the turn moves.
        Vec3& a = frame[(axis + 1) % 3];
        Vec3& b = frame[(axis + 2) % 3];
        if (i % 7 == 6) {  // lengths far from 1: the other route
            a = Vec3{coordinate(generator), coordinate(generator), coordinate(generator)};
            // b is emptied only when i also leaves 2999 mod 3000; together with i mod 7 = 6, that
            // happens once every 21000 steps.
            b = i % 3000 == 2999 ? Vec3{0, 0, 0} : b;
        }
        // Every fourth step takes a random angle, and the rest alternate between plus and minus
        // 0.4485496, so the same angles recur often.
        const float theta = i % 4 == 0 ? angle(generator) : (i % 2 == 0 ? 0.4485496f : -0.4485496f);
        const Matrix3 m = rotationMatrix(theta, frame[axis]);
        Vec3 plainA = multiply(m, a);
        Vec3 plainB = multiply(m, b);
        normalizeReference(plainA);
        normalizeReference(plainB);
        rotatePair(a, b, frame[axis], theta);
        different += sameBits(a, plainA) && sameBits(b, plainB) ? 0 : 1;
        // Both routes start the next step from the reference result, so a single difference does
        // not carry on into later steps.
        a = plainA;
        b = plainB;
    }
    EXPECT_EQ(different, 0);
}

struct ParameterCase {
    std::string text;
    float value;
};

class ReadParameter : public ::testing::TestWithParam<ParameterCase> {};

TEST_P(ReadParameter, ReadsAsPercentFDoes) {
    runSettings = RunSettings{};
    resetTurtle();
    // The index starts on the 'F' and must end on the ')' that closes the parameter.
    const std::string lString = "F(" + GetParam().text + ")G";
    int64_t index = 0;
    EXPECT_EQ(readParameter(lString.c_str(), index), GetParam().value);
    EXPECT_EQ(lString[static_cast<std::size_t>(index)], ')');
}

// Empty or non-numeric text reads as 0, trailing text is ignored, a leading space is skipped, and
// a hundred leading zeros still give 12.5.
INSTANTIATE_TEST_SUITE_P(Cases, ReadParameter,
                         ::testing::Values(ParameterCase{"30", 30.0f}, ParameterCase{"-2.5e1", -25.0f},
                                           ParameterCase{"", 0.0f}, ParameterCase{"abc", 0.0f},
                                           ParameterCase{"1.5x", 1.5f}, ParameterCase{" 7", 7.0f},
                                           ParameterCase{std::string(100, '0') + "12.5", 12.5f}));

TEST(ReadParameterEdges, DecimalsReadExactlyAsStrtofReadsThem) {
    runSettings = RunSettings{};
    resetTurtle();
    std::mt19937_64 generator(99);
    long differences = 0;
    std::string first;
    auto check = [&](const std::string& text) {
        const std::string lString = "F(" + text + ")";
        int64_t index = 0;
        const float ours = readParameter(lString.c_str(), index);
        const float theirs = std::strtof(text.c_str(), nullptr);
        // Only the first differing text is kept, for the failure message.
        if (std::bit_cast<uint32_t>(ours) != std::bit_cast<uint32_t>(theirs) && differences++ == 0) {
            first = text;
        }
    };
    for (int i = 0; i < 2'000'000; ++i) {
        // 1 to 17 digits; a quarter of the texts have no point, and a third carry a minus sign.
        const int digits = 1 + static_cast<int>(generator() % 17);
        const auto point = generator() % 4 == 0 ? -1 : static_cast<int>(generator() % static_cast<uint64_t>(digits));
        std::string text = generator() % 3 == 0 ? "-" : "";
        for (int d = 0; d < digits; ++d) {
            if (d == point) {
                text += '.';
            }
            text += static_cast<char>('0' + generator() % 10);
        }
        check(text);
    }
    // Halfway between two floats: 2^24 + 1 and its neighbours, and 0.5 + 2^-25.
    for (const char* text : {"16777217", "16777219", "16777217.0", "0.500000014901161193847656250",
                             "-0", "1.", ".5", "-.25", "3.40282356779733661637539395458142568448e38"}) {
        check(text);
    }
    EXPECT_EQ(differences, 0) << first;
}

TEST(ReadParameterEdges, FractionalModeScalesByTheDepthFraction) {
    runSettings = RunSettings{};
    resetTurtle();
    runSettings.depthFraction = 0.5f;
    turtleWalk.fractionalMode = true;
    int64_t index = 0;
    // With fractional mode on, the 8 is scaled by depthFraction 0.5. resetTurtle is called again
    // afterwards so that later tests start from a reset walk.
    EXPECT_EQ(readParameter("F(8)", index), 4.0f);
    resetTurtle();
}

TEST(ReadParameterEdges, AnUnclosedParenthesisRunsToTheEndOfTheString) {
    runSettings = RunSettings{};
    resetTurtle();
    const char* lString = "+F(12";
    int64_t index = 1;
    EXPECT_EQ(readParameter(lString, index), 12.0f);
    // With the index starting on the 'F', an unclosed parameter leaves the index on the
    // terminating zero at 5.
    EXPECT_EQ(index, 5);
    EXPECT_EQ(lString[index], '\0');
}

TEST_F(TurtleFrame, HorizontalTropismFromTheStartFrameOnlySetsItsAmount) {
    horizontalTropism(0.5f);
    // Heading (0,0,1) is not moved; only the amount 0.5 is stored.
    expectNear(turtle.heading, Vec3{0, 0, 1}, 0);
    EXPECT_EQ(turtle.tropismAmount, 0.5f);
}

TEST_F(TurtleFrame, HorizontalTropismTurnsHeadingAndUpAboutLeft) {
    turtle.heading = Vec3{1, 0, 0};
    turtle.left = Vec3{0, 0, 1};
    turtle.up = Vec3{0, -1, 0};
    horizontalTropism(std::nullopt);  // amount 0.2: beta is -0.2, the turn +0.2
    expectNear(turtle.heading, Vec3{std::cos(0.2f), std::sin(0.2f), 0});
    expectNear(turtle.up, Vec3{std::sin(0.2f), -std::cos(0.2f), 0});
}

TEST_F(TurtleFrame, AxisTropismBendsTheHeadingTowardsTheAxis) {
    axisTropism(Axis::X, std::nullopt);
    // The heading becomes (0,0,1) + 0.2 x (1,0,0) normalised: (0.2, 0, 1) / 1.0198 = (0.196116, 0,
    // 0.980581).
    expectNear(turtle.heading, Vec3{0.196116f, 0, 0.980581f});
    // The turn axis old x new has length 0.196 and is used as it is.
    expectNear(turtle.up, Vec3{0.999231f, 0, -0.039193f});
    expectNear(turtle.left, Vec3{0, -1, 0});
    EXPECT_EQ(turtle.tropismAmount, 0.2f);
}

TEST_F(TurtleFrame, AxisTropismAlongItsOwnAxisDoesNothing) {
    for (const float x : {1.0f, -1.0f}) {
        turtle.heading = Vec3{x, 0, 0};
        axisTropism(Axis::X, 0.5f);
        expectNear(turtle.heading, Vec3{x, 0, 0}, 0);
        // A heading already on the axis is left as it is, and the amount stays at its start value
        // 0.2 instead of the parameter 0.5.
        EXPECT_EQ(turtle.tropismAmount, 0.2f);
    }
}

TEST_F(TurtleFrame, AxisTropismNeverProducesNotANumber) {
    // Bending a heading that already points almost along +z: the dot product of the two
    // unit headings may round past 1.
    turtle.heading = Vec3{0.0011f, 0, 0.99999939f};
    axisTropism(Axis::Z, 1e-7f);
    EXPECT_FALSE(std::isnan(turtle.up.x) || std::isnan(turtle.left.y) || std::isnan(turtle.heading.z));
}

TEST_F(TurtleFrame, SomaTropismAtTheOriginOrAlongTheRadiusDoesNothing) {
    // At the origin there is no radius to bend along.
    somaTropism(0.7f);
    expectNear(turtle.heading, Vec3{0, 0, 1}, 0);
    EXPECT_EQ(turtle.tropismAmount, 0.7f);  // the parameter is kept all the same
    turtle.position = Vec3{0, 0, 5};
    somaTropism(std::nullopt);
    expectNear(turtle.heading, Vec3{0, 0, 1}, 0);
    turtle.position = Vec3{0, 0, -5};
    somaTropism(std::nullopt);
    expectNear(turtle.heading, Vec3{0, 0, 1}, 0);
}

TEST_F(TurtleFrame, SomaTropismBendsAwayFromTheOrigin) {
    turtle.position = Vec3{10, 0, 0};
    somaTropism(std::nullopt);
    // The same bend as axisTropism towards +x with amount 0.2: (0.2, 0, 1) normalised.
    expectNear(turtle.heading, Vec3{0.196116f, 0, 0.980581f});
}

TEST_F(TurtleFrame, RollToTheVertical) {
    rollToVertical();  // heading (0, 0, 1): nothing
    expectNear(turtle.left, Vec3{0, -1, 0}, 0);
    turtle.heading = Vec3{0, 0, -1};
    rollToVertical();  // no horizontal part either: the frame is left as it is
    expectNear(turtle.up, Vec3{1, 0, 0}, 0);
    turtle.heading = Vec3{1, 0, 0};
    rollToVertical();
    // For heading (1,0,0), left becomes (0,1,0) and up becomes (0,0,1).
    expectNear(turtle.left, Vec3{0, 1, 0}, 0);
    expectNear(turtle.up, Vec3{0, 0, 1}, 0);
}

TEST_F(TurtleFrame, RandomTurnDrawsThreeNumbersEvenWithARangeOfZero) {
    runSettings.tildeAmountGiven = true;
    runSettings.tildeAmount = 0.0f;
    seedRandom(0);
    randomTurn(std::nullopt);
    expectNear(turtle.heading, Vec3{0, 0, 1}, 1e-7f);
    const uint32_t afterTurn = randomState.state;
    seedRandom(0);
    // Three draws from the same seed must leave the generator in the same state as the turn did,
    // even though a range of 0 turns nothing.
    nextRandom();
    nextRandom();
    nextRandom();
    EXPECT_EQ(afterTurn, randomState.state);
}

}  // namespace
}  // namespace arborist
