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

DistributionComponent component(DistributionKind kind, double p1, double p2 = 0, double p3 = 0, double p4 = 0,
                                double p5 = 0) {
    return DistributionComponent{kind, p1, p2, p3, p4, p5};
}

std::vector<double> draws(const DistributionRecord& record, int count, uint32_t seed = 7) {
    seedRandom(seed);
    resetVariates();
    std::vector<double> values;
    for (int i = 0; i < count; ++i) {
        values.push_back(sampleDistribution(record, "TEST"));
    }
    return values;
}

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
    const Moments truth = recordMoments(known.record);
    EXPECT_EQ(fit.kind, known.kind);
    EXPECT_EQ(fit.count, 3000);
    const double n = 3000.0;
    EXPECT_NEAR(fit.fitted.mean, truth.mean, 4.0 * truth.sd / std::sqrt(n)) << known.name;
    EXPECT_NEAR(fit.fitted.sd, truth.sd, 4.0 * truth.sd / std::sqrt(2.0 * n) + 1e-9) << known.name;
    for (const FitCandidate& c : fit.candidates) {
        std::printf("  %s %s bic %.1f\n", known.name.c_str(), c.kind, c.bic);
    }
}

DistributionRecord mixture(double weight, const DistributionComponent& a, const DistributionComponent& b) {
    DistributionRecord r;
    r.componentCount = 2;
    r.entries[0] = {weight, a};
    r.entries[1] = {1.0, b};
    return r;
}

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

}  // namespace
}  // namespace arborist
