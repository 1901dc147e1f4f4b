#include "models/burke_model.h"

#include "distributions/random.h"
#include "models/growth_test_support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace arborist {
namespace {

using testing::fixture;
using testing::growNeuron;
using testing::parameterFileWith;
using testing::somaOfDiameterTen;

constexpr const char* kTreeHeader = "c(4)[>(30.00)+(45.00)z(4.62)";  // azimuth, elevation, 10 x 0.924 / 2

// A stem of diameter 2 that always bifurcates, and daughters that never do: the first rate
// is 1e-80 x exp(100 d), above 1 per unit length at d = 2 and far below it at d = 1.32.
constexpr const char* kOneBifurcation =
    "3 N_STEMS K 1\n3 K1OVERLAP K 1e-80\n3 K2OVERLAP K 100\n3 K1NONOVERLAP K 1\n3 K2NONOVERLAP K 100\n";

std::string formatted(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// --- reads correctly ---

TEST(BurkeModelGrows, OneSegmentTreesWithTheFactorsOfDiameterAndLength) {
    // Diameter 2 and length 5: the factor 0.40 before F(5.00) and 2.50 after it.
    const auto grown = growNeuron(fixture("models/burke_constant_tree.prm"), GrowthModel::BurkeMarks);
    ASSERT_FALSE(grown.fatal) << grown.standardError;
    const std::string tree = std::string(kTreeHeader) + "?(0.40)F(5.00)?(2.50)]";
    EXPECT_EQ(grown.text, somaOfDiameterTen() + tree + tree);
}

TEST(BurkeModelGrows, TropismTermsStandBeforeTheF) {
    testing::ScratchDirectory scratch;
    const auto grown = growNeuron(parameterFileWith(scratch, "burke_constant_tree.prm",
                                                    "3 N_STEMS K 1\n3 SOMATROPISM K 0.25\n3 XTROPISM K 0.5\n"),
                                  GrowthModel::BurkeMarks);
    ASSERT_FALSE(grown.fatal) << grown.standardError;
    EXPECT_EQ(grown.text, somaOfDiameterTen() + kTreeHeader + "?(0.40)x(0.500)s(0.250)F(5.00)?(2.50)]");
}

TEST(BurkeModelGrows, ABifurcationWritesBothDaughtersInOrder) {
    testing::ScratchDirectory scratch;
    const auto grown = growNeuron(parameterFileWith(scratch, "burke_constant_tree.prm", kOneBifurcation),
                                  GrowthModel::BurkeMarks);
    ASSERT_FALSE(grown.fatal) << grown.standardError;
    // Draws from seed 0: u1 of the stem (bifurcates), u for the angle, then u1 and u2 of
    // each daughter. Equal GAUSSBRANCH g = 0.6 and LINBRANCH 0.1 give both daughters
    // (1 + 0.1) x 0.6 x 2 = 1.32: the factors 0.26 and 5 / 1.32 = 3.79.
    seedRandom(0);
    std::vector<double> u;
    for (int i = 0; i < 2; ++i) {
        u.push_back(nextRandom() / 32768.0);
    }
    const double first = u[1] * 60.0;
    const std::string daughter = "?(0.26)F(5.00)?(3.79)]";
    EXPECT_EQ(grown.text, somaOfDiameterTen() + kTreeHeader + "?(0.40)F(5.00)?(2.50)>(90.00)[+(" +
                              formatted("%.2f", first) + ")" + daughter + "+(" +
                              formatted("%.2f", first - 60.0) + ")" + daughter);
}

TEST(BurkeModelGrows, AContinuedSegmentTurnsByExAzimThenExElev) {
    testing::ScratchDirectory scratch;
    // Termination per unit length 0.1 x exp(-d') with d' shrinking by 0.1 per segment;
    // u2 of seed 0 (7719 / 32768 = 0.24) is above 5 x 0.1 x exp(-1.9) = 0.07: the first
    // segment continues.
    const auto grown = growNeuron(
        parameterFileWith(scratch, "burke_constant_tree.prm",
                          "3 N_STEMS K 1\n3 TAPER_2 K -0.02\n3 K1TERMINATE K 0.1\n3 K2TERMINATE K -1\n"
                          "3 EXAZIM K 12\n3 EXELEV K -7\n"),
        GrowthModel::BurkeMarks);
    ASSERT_FALSE(grown.fatal) << grown.standardError;
    const std::string second = "?(0.38)F(5.00)?(2.63)";  // diameter 1.9
    EXPECT_TRUE(grown.text.starts_with(somaOfDiameterTen() + kTreeHeader +
                                       "?(0.40)F(5.00)?(2.50)>(12.00)+(-7.00)" + second))
        << grown.text;
    EXPECT_TRUE(grown.text.ends_with("]"));
}

TEST(BurkeModelGrows, TheSameFileAndSeedGiveTheSameStringAndOtherSeedsOthers) {
    const std::string path = testing::example("motoneuron.prm");
    const auto first = growNeuron(path, GrowthModel::BurkeMarks, 1065353216u);  // -s 1
    const auto again = growNeuron(path, GrowthModel::BurkeMarks, 1065353216u);
    const auto other = growNeuron(path, GrowthModel::BurkeMarks, 1073741824u);  // -s 2
    ASSERT_FALSE(first.fatal || again.fatal || other.fatal) << first.standardError;
    EXPECT_GT(first.text.size(), 10000u);
    EXPECT_TRUE(first.text == again.text);
    EXPECT_EQ(first.somaDiameter, again.somaDiameter);
    EXPECT_TRUE(first.text != other.text);
}

TEST(BurkeModelGrows, EndlessBranchingStopsAtTheStringLimitWithoutRecursion) {
    testing::ScratchDirectory scratch;
    // Every segment bifurcates and nothing terminates: tens of thousands of nested branches
    // pend before the string is full.
    const auto grown = growNeuron(parameterFileWith(scratch, "burke_constant_tree.prm",
                                                    "3 N_STEMS K 1\n3 K1OVERLAP K 1\n3 K1NONOVERLAP K 1\n"
                                                    "3 GAUSSBRANCH K 1\n3 LINBRANCH K 0\n"),
                                  GrowthModel::BurkeMarks, 0, 1 << 21);
    EXPECT_TRUE(grown.fatal);
    EXPECT_EQ(grown.standardOutput,
              testing::framedError("Neuron longer than the string size of 2097152 bytes (option -S)"));
}

// --- rejects with this message ---

struct UnusableCase {
    const char* extraLines;
    const char* message;
};

class BurkeModelRejects : public ::testing::TestWithParam<UnusableCase> {};

TEST_P(BurkeModelRejects, ValuesThatWouldPutInfinitiesIntoTheString) {
    testing::ScratchDirectory scratch;
    const auto grown = growNeuron(parameterFileWith(scratch, "burke_constant_tree.prm", GetParam().extraLines),
                                  GrowthModel::BurkeMarks);
    EXPECT_TRUE(grown.fatal);
    EXPECT_EQ(grown.standardError, GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BurkeModelRejects,
    ::testing::Values(
        UnusableCase{"3 BINLENGTH K 0\n",
                     "ERROR: BINLENGTH of 0 for type 3 puts an infinite or undefined number into the neuron\n"},
        UnusableCase{"3 STEM_DIAMETER K 0\n",
                     "ERROR: STEM_DIAMETER of 0 for type 3 puts an infinite or undefined number into the "
                     "neuron\n"},
        // 2 - 0.4 x 5 = 0: the continued segment would have no diameter.
        UnusableCase{"3 TAPER_2 K -0.4\n3 K1TERMINATE K 0\n",
                     "ERROR: segment diameter of 0 for type 3 puts an infinite or undefined number into "
                     "the neuron\n"},
        UnusableCase{"3 TREEELEV K inf\n",
                     "ERROR: TREEELEV of inf for type 3 puts an infinite or undefined number into the "
                     "neuron\n"},
        UnusableCase{"1 SOMADIAM K nan\n",
                     "ERROR: SOMADIAM of nan puts an infinite or undefined number into the neuron\n"}));

}  // namespace
}  // namespace arborist
