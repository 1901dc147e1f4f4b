// The two-sample Kolmogorov-Smirnov test and Holm's correction.
#include "validation/ks_test.h"

#include <gtest/gtest.h>

namespace arborist {
namespace {

TEST(KsTwoSample, MeasuresTheLargestDistanceBetweenTheTwoDistributions) {
    EXPECT_DOUBLE_EQ(ksTwoSample({1, 2, 3, 4}, {3, 4, 5, 6}).statistic, 0.5);  // at 2: 1/2 against 0
    EXPECT_DOUBLE_EQ(ksTwoSample({1, 2, 3}, {4, 5, 6}).statistic, 1.0);
    EXPECT_DOUBLE_EQ(ksTwoSample({1, 2, 3}, {3, 2, 1}).statistic, 0.0);
    // Ties are taken whole: at 1, 2/3 against 1/3; at 2 both are done.
    EXPECT_DOUBLE_EQ(ksTwoSample({1, 1, 2}, {1, 2, 2}).statistic, 1.0 / 3.0);
}

TEST(KsTwoSample, CountsValuesThatDifferOnlyByTheFilesDigitsAsEqual) {
    // Lengths of 20 read back from six-decimal coordinates of single-precision points.
    EXPECT_DOUBLE_EQ(ksTwoSample({20.0001, 19.99995, 20.00004}, {20, 20, 20, 20}).statistic, 0.0);
    // One ratio computed from different single-precision numbers, read from six decimals.
    EXPECT_DOUBLE_EQ(ksTwoSample({0.888888, 0.8888894}, {0.88888890, 0.88888886, 0.88888889}).statistic, 0.0);
    // Values a thousandth apart stay apart.
    EXPECT_DOUBLE_EQ(ksTwoSample({1.001, 1.001}, {1.0, 1.0}).statistic, 1.0);
}

TEST(KsTwoSample, GivesPValuesOfTheKolmogorovDistribution) {
    EXPECT_NEAR(kolmogorovTail(0.5), 0.9639, 1e-4);
    EXPECT_NEAR(kolmogorovTail(1.0), 0.2700, 1e-4);
    EXPECT_NEAR(kolmogorovTail(1.358), 0.0500, 1e-4);  // the 5 per cent point
    EXPECT_NEAR(kolmogorovTail(1.628), 0.0100, 1e-4);  // the 1 per cent point
    EXPECT_NEAR(kolmogorovTail(1.1799999), kolmogorovTail(1.18), 1e-6);  // the two series meet
    EXPECT_DOUBLE_EQ(kolmogorovTail(0.0), 1.0);
    EXPECT_DOUBLE_EQ(ksTwoSample({1, 2, 3}, {1, 2, 3}).pValue, 1.0);
    std::vector<double> low(500);
    std::vector<double> high(500);
    for (int i = 0; i < 500; ++i) {
        low[i] = i;
        high[i] = 1000 + i;
    }
    EXPECT_LT(ksTwoSample(low, high).pValue, 1e-100);
}

TEST(HolmCorrection, RejectsStepByStepFromTheSmallestPValue) {
    // Against 0.01/2 and then 0.01/1: both go, where Bonferroni's 0.01/2 would keep the second.
    EXPECT_EQ(holmRejections({0.003, 0.009}, 0.01), (std::vector<bool>{true, true}));
    // 0.001 < 0.01/4 goes; 0.004 is not below 0.01/3, so it and every larger one stand.
    EXPECT_EQ(holmRejections({0.001, 0.004, 0.03, 0.5}, 0.01), (std::vector<bool>{true, false, false, false}));
    // In any order: 0.001 < 0.01/3, 0.004 < 0.01/2, 0.02 is not below 0.01.
    EXPECT_EQ(holmRejections({0.02, 0.001, 0.004}, 0.01), (std::vector<bool>{false, true, true}));
    EXPECT_EQ(holmRejections({}, 0.01), std::vector<bool>{});
}

}  // namespace
}  // namespace arborist
