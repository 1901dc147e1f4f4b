// Fitting distributions to values drawn with the program's own sampler from known records:
// the kind chosen, and the fitted mean and spread within what the sample size allows.
#include "distributions/random.h"
#include "distributions/sampling.h"
#include "distributions/variates.h"
#include "fitting/distribution_fit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace arborist {
namespace {

// Builds a component from a kind and up to five parameters, unused ones left zero; for a Gaussian,
// p3 and p4 act as the lower and upper bounds, as the count test below checks.
DistributionComponent component(DistributionKind kind, double p1, double p2 = 0, double p3 = 0, double p4 = 0,
                                double p5 = 0) {
    return DistributionComponent{kind, p1, p2, p3, p4, p5};
}

// Reseeding and resetting the variates before each batch means the same record and seed always
// yield the same values, so every expectation below is reproducible; seed 7 unless a test passes
// another.
std::vector<double> draws(const DistributionRecord& record, int count, uint32_t seed = 7) {
    seedRandom(seed);
    resetVariates();
    std::vector<double> values;
    for (int i = 0; i < count; ++i) {
        values.push_back(sampleDistribution(record, "TEST"));
    }
    return values;
}

// name becomes the gtest name of the case; kind is the letter code the fit must report.
struct KnownDistribution {
    std::string name;
    DistributionRecord record;
    std::string kind;  // expected to be chosen
};

class FitsItsOwnDraws : public ::testing::TestWithParam<KnownDistribution> {};

// Four standard errors of the mean and of the standard deviation of 3000 values.
TEST_P(FitsItsOwnDraws, ChoosingTheKindAndMatchingMeanAndSpread) {
    const KnownDistribution& known = GetParam();
    ObservedValues observed;
    observed.values = draws(known.record, 3000);
    const DistributionFit fit = fitDistribution(observed);
    // The truth comes from the record's own moments, not its raw parameters, so truncation such as
    // the truncated case's bounds of 0.7 to 1 is already counted.
    const Moments truth = recordMoments(known.record);
    EXPECT_EQ(fit.kind, known.kind);
    EXPECT_EQ(fit.count, 3000);
    const double n = 3000.0;
    // For the gaussian case, sd 2 and n 3000 give a mean tolerance of 4 × 2 / √3000 ≈ 0.146.
    EXPECT_NEAR(fit.fitted.mean, truth.mean, 4.0 * truth.sd / std::sqrt(n)) << known.name;
    // The standard error of an sd is about sd / √(2n), so the gaussian case allows ≈ 0.103; the
    // 1e-9 keeps the tolerance above zero should truth.sd be zero.
    EXPECT_NEAR(fit.fitted.sd, truth.sd, 4.0 * truth.sd / std::sqrt(2.0 * n) + 1e-9) << known.name;
}

// Two entries: the first carries the given weight and the second always 1.0.
DistributionRecord mixture(double weight, const DistributionComponent& a, const DistributionComponent& b) {
    DistributionRecord r;
    r.componentCount = 2;
    r.entries[0] = {weight, a};
    r.entries[1] = {1.0, b};
    return r;
}

// The truncated Gaussian sits close to its upper bound yet must still be fitted as G; the
// mixture's two Gaussians, at 60 and 130, must be fitted as M.
INSTANTIATE_TEST_SUITE_P(
    Kinds, FitsItsOwnDraws,
    ::testing::Values(
        KnownDistribution{"gaussian", singleRecord(component(DistributionKind::Gaussian, 10, 2, 4, 16)), "G"},
        KnownDistribution{"truncated", singleRecord(component(DistributionKind::Gaussian, 0.9, 0.05, 0.7, 1)), "G"},
        KnownDistribution{"uniform", singleRecord(component(DistributionKind::Uniform, 0, 5)), "U"},
        KnownDistribution{"gamma", singleRecord(component(DistributionKind::Gamma, 3, 0.5, 1, 0, 40)), "Y"},
        KnownDistribution{"mixture", mixture(0.7, component(DistributionKind::Gaussian, 60, 10, 20, 100),
                                             component(DistributionKind::Gaussian, 130, 8, 20, 160)),
                          "M"}),
    [](const auto& suite) { return suite.param.name; });

// Only values is set; rounding, step, widths and the circular and folded flags keep their
// defaults.
ObservedValues valuesOf(std::vector<double> values) {
    ObservedValues o;
    o.values = std::move(values);
    return o;
}

TEST(DistributionFit, TakesValuesAllAlikeAsTheirConstant) {
    // Fifty equal values are not too few: the fit is the constant K, with p1 within 1e-5 of 20.
    const DistributionFit fit = fitDistribution(valuesOf(std::vector<double>(50, 20.000001)));
    EXPECT_STREQ(fit.kind, "K");
    EXPECT_FALSE(fit.tooFew);
    EXPECT_NEAR(fit.record.entries[0].component.p1, 20.0, 1e-5);
}

TEST(DistributionFit, TakesTooFewValuesAsTheConstantOfTheirMean) {
    // Three values count as too few: K at their mean, (1 + 2 + 6) / 3 = 3. No values at all give a
    // record with no components.
    const DistributionFit fit = fitDistribution(valuesOf({1.0, 2.0, 6.0}));
    EXPECT_STREQ(fit.kind, "K");
    EXPECT_TRUE(fit.tooFew);
    EXPECT_DOUBLE_EQ(fit.record.entries[0].component.p1, 3.0);
    EXPECT_EQ(fitDistribution(valuesOf({})).record.componentCount, 0);
}

TEST(DistributionFit, FitsCountsAsTheWholeNumbersOfTheDrawnValue) {
    // N_STEMS G 11.7 1.8 7 16.9, truncated as the model truncates it.
    ObservedValues counts = valuesOf(draws(singleRecord(component(DistributionKind::Gaussian, 11.7, 1.8, 7, 16.9)), 3000));
    for (double& v : counts.values) {
        v = std::trunc(v);
    }
    // Truncated counts are declared as rounded down to steps of 1, so each count n stands for the
    // range from n to n + 1.
    counts.rounding = Rounding::Down;
    counts.step = 1.0;
    const DistributionFit fit = fitDistribution(counts);
    EXPECT_STREQ(fit.kind, "G");
    const DistributionComponent& c = fit.record.entries[0].component;
    // Four standard errors: 4 × 1.8 / √3000 ≈ 0.131.
    EXPECT_NEAR(c.p1, 11.7, 4.0 * 1.8 / std::sqrt(3000.0));
    EXPECT_DOUBLE_EQ(c.p3, 7.0);     // the fewest trees
    EXPECT_DOUBLE_EQ(c.p4, 16.99);   // the most, and all but the next whole number
}

TEST(DistributionFit, FitsValuesRoundedToAStepWithBoundsOnItsPoints) {
    // TAPER_2 G 0.05 0.03 0 0.2, seen as 1 - the two-decimal 1 - taper.
    ObservedValues tapers = valuesOf(draws(singleRecord(component(DistributionKind::Gaussian, 0.05, 0.03, 0, 0.2)), 3000));
    for (double& v : tapers.values) {
        // The tapers are stored through 1 - taper at two decimals: 0.0537 gives 0.9463, which
        // rounds to 0.95, so the value seen is 0.05.
        v = 1.0 - std::round((1.0 - v) * 100.0) / 100.0;
    }
    // Only when every value lies on the 0.01 lattice is rounding set to Nearest; a single value
    // off it, as in apart below, leaves it Exact.
    roundedWhenOnLattice(tapers, 0.01);
    ASSERT_EQ(tapers.rounding, Rounding::Nearest);
    const DistributionFit fit = fitDistribution(tapers);
    EXPECT_STREQ(fit.kind, "G");
    EXPECT_NEAR(fit.record.entries[0].component.p1, 0.05, 0.005);
    EXPECT_NEAR(fit.record.entries[0].component.p2, 0.03, 0.003);
    EXPECT_NEAR(fit.record.entries[0].component.p3, 0.0, 1e-12);
    ObservedValues apart = valuesOf({0.013, 0.02, 0.03, 0.04, 0.05, 0.06, 0.07, 0.08, 0.09, 0.1});
    roundedWhenOnLattice(apart, 0.01);
    EXPECT_EQ(apart.rounding, Rounding::Exact);  // 0.013 is off the lattice
}

TEST(DistributionFit, FitsAnglesWhoseSignDoesNotShowAboutZero) {
    // EXELEV G 0 12 -45 45: the file shows |x|.
    ObservedValues turns = valuesOf(draws(singleRecord(component(DistributionKind::Gaussian, 0, 12, -45, 45)), 3000));
    for (double& v : turns.values) {
        v = std::fabs(v);
    }
    // With folded set, the fit is a Gaussian centred on 0 with bounds symmetric about it, reported
    // as G about 0.
    turns.folded = true;
    const DistributionFit fit = fitDistribution(turns);
    EXPECT_STREQ(fit.kind, "G about 0");
    EXPECT_DOUBLE_EQ(fit.record.entries[0].component.p1, 0.0);
    // The 6000 is 2n for n = 3000: the tolerance is four standard errors of an sd of 12, about
    // 0.62.
    EXPECT_NEAR(fit.record.entries[0].component.p2, 12.0, 4.0 * 12.0 / std::sqrt(6000.0));
    EXPECT_DOUBLE_EQ(fit.record.entries[0].component.p3, -fit.record.entries[0].component.p4);
}

TEST(DistributionFit, FitsAnglesAroundACircle) {
    ObservedValues even = valuesOf(draws(singleRecord(component(DistributionKind::Uniform, 0, 360)), 3000));
    even.circular = true;
    EXPECT_STREQ(fitDistribution(even).kind, "U 0 360");
    // Around 350 degrees, seen from 0 to 360: the fit is cut where no value lies.
    ObservedValues near = valuesOf(draws(singleRecord(component(DistributionKind::Gaussian, 350, 10, 300, 400)), 3000));
    // Draws above 360 wrap to 0 to 40, so values cluster on both sides of 0; the fit must still
    // find the centre near 350.
    for (double& v : near.values) {
        v = std::fmod(v, 360.0);
    }
    near.circular = true;
    const DistributionFit fit = fitDistribution(near);
    EXPECT_STREQ(fit.kind, "G");
    EXPECT_NEAR(fit.record.entries[0].component.p1, 350.0, 1.0);
}

TEST(DistributionFit, ChoosesAMixtureOnlyOnVeryStrongEvidence) {
    // Counts from one Gaussian: a mixture can follow their chance bumps, but not by 10 in BIC.
    ObservedValues counts = valuesOf(draws(singleRecord(component(DistributionKind::Gaussian, 5.5, 1.4, 2, 9.99)), 300, 11));
    // 300 draws with seed 11, truncated into counts, must still be fitted with one component.
    for (double& v : counts.values) {
        v = std::trunc(v);
    }
    counts.rounding = Rounding::Down;
    counts.step = 1.0;
    EXPECT_EQ(fitDistribution(counts).record.componentCount, 1);
}

TEST(DistributionFit, FitsValuesKnownWithinRangesAsThoseRanges) {
    // Gaussian values, a third of them known only within +-0.1: the spread is not widened.
    ObservedValues uncertain = valuesOf(draws(singleRecord(component(DistributionKind::Gaussian, 0.75, 0.1, 0.4, 1)), 3000));
    for (std::size_t i = 0; i < uncertain.values.size(); ++i) {
        // Every third value gets a width of 0.2 and the rest 0, so 1000 of the 3000 are known only
        // as ranges.
        uncertain.widths.push_back(i % 3 == 0 ? 0.2 : 0.0);
        if (i % 3 == 0) {
            // For example, 0.83 × 5 = 4.15 rounds to 4, giving 0.8.
            uncertain.values[i] = std::round(uncertain.values[i] * 5.0) / 5.0;  // the middle of its range of 0.2
        }
    }
    const DistributionFit fit = fitDistribution(uncertain);
    const Moments truth = recordMoments(singleRecord(component(DistributionKind::Gaussian, 0.75, 0.1, 0.4, 1)));
    EXPECT_NEAR(fit.fitted.mean, truth.mean, 4.0 * truth.sd / std::sqrt(3000.0));
    // Five standard errors with n = 2000, the count of exactly known values.
    EXPECT_NEAR(fit.fitted.sd, truth.sd, 5.0 * truth.sd / std::sqrt(2.0 * 2000.0));
}

}  // namespace
}  // namespace arborist
