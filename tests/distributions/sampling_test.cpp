/*
 * Tests sampleDistribution on records built in place. Each test starts from a reset state and seed
 * 0, whose first draws are 38, 7719 and 21238, so the next draw after a sample shows how many
 * draws the sample used. Other tests check bounds over many samples, mixture shares, and the fatal
 * errors with their exact messages.
 */
#include "distributions/sampling.h"

#include "distributions/random.h"
#include "driver/console.h"
#include "driver/run.h"

#include <gtest/gtest.h>

#include <string>

namespace arborist {
namespace {

// One component holding the whole probability, as a simple line gives it.
DistributionRecord simple(DistributionComponent component) {
    DistributionRecord record;
    record.componentCount = 1;
    record.entries[0] = {1.0, component};
    return record;
}

class Sampling : public ::testing::Test {
protected:
    void SetUp() override {
        resetProcessState();
        seedRandom(0);
    }
};

TEST_F(Sampling, ASingleConstantDrawsNothing) {
    EXPECT_EQ(sampleDistribution(simple({DistributionKind::Constant, 4.5}), "N_STEMS"), 4.5);
    // Still the first draw of the seed, so the constant used none.
    EXPECT_EQ(nextRandom(), 38);
}

TEST_F(Sampling, AMixtureOfConstantsDrawsOnceToChoose) {
    DistributionRecord record;
    record.componentCount = 2;
    record.entries[0] = {0.001, {DistributionKind::Constant, 1.0}};
    record.entries[1] = {1.0, {DistributionKind::Constant, 2.0}};
    // The first draw, 38 / 32768 = 0.00116, is above the first cumulative probability.
    EXPECT_EQ(sampleDistribution(record, "N_STEMS"), 2.0);
    // The second draw comes next, so choosing the component used exactly one.
    EXPECT_EQ(nextRandom(), 7719);
}

TEST_F(Sampling, ASingleUniformDrawsTwice) {
    // One draw chooses the component, the second (7719) gives the value.
    EXPECT_EQ(sampleDistribution(simple({DistributionKind::Uniform, 0.0, 32768.0}), "TREEAZIM"), 7719.0);
    // The third draw comes next, so two were used.
    EXPECT_EQ(nextRandom(), 21238);
}

TEST_F(Sampling, GaussianValuesStayWithinInclusiveBounds) {
    // Mean 0.5 and deviation 1 often fall outside 0 to 1, so the loop exercises the redrawing and
    // checks that both ends count as inside.
    const DistributionRecord record = simple({DistributionKind::Gaussian, 0.5, 1.0, 0.0, 1.0});
    for (int i = 0; i < 20000; ++i) {
        const double x = sampleDistribution(record, "TAPER_2");
        ASSERT_GE(x, 0.0);
        ASSERT_LE(x, 1.0);
    }
    // A deviation of 0 gives the mean, which the bounds include.
    EXPECT_EQ(sampleDistribution(simple({DistributionKind::Gaussian, 2.0, 0.0, 2.0, 2.0}), "X"), 2.0);
}

TEST_F(Sampling, GammaValuesStayWithinBoundsAndAreScaled) {
    // Bounds 1 to 9 sit in p4 and p5; the mean of 20000 accepted values must lie between 4 and 6.
    const DistributionRecord record = simple({DistributionKind::Gamma, 2.0, 1.0, 3.0, 1.0, 9.0});
    double sum = 0.0;
    for (int i = 0; i < 20000; ++i) {
        const double x = sampleDistribution(record, "BINLENGTH");
        ASSERT_GE(x, 1.0);
        ASSERT_LE(x, 9.0);
        sum += x;
    }
    EXPECT_GT(sum / 20000, 4.0);
    EXPECT_LT(sum / 20000, 6.0);
    // A shape of 0 yields -multiplier, accepted when the bounds contain it.
    EXPECT_EQ(sampleDistribution(simple({DistributionKind::Gamma, 0.0, 1.0, 3.0, -5.0, 5.0}), "X"), -3.0);
}

TEST_F(Sampling, MixturesChooseByCumulativeProbability) {
    DistributionRecord record;
    record.componentCount = 3;
    // Cumulative 0.2, 0.7 and 1.0 give shares of 20, 50 and 30 percent, so about 20000, 50000 and
    // 30000 of 100000 samples.
    record.entries[0] = {0.2, {DistributionKind::Constant, 1.0}};
    record.entries[1] = {0.7, {DistributionKind::Uniform, 10.0, 11.0}};
    record.entries[2] = {1.0, {DistributionKind::Constant, 3.0}};
    int counts[3] = {};
    for (int i = 0; i < 100000; ++i) {
        const double x = sampleDistribution(record, "N_STEMS");
        // Any value other than 1 or 3 comes from the uniform component on 10 to 11.
        ++counts[x == 1.0 ? 0 : x == 3.0 ? 2 : 1];
    }
    EXPECT_NEAR(counts[0], 20000, 600);
    EXPECT_NEAR(counts[1], 50000, 600);
    EXPECT_NEAR(counts[2], 30000, 600);
}

struct SamplingFailure {
    bool fatal = false;
    std::string standardError;
};

// Standard error is captured before the call and read back whether or not sampleDistribution
// throws a FatalError.
SamplingFailure sampleExpectingFailure(const DistributionRecord& record, const char* name) {
    SamplingFailure failure;
    ::testing::internal::CaptureStderr();
    try {
        sampleDistribution(record, name);
    } catch (const FatalError&) {
        failure.fatal = true;
    }
    failure.standardError = ::testing::internal::GetCapturedStderr();
    return failure;
}

TEST_F(Sampling, RejectsBoundsThatNoDrawMeets) {
    // A Gaussian of deviation 0 whose mean lies outside its bounds, and a gamma of invalid
    // shape whose fixed value does, would be redrawn for ever.
    const auto gaussian =
        sampleExpectingFailure(simple({DistributionKind::Gaussian, 0.0, 0.0, 5.0, 6.0}), "BINLENGTH");
    EXPECT_TRUE(gaussian.fatal);
    // The message gives the bounds and the fixed limit of 1000000 draws after which sampling gives
    // up.
    EXPECT_EQ(gaussian.standardError,
              "ERROR: no value of BINLENGTH within its bounds 5 and 6 after 1000000 draws\n");
    const auto gamma =
        sampleExpectingFailure(simple({DistributionKind::Gamma, -1.0, 1.0, 1.0, 0.0, 2.0}), "TAPER_2");
    EXPECT_TRUE(gamma.fatal);
    EXPECT_EQ(gamma.standardError,
              "ERROR: no value of TAPER_2 within its bounds 0 and 2 after 1000000 draws\n");
}

TEST_F(Sampling, RejectsARecordWithoutComponents) {
    // A default record has no components, which sampling reports instead of drawing.
    const auto empty = sampleExpectingFailure(DistributionRecord{}, "EXELEV");
    EXPECT_TRUE(empty.fatal);
    EXPECT_EQ(empty.standardError, "ERROR: no distribution given for EXELEV\n");
}

}  // namespace
}  // namespace arborist
