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
