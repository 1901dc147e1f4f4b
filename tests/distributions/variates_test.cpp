#include "distributions/variates.h"

#include "distributions/random.h"
#include "driver/run.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace arborist {
namespace {

// The generator values that follow seeding with seed, as fractions of 32768.
std::vector<double> fractionsAfterSeed(uint32_t seed, int count) {
    seedRandom(seed);
    std::vector<double> fractions;
    for (int i = 0; i < count; ++i) {
        fractions.push_back(nextRandom() / 32768.0);
    }
    seedRandom(seed);
    return fractions;
}

struct Moments {
    double mean = 0.0;
    double variance = 0.0;
};

template <typename Draw>
Moments momentsOf(int count, Draw draw) {
    double sum = 0.0;
    double squares = 0.0;
    for (int i = 0; i < count; ++i) {
        const double x = draw();
        sum += x;
        squares += x * x;
    }
    const double mean = sum / count;
    return {mean, squares / count - mean * mean};
}

class Variates : public ::testing::Test {
protected:
    void SetUp() override { resetProcessState(); }
};

TEST_F(Variates, UniformBetweenScalesOneDraw) {
    const std::vector<double> u = fractionsAfterSeed(0, 2);
    EXPECT_EQ(u[0], 38 / 32768.0);
    EXPECT_EQ(uniformBetween(10.0, 20.0), 10.0 + u[0] * 10.0);
    EXPECT_EQ(uniformBetween(5.0, -5.0), 5.0 + u[1] * -10.0);  // the ends may come in either order
}

TEST_F(Variates, StandardNormalHoldsTheSecondDeviateOfEachPair) {
    // Seed 0 gives 38 and 7719 first: y1 = -0.9977, y2 = -0.5289, w > 1, so that pair is
    // rejected and the deviates come from the second pair.
    const std::vector<double> u = fractionsAfterSeed(0, 5);
    const double y1 = 2 * u[2] - 1;
    const double y2 = 2 * u[3] - 1;
    const double w = y1 * y1 + y2 * y2;
    ASSERT_GE((2 * u[0] - 1) * (2 * u[0] - 1) + (2 * u[1] - 1) * (2 * u[1] - 1), 1.0);
    ASSERT_LT(w, 1.0);
    const double f = std::sqrt(-2.0 * std::log(w) / w);
    EXPECT_EQ(standardNormal(), y2 * f);
    EXPECT_EQ(standardNormal(), y1 * f);  // no draw for the held-back deviate
    EXPECT_EQ(nextRandom() / 32768.0, u[4]);
    EXPECT_EQ(normalDeviate(3.0, 0.0), 3.0);
}

// A seed whose first two generator values are both 16384, so that the first polar pair is
// (0.5, 0.5): y1 = y2 = 0 and w = 0. Found by running the generator's step backwards.
uint32_t seedGivingTwoHalves() {
    uint32_t inverse = 214013u;  // Newton's iteration for the inverse of the odd multiplier
    for (int i = 0; i < 5; ++i) {
        inverse *= 2u - 214013u * inverse;
    }
    for (uint32_t low = 0; low < (1u << 17); ++low) {
        const uint32_t state = (16384u << 16) | (low & 0xffffu) | ((low >> 16) << 31);
        if ((((state * 214013u + 2531011u) >> 16) & 32767u) == 16384u) {
            return (state - 2531011u) * inverse;
        }
    }
    return 0;
}

TEST_F(Variates, APolarPairWithWZeroIsDrawnAgain) {
    const uint32_t seed = seedGivingTwoHalves();
    const std::vector<double> u = fractionsAfterSeed(seed, 4);
    ASSERT_EQ(u[0], 0.5);
    ASSERT_EQ(u[1], 0.5);
    const double y1 = 2 * u[2] - 1;
    const double y2 = 2 * u[3] - 1;
    const double w = y1 * y1 + y2 * y2;
    ASSERT_LT(w, 1.0);
    EXPECT_EQ(standardNormal(), y2 * std::sqrt(-2.0 * std::log(w) / w));
    // The gamma method for shapes of 1 or more takes its normal deviate from the same kind
    // of pair: with shape 2.5 and a positive t it returns (s + t / 2)^2 at once.
    seedRandom(seed);
    const double t = y1 * std::sqrt(-2.0 * std::log(w) / w);
    ASSERT_GE(t, 0.0);
    const double x = std::sqrt(2.0) + t / 2.0;
    EXPECT_EQ(gammaDeviate(2.5, 1.0), x * x);
}

TEST_F(Variates, NormalDeviatesHaveTheirMeanAndDeviation) {
    seedRandom(7);
    const Moments m = momentsOf(200000, [] { return normalDeviate(10.0, 2.0); });
    EXPECT_NEAR(m.mean, 10.0, 0.02);
    EXPECT_NEAR(m.variance, 4.0, 0.06);
}

TEST_F(Variates, GammaWithoutPositiveShapeOrRateIsMinusOneAndDrawsNothing) {
    seedRandom(0);
    EXPECT_EQ(gammaDeviate(0.0, 1.0), -1.0);
    EXPECT_EQ(gammaDeviate(1.0, 0.0), -1.0);
    EXPECT_EQ(gammaDeviate(-2.0, 1.0), -1.0);
    EXPECT_EQ(gammaDeviate(std::nan(""), 1.0), -1.0);
    EXPECT_EQ(scaledGammaDeviate(0.0, 1.0, 3.0), -3.0);
    EXPECT_EQ(nextRandom(), 38);
}

TEST_F(Variates, GammaMeansAndVariancesForEveryMethodAndShapeRange) {
    // Mean shape / rate and variance shape / rate^2, for the shapes below 1 (method GS) and
    // in each of the three constant ranges of method GD.
    struct Case {
        double shape, rate;
    };
    for (const Case c : {Case{1.0, 2.0}, Case{0.5, 1.0}, Case{0.2, 4.0}, Case{2.5, 1.0},
                         Case{5.0, 0.5}, Case{20.0, 2.0}}) {
        seedRandom(11);
        const Moments m = momentsOf(200000, [&] { return gammaDeviate(c.shape, c.rate); });
        const double mean = c.shape / c.rate;
        const double variance = c.shape / (c.rate * c.rate);
        EXPECT_NEAR(m.mean, mean, 0.015 * mean + 0.002) << c.shape << " " << c.rate;
        EXPECT_NEAR(m.variance, variance, 0.04 * variance) << c.shape << " " << c.rate;
    }
    seedRandom(3);
    EXPECT_NEAR(momentsOf(200000, [] { return gammaDeviate(1.0, 2.0); }).mean, 0.5, 0.005);
    EXPECT_NEAR(momentsOf(200000, [] { return scaledGammaDeviate(2.0, 1.0, 3.0); }).mean, 6.0, 0.05);
}

TEST_F(Variates, GammaShapeCachesOnlySaveWork) {
    // Alternating shapes recompute the cached values every call; the same seed must give
    // the same values as drawing each shape with a fresh cache.
    seedRandom(5);
    std::vector<double> alternating;
    for (int i = 0; i < 200; ++i) {
        alternating.push_back(gammaDeviate(i % 2 == 0 ? 2.0 : 7.0, 1.0));
    }
    seedRandom(5);
    for (int i = 0; i < 200; ++i) {
        resetVariates();
        EXPECT_EQ(gammaDeviate(i % 2 == 0 ? 2.0 : 7.0, 1.0), alternating[static_cast<std::size_t>(i)]);
    }
}

}  // namespace
}  // namespace arborist
