// Rates fitted to events drawn with known chances: the chance per bin L k1 exp(k2 d) (one
// rate, or the smaller of two), the chance to bifurcate under a drawn threshold, and the
// tropisms that bent headings turned at random.
#include "distributions/random.h"
#include "fitting/rate_fits.h"
#include "fitting/record_likelihood.h"
#include "fitting/tropism_fit.h"
#include "validation/tropism_undo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace arborist {
namespace {

// Bins of length 10 at diameters spread over 0.5 to 6, each with the chance the rates give.
std::vector<RateTrial> binTrials(double k1a, double k2a, double k1b, double k2b, int count) {
    seedRandom(3);
    std::vector<RateTrial> trials;
    for (int i = 0; i < count; ++i) {
        const double d = std::round((0.5 + 5.5 * randomFraction()) * 100.0) / 100.0;  // diameters as written
        const double chance = std::min(10.0 * std::min(k1a * std::exp(k2a * d), k1b * std::exp(k2b * d)), 1.0);
        trials.push_back(RateTrial{d, 10.0, randomFraction() < chance});
    }
    return trials;
}

void expectWithin(double value, const Interval& interval) {
    EXPECT_GE(value, interval.low);
    EXPECT_LE(value, interval.high);
}

TEST(BinRates, FitsOneRateWithIntervalsAroundTheTruth) {
    const RateFit fit = fitBinRates(binTrials(0.3, -2.5, 1e9, 0.0, 40000), true);
    EXPECT_FALSE(fit.two);
    EXPECT_TRUE(fit.first.intervals);
    expectWithin(0.3, fit.first.k1Interval);
    expectWithin(-2.5, fit.first.k2Interval);
    EXPECT_NEAR(binChance(fit, 1.0, 10.0), 3.0 * std::exp(-2.5), 0.02);
}

TEST(BinRates, TellsTwoRatesApartWhereTheyCrossWithinTheDiameters) {
    // 0.002 exp(0.5 d) below 3.87, 0.03 exp(-0.2 d) above.
    const RateFit fit = fitBinRates(binTrials(0.002, 0.5, 0.03, -0.2, 60000), true);
    ASSERT_TRUE(fit.two);
    EXPECT_LT(fit.bicTwo, fit.bicOne);
    expectWithin(0.002, fit.first.k1Interval);
    expectWithin(0.5, fit.first.k2Interval);
    expectWithin(0.03, fit.second.k1Interval);
    expectWithin(-0.2, fit.second.k2Interval);
}

TEST(BinRates, FitsNoRateWithoutEvents) {
    const RateFit fit = fitBinRates({RateTrial{1.0, 10.0, false}, RateTrial{2.0, 10.0, false}}, true);
    EXPECT_EQ(fit.first.k1, 0.0);
    EXPECT_EQ(binChance(fit, 1.0, 10.0), 0.0);
}

TEST(Threshold, FitsTheChanceToBifurcateUnderAGaussianThreshold) {
    seedRandom(5);
    const DistributionRecord truth =
        singleRecord(DistributionComponent{DistributionKind::Gaussian, 0.5, 0.15, 0.0, 150.5, 0.0});
    std::vector<ThresholdTrial> trials;
    for (int i = 0; i < 8000; ++i) {
        const double d = 0.1 + 1.2 * randomFraction();
        trials.push_back(ThresholdTrial{d, randomFraction() < recordCdf(truth, d)});
    }
    const ThresholdFit fit = fitThreshold(trials);
    ASSERT_EQ(fit.record.entries[0].component.kind, DistributionKind::Gaussian);
    for (const double d : {0.35, 0.5, 0.7}) {
        const ChanceWithInterval chance = bifurcationChance(fit, d, 0.999);
        EXPECT_GE(recordCdf(truth, d), chance.interval.low) << d;
        EXPECT_LE(recordCdf(truth, d), chance.interval.high) << d;
    }
}

TEST(Threshold, TakesADiameterThatPartsTheOutcomesAsAConstant) {
    const ThresholdFit fit = fitThreshold({{0.5, false}, {0.7, false}, {0.9, true}, {1.2, true}});
    EXPECT_STREQ(fit.kind, "K");
    EXPECT_DOUBLE_EQ(fit.record.entries[0].component.p1, 0.8);
    EXPECT_DOUBLE_EQ(fitThreshold({{0.5, false}, {0.7, false}}).record.entries[0].component.p1, 1.4);
}

// Pairs of compartments anywhere about the soma, heading anywhere, whose second heading is
// the first turned at random (by up to 40 degrees, every direction alike), then bent away
// from the soma by the amount.
std::vector<CompartmentPair> bentPairs(double amount) {
    seedRandom(9);
    std::vector<CompartmentPair> pairs;
    TropismUndo bend;
    for (int i = 0; i < 20000; ++i) {
        const double z = 2.0 * randomFraction() - 1.0;
        const double phi = 2.0 * std::numbers::pi * randomFraction();
        const Point3 where{std::sqrt(1 - z * z) * std::cos(phi) * 100.0, std::sqrt(1 - z * z) * std::sin(phi) * 100.0, z * 100.0};
        const double z2 = 2.0 * randomFraction() - 1.0;
        const double phi2 = 2.0 * std::numbers::pi * randomFraction();
        const Point3 previous{std::sqrt(1 - z2 * z2) * std::cos(phi2), std::sqrt(1 - z2 * z2) * std::sin(phi2), z2};
        const Point3 side = unit(cross(previous, Point3{0.1, 0.7, 0.2}));
        const Point3 other = cross(previous, side);
        const double turn = 40.0 * randomFraction() * std::numbers::pi / 180.0;
        const double roll = 2.0 * std::numbers::pi * randomFraction();
        const Point3 turned = std::cos(turn) * previous + std::sin(turn) * (std::cos(roll) * side + std::sin(roll) * other);
        const Point3 away = unit(where);
        pairs.push_back(CompartmentPair{previous, unit(turned + amount * away), where});
    }
    return pairs;
}

TEST(Tropisms, FindsAPullAwayFromTheSomaAndNoneWhereThereIsNone) {
    const TropismFit pulled = fitTropisms(bentPairs(0.05));
    ASSERT_EQ(pulled.estimates.size(), 4u);
    for (const TropismEstimate& e : pulled.estimates) {
        EXPECT_EQ(e.kept, e.parameter == Parameter::SomaTropism) << parameterName(e.parameter);
        if (e.kept) {
            EXPECT_NEAR(e.amount, 0.05, 4.0 * e.standardError);
        }
    }
    for (const TropismEstimate& e : fitTropisms(bentPairs(0.0)).estimates) {
        EXPECT_FALSE(e.kept) << parameterName(e.parameter);
    }
    EXPECT_EQ(fitTropisms({}).pairs, 0);
}

}  // namespace
}  // namespace arborist
