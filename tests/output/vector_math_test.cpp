// The quick normalising against the plain one, bit for bit.
#include "output/vector_math.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>

namespace arborist {
namespace {

// Comparing bits makes matching NaNs count as equal and tells -0 from 0, where a float comparison
// would not.
bool sameBits(const Vec3& a, const Vec3& b) {
    return std::bit_cast<uint32_t>(a.x) == std::bit_cast<uint32_t>(b.x) &&
           std::bit_cast<uint32_t>(a.y) == std::bit_cast<uint32_t>(b.y) &&
           std::bit_cast<uint32_t>(a.z) == std::bit_cast<uint32_t>(b.z);
}

// Counts the vectors on which normalize and normalizeReference differ, in the result or in any
// bit, and keeps the first one for the failure message.
struct NormalizeComparison {
    long checked = 0;
    long different = 0;
    std::string firstDifference;

    void check(const Vec3& v) {
        ++checked;
        // Both functions change their argument in place, so each gets its own copy.
        Vec3 quick = v;
        Vec3 plain = v;
        const bool quickResult = normalize(quick);
        const bool plainResult = normalizeReference(plain);
        // The post-increment makes only the first difference set the message.
        if ((quickResult != plainResult || !sameBits(quick, plain)) && different++ == 0) {
            firstDifference = std::to_string(v.x) + " " + std::to_string(v.y) + " " + std::to_string(v.z);
        }
    }
};

// Magnitudes run from 1e-30 to 1e30, so squares underflow or overflow float at either end.
float randomCoordinate(std::mt19937& generator) {
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    const float scales[] = {1e-30f, 1e-6f, 0.01f, 1.0f, 100.0f, 1e5f, 1e30f};
    // Each coordinate draws its own scale, so one vector can mix tiny and huge parts.
    return unit(generator) * scales[generator() % 7];
}

TEST(Normalize, QuickAndPlainAgreeOnEveryKindOfVector) {
    NormalizeComparison comparison;
    std::mt19937 generator(3);
    for (int i = 0; i < 2'000'000; ++i) {
        comparison.check({randomCoordinate(generator), randomCoordinate(generator), randomCoordinate(generator)});
    }
    const float infinity = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float tiny = std::numeric_limits<float>::denorm_min();
    // Zero, signed zero, infinity, NaN, subnormals, a square sum past the float maximum, unit
    // axes, and 1e-20, whose square lies below the normal float range.
    for (const Vec3& v : {Vec3{0, 0, 0}, Vec3{-0.0f, 0, 0}, Vec3{infinity, 1, 0}, Vec3{nan, 0, 0},
                          Vec3{tiny, 0, 0}, Vec3{tiny, tiny, tiny}, Vec3{3.4e38f, 3.4e38f, 0}, Vec3{1, 0, 0},
                          Vec3{0, 0, 1}, Vec3{1e-20f, 0, 0}}) {
        comparison.check(v);
    }
    EXPECT_EQ(comparison.different, 0) << comparison.firstDifference;
}

// Vectors whose 1/length lies near a point halfway between two floats, where the quick
// route's own rounding matters most: found among many, and checked with their neighbours.
TEST(Normalize, QuickAndPlainAgreeNearHalfwayBetweenTwoFloats) {
    NormalizeComparison comparison;
    std::mt19937 generator(11);
    long nearHalfway = 0;
    for (int i = 0; i < 6'000'000; ++i) {
        const Vec3 v{randomCoordinate(generator), randomCoordinate(generator), randomCoordinate(generator)};
        // The inverse is taken in double. A double has 29 more fraction bits than a float, so the
        // low 29 bits are what rounding to float drops; 2^28 among them is the exact halfway
        // point.
        const double inverse = 1.0 / std::sqrt(squaredLength(v));
        const auto dropped = static_cast<int64_t>(std::bit_cast<uint64_t>(inverse) & ((uint64_t{1} << 29) - 1));
        // Within 4096 units of 2^28 means the rounding to float is close to a tie.
        if (std::llabs(dropped - (int64_t{1} << 28)) < 4096) {
            ++nearHalfway;
            Vec3 neighbour = v;
            for (int step = 0; step < 16; ++step) {
                comparison.check(neighbour);
                // The neighbours in x are checked too, as the tie may fall between them.
                neighbour.x = std::nextafter(neighbour.x, 2.0f * neighbour.x + 1.0f);
            }
        }
    }
    EXPECT_EQ(comparison.different, 0) << comparison.firstDifference;
    // Makes sure enough near-halfway vectors turned up for the test to mean something.
    EXPECT_GT(nearHalfway, 20);
}

// Turned unit vectors, whose squared length lies within a few units of 1 and whose
// inverse length takes the series: random directions and their float neighbours, and
// vectors whose inverse length lies near a point halfway between two floats.
Vec3 nearUnitVector(std::mt19937& generator) {
    // Normally distributed coordinates give directions spread evenly over the sphere.
    std::normal_distribution<float> normal(0.0f, 1.0f);
    Vec3 v{normal(generator), normal(generator), normal(generator)};
    normalizeReference(v);
    // Scales by 1 + k·2^-24 for k from -20 to 20, so the length moves only a few float steps from
    // 1.
    const float wobble = 1.0f + static_cast<float>(static_cast<int>(generator() % 41) - 20) * 0x1p-24f;
    // Only x is scaled, which leaves the squared length just off 1.
    return {v.x * wobble, v.y, v.z};
}

TEST(Normalize, QuickAndPlainAgreeOnNearlyUnitVectors) {
    NormalizeComparison comparison;
    std::mt19937 generator(17);
    long nearHalfway = 0;
    for (int i = 0; i < 4'000'000; ++i) {
        const Vec3 v = nearUnitVector(generator);
        comparison.check(v);
        const double inverse = 1.0 / std::sqrt(squaredLength(v));
        const auto dropped = static_cast<int64_t>(std::bit_cast<uint64_t>(inverse) & ((uint64_t{1} << 29) - 1));
        // The window is wider than above, 2^16, because near-unit vectors come close to a tie less
        // often.
        if (std::llabs(dropped - (int64_t{1} << 28)) < (int64_t{1} << 16)) {
            ++nearHalfway;
            Vec3 neighbour = v;
            for (int step = 0; step < 64; ++step) {
                comparison.check(neighbour);
                neighbour.z = std::nextafter(neighbour.z, 2.0f * neighbour.z + 1.0f);
            }
        }
    }
    // 0.99999994 and 1.0000001 are the floats on either side of 1. The pair x·0.6, x·0.8 has
    // length x as well, in another direction.
    for (const float x : {1.0f, 0.99999994f, 1.0000001f, 0.9999999f, 1.0000002f, 0.99999f, 1.00001f}) {
        comparison.check({x, 0.0f, 0.0f});
        comparison.check({0.0f, x * 0.6f, x * 0.8f});
    }
    EXPECT_EQ(comparison.different, 0) << comparison.firstDifference;
    // Requires enough near-halfway cases to have been found.
    EXPECT_GT(nearHalfway, 100);
}

}  // namespace
}  // namespace arborist
