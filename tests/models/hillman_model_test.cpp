/*
 * Checks the Hillman and Tamori growth models in two ways: by growing whole neurons from
 * hillman_constant_tree.prm with a few records replaced and comparing the L-string with one
 * rebuilt by hand, and by calling hillmanAngles, tamoriAngles and contractionText directly.
 * Expected random values are rebuilt by reseeding with 0 after the growth, so those tests depend
 * on the growth using the same sequence from seed 0. The direct calls read the process-wide
 * parameter table, so each of those tests first calls resetProcessState and then writes constant
 * records for type 3. The parameterised suite checks that values which would put an infinity or
 * NaN into the string end the run with a named error.
 */
#include "models/hillman_model.h"

#include "distributions/parameter_table.h"
#include "distributions/random.h"
#include "driver/run.h"
#include "models/growth_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace arborist {
namespace {

using testing::fixture;
using testing::growNeuron;
using testing::parameterFileWith;
using testing::somaOfDiameterTen;

// Every expected tree string in this file starts with this header, so a change to the fixture's
// stem records changes all of them at once.
constexpr const char* kTreeHeader = "c(4)[>(30.00)+(45.00)z(4.62)";
// Equal daughters under Rall's law with exponent 1.5, no taper and a threshold between
// parent and daughters: the stem of diameter 2 bifurcates once.
constexpr const char* kOneBifurcation = "3 TAPER_2 K 0\n3 DIAM_THRESHOLD K 1.5\n";

// Rounds one number the way the string does, so expected angles and tropisms match digit for
// digit; the %.2f and %.3f values used here fit easily in 64 bytes, and snprintf would cut off
// anything longer.
std::string formatted(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// The generator values after seeding with 0, as fractions of 32768.
std::vector<double> seedZeroFractions(int count) {
    // Reseeding resets the process-wide generator, so this is called only after growNeuron has
    // returned; the fractions then equal the draws the growth made from seed 0.
    seedRandom(0);
    std::vector<double> u;
    for (int i = 0; i < count; ++i) {
        // A draw of 16384, for example, becomes 0.5.
        u.push_back(nextRandom() / 32768.0);
    }
    return u;
}

// Sets a simple constant record for type 3.
void setConstant(Parameter parameter, double value) {
    // parameterRecord gives a reference into the table, and the whole record is cleared first so
    // that components left from the fixture or an earlier test cannot survive behind entry 0.
    DistributionRecord& record = parameterRecord(parameter, 3);
    record = DistributionRecord{};
    record.componentCount = 1;
    // A single Constant component with weight 1.0, so every draw of this parameter returns value.
    record.entries[0] = {1.0, {DistributionKind::Constant, value}};
}

// The zigzag of contractionText for CONTRACTION and FRAGMENTATION constants, drawn from seed 0.
std::string zigzag(double contraction, double fragmentation, double length) {
    // Clears records and flags from earlier tests, because contractionText reads the global table.
    resetProcessState();
    setConstant(Parameter::Contraction, contraction);
    setConstant(Parameter::Fragmentation, fragmentation);
    // Without this flag contractionText writes only "F", as
    // WithoutContractionAHalfIsTheCompartmentText shows.
    parameterTable.contractionGiven[3] = 1;
    // Seeding after the records are set makes the first draw, which picks the side of the first
    // turn, the first value of seed 0.
    seedRandom(0);
    // The vector starts zeroed, so the text reads as a C string as long as it stays under 1024
    // bytes.
    std::vector<char> buffer(1024);
    NeuronBuild build;
    startNeuronBuild(build, buffer.data(), 1024);
    contractionText(build, 3, length);
    finishNeuronBuild(build);
    return buffer.data();
}

// --- reads correctly ---

TEST(HillmanModelGrows, ThresholdAboveTheStemGivesOneSegmentAndItsTerminal) {
    // A BIFAMPLITUDE of 60 with a threshold above the stem means no bifurcation happens, so the
    // angle rule of each model is never used and both models must give the same string.
    for (const GrowthModel model : {GrowthModel::Hillman, GrowthModel::Tamori}) {
        testing::ScratchDirectory scratch;
        const auto grown = growNeuron(parameterFileWith(scratch, "hillman_constant_tree.prm",
                                                        "3 BIFAMPLITUDE K 60\n"),
                                      model);
        ASSERT_FALSE(grown.fatal) << grown.standardError;
        // Path length 10 at diameter 2 (factor 0.4000), taper 0.1, undone by 10 / (0.9 x 4);
        // then the terminal path length 8 at diameter 1.8 (factor 0.4500).
        EXPECT_EQ(grown.text, somaOfDiameterTen() + kTreeHeader +
                                  "?(0.4000)F(5.00)?(0.90)F(5.00)?(2.78)"
                                  "?(0.4500)F(4.00)?(0.90)F(4.00)]");
    }
}

// The first daughter turns by -0.07 and the second by 60 - 0.07 = 59.93, so the two turns always
// differ by the full amplitude.
TEST(HillmanModelGrows, RallsLawGivesEqualDaughtersOfAbout126) {
    testing::ScratchDirectory scratch;
    const auto grown = growNeuron(parameterFileWith(scratch, "hillman_constant_tree.prm",
                                                    std::string(kOneBifurcation) + "3 BIFAMPLITUDE K 60\n"),
                                  GrowthModel::Hillman);
    ASSERT_FALSE(grown.fatal) << grown.standardError;
    // Both daughters 2 x 2^(-2/3) = 1.2599: factor 2 x 1.2599 / 10 = 0.2520, undone by
    // 10 / 2.5198 = 3.97; their terminals 2.5198 / 8 = 0.3150. Seed 0 draws 38 / 32768 for the
    // split of 60 degrees (0.07) and 7719 / 32768 < 0.5, which negates both turns.
    const std::string daughter = "?(0.2520)F(5.00)?(1.00)F(5.00)?(3.97)?(0.3150)F(4.00)?(1.00)F(4.00)]";
    EXPECT_EQ(grown.text, somaOfDiameterTen() + kTreeHeader + "?(0.4000)F(5.00)?(1.00)F(5.00)?(2.50)" +
                              ">(90.00)[+(-0.07)" + daughter + "+(59.93)" + daughter);
}

TEST(HillmanModelGrows, TamoriTurnsEqualDaughtersByEqualAnglesToOppositeSides) {
    testing::ScratchDirectory scratch;
    const auto grown =
        growNeuron(parameterFileWith(scratch, "hillman_constant_tree.prm", kOneBifurcation), GrowthModel::Tamori);
    ASSERT_FALSE(grown.fatal) << grown.standardError;
    // k = 1: both arc cosine arguments are 2^(c/r) / 2, with c = 1 + u (r - 1) from the first
    // draw; the second draw (below 0.5) negates the first daughter's angle.
    const std::vector<double> u = seedZeroFractions(1);
    // c = 1 + u (r - 1) with r = 1.5; for u = 0, c = 1 and the argument 2^(2/3) / 2 = 0.7937 gives
    // the largest angle, 37.47 degrees.
    const double c = 1.0 + u[0] * 0.5;
    // 57.29577950560105 is 180 / pi, which turns the arc cosine from radians into degrees.
    const double angle = std::acos(std::pow(2.0, c / 1.5) / 2.0) * 57.29577950560105;
    const std::string daughter = "?(0.2520)F(5.00)?(1.00)F(5.00)?(3.97)?(0.3150)F(4.00)?(1.00)F(4.00)]";
    EXPECT_EQ(grown.text, somaOfDiameterTen() + kTreeHeader + "?(0.4000)F(5.00)?(1.00)F(5.00)?(2.50)" +
                              ">(90.00)[+(" + formatted("%.2f", -angle) + ")" + daughter + "+(" +
                              formatted("%.2f", angle) + ")" + daughter);
}

// Seed 9 fixes the 2000 draws. When a pair is flipped (first <= 0, second >= 0), the first angle
// is mirrored back before the range check. Every pair must differ by exactly the amplitude of 60,
// and about half of the pairs (1000 plus or minus 100) must be flipped.
TEST(HillmanModelGrows, HillmanAnglesSplitTheAmplitude) {
    resetProcessState();
    setConstant(Parameter::BifAmplitude, 60.0);
    seedRandom(9);
    int negated = 0;
    for (int i = 0; i < 2000; ++i) {
        const DaughterAngles angles = hillmanAngles(3);
        const bool flipped = angles.first <= 0.0 && angles.second >= 0.0;
        negated += flipped ? 1 : 0;
        const double first = flipped ? -angles.first : angles.first;
        ASSERT_GE(first, 0.0);
        ASSERT_LT(first, 60.0);
        ASSERT_NEAR(std::fabs(angles.first - angles.second), 60.0, 1e-12);
    }
    EXPECT_NEAR(negated, 1000, 100);
}

TEST(HillmanModelGrows, TamoriAnglesAlwaysTurnToOppositeSides) {
    resetProcessState();
    seedRandom(4);
    // Equal daughters: equal sizes, at most acos(2^(2/3) / 2) = 37.47 degrees (c = 1).
    for (int i = 0; i < 500; ++i) {
        // The bound 37.48 leaves 0.01 above 37.47 for the rounding of the acos value.
        const DaughterAngles angles = tamoriAngles(1.0, 1.5);
        ASSERT_NEAR(angles.first, -angles.second, 1e-9);
        ASSERT_LE(std::fabs(angles.first), 37.48);
    }
    // Unusual ratios and exponents put the arc cosine arguments outside [-1, 1]; they are
    // taken at the ends, so every angle is a number between -180 and 180.
    for (const double k : {0.01, 0.2, 1.0, 3.0, 50.0}) {
        for (const double r : {-2.0, 0.3, 1.0, 1.5, 3.0, 8.0}) {
            const DaughterAngles angles = tamoriAngles(k, r);
            ASSERT_TRUE(std::fabs(angles.first) <= 180.0 && std::fabs(angles.second) <= 180.0) << k << " " << r;
            // A product <= 0 means the two daughters turn to opposite sides, or one of them does
            // not turn at all.
            ASSERT_TRUE(angles.first * angles.second <= 0.0) << k << " " << r;
        }
    }
}

// Length 8 with FRAGMENTATION 3 splits into 2 + 4 + 2; length 12 with FRAGMENTATION 4 splits into
// 2 + 4 + 4 + 2.
TEST(HillmanModelGrows, ZigzagOfFragmentationThreeHasPiecesOfAQuarterAHalfAndAQuarter) {
    // CONTRACTION 0.5: 60 degrees; the first draw of seed 0 (below 0.5) turns to the + side.
    EXPECT_EQ(zigzag(0.5, 3.0, 8.0),
              "+(60.000)?(4.000)F(2.000)?(0.5)+(-120.000)F(4.000)?(2)+(120.000)F(2.000)?(0.250)+(-60.000)");
    // n = 3: two full pieces, turning to alternate sides.
    EXPECT_EQ(zigzag(0.5, 4.0, 12.0),
              "+(60.000)?(6.000)F(2.000)?(0.5)+(-120.000)F(4.000)+(120.000)F(4.000)?(2)+(-120.000)F(2.000)"
              "?(0.167)+(60.000)");
}

// FRAGMENTATION 2, 1.5 and even -4 all give two pieces of 4 for length 8, so any value up to 2 is
// treated the same way.
TEST(HillmanModelGrows, ZigzagOfTwoOrFewerPiecesHasTwoHalves) {
    const std::string twoHalves = "+(60.000)?(2.000)F(4.000)?(0.5)?(2)+(-120.000)F(4.000)?(0.500)+(60.000)";
    EXPECT_EQ(zigzag(0.5, 2.0, 8.0), twoHalves);
    EXPECT_EQ(zigzag(0.5, 1.5, 8.0), twoHalves);
    EXPECT_EQ(zigzag(0.5, -4.0, 8.0), twoHalves);
}

// 1.7 gives the same text as 1.0, and -3 the same as -1, so the contraction is clamped to [-1, 1]
// before the arc cosine.
TEST(HillmanModelGrows, ContractionOutsideMinusOneToOneIsTakenAtTheEnds) {
    // acos(1) = 0: turns of 0 (signed as the formula gives them); acos(-1) = 180 degrees.
    const std::string straight = zigzag(1.0, 3.0, 8.0);
    EXPECT_EQ(straight, "+(0.000)?(4.000)F(2.000)?(0.5)+(-0.000)F(4.000)?(2)+(0.000)F(2.000)?(0.250)+(-0.000)");
    EXPECT_EQ(zigzag(1.7, 3.0, 8.0), straight);
    EXPECT_EQ(zigzag(-3.0, 3.0, 8.0), zigzag(-1.0, 3.0, 8.0));
    EXPECT_TRUE(zigzag(-1.0, 3.0, 8.0).starts_with("+(180.000)"));
}

TEST(HillmanModelGrows, WithoutContractionAHalfIsTheCompartmentText) {
    // After the reset no contraction is given for type 3, so only the plain compartment letter is
    // written.
    resetProcessState();
    std::vector<char> buffer(64);
    NeuronBuild build;
    startNeuronBuild(build, buffer.data(), 64);
    contractionText(build, 3, 8.0);
    finishNeuronBuild(build);
    EXPECT_STREQ(buffer.data(), "F");
}

// Draws 0 and 1 go to the second half of the segment (value at index 1) and draws 2 and 3 to the
// first half (value at 3); the terminal repeats this with 4-5 and 6-7. Each value becomes 1 + u
// because the distribution is uniform on [1, 2].
TEST(HillmanModelGrows, TheSecondHalfIsDrawnBeforeTheFirst) {
    testing::ScratchDirectory scratch;
    // XTROPISM uniform between 1 and 2: each compartment draws twice (component, value).
    const auto grown = growNeuron(parameterFileWith(scratch, "hillman_constant_tree.prm",
                                                    "3 BIFAMPLITUDE K 60\n3 XTROPISM U 1 2\n"),
                                  GrowthModel::Hillman);
    ASSERT_FALSE(grown.fatal) << grown.standardError;
    const std::vector<double> u = seedZeroFractions(8);
    const auto x = [&](int draw) { return "x(" + formatted("%.3f", 1.0 + u[static_cast<std::size_t>(draw)]) + ")"; };
    EXPECT_EQ(grown.text, somaOfDiameterTen() + kTreeHeader + "?(0.4000)" + x(3) + "F(5.00)?(0.90)" + x(1) +
                              "F(5.00)?(2.78)?(0.4500)" + x(7) + "F(4.00)?(0.90)" + x(5) + "F(4.00)]");
}

TEST(HillmanModelGrows, TheSameFileAndSeedGiveTheSameStringAndOtherSeedsOthers) {
    for (const auto& [name, model] : {std::pair{"granule_cell.prm", GrowthModel::Hillman},
                                      std::pair{"ca1_basal.prm", GrowthModel::Tamori}}) {
        const std::string path = testing::example(name);
        const auto first = growNeuron(path, model, 1065353216u);
        const auto again = growNeuron(path, model, 1065353216u);
        const auto other = growNeuron(path, model, 1084227584u);
        ASSERT_FALSE(first.fatal || again.fatal || other.fatal) << first.standardError;
        // More than 5000 characters shows that a real tree grew, so the comparison with the other
        // seed means something.
        EXPECT_GT(first.text.size(), 5000u) << name;
        EXPECT_TRUE(first.text == again.text) << name;
        EXPECT_TRUE(first.text != other.text) << name;
    }
}

// With the threshold at 0 and daughters as thick as their parent, growth never ends on its own. 1
// << 20 = 1048576 is the size named in the framed message, and that message goes to standard
// output.
TEST(HillmanModelGrows, AThresholdOfZeroGrowsUntilTheStringIsFull) {
    testing::ScratchDirectory scratch;
    // PK 2 with k = 1 and r = 1.5 keeps both daughters as thick as their parent.
    const auto grown = growNeuron(parameterFileWith(scratch, "hillman_constant_tree.prm",
                                                    "3 DIAM_THRESHOLD K 0\n3 TAPER_2 K 0\n3 PK K 2\n"),
                                  GrowthModel::Tamori, 0, 1 << 20);
    EXPECT_TRUE(grown.fatal);
    EXPECT_EQ(grown.standardOutput,
              testing::framedError("Neuron longer than the string size of 1048576 bytes (option -S)"));
}

// --- rejects with this message ---

struct UnusableCase {
    const char* extraLines;
    const char* message;
};

class HillmanModelRejects : public ::testing::TestWithParam<UnusableCase> {};

// kOneBifurcation makes the stem split once, so the daughter and Tamori formulas run. The extra
// line comes after it and replaces the fixture's record for that parameter and type. The message
// is checked on standard error.
TEST_P(HillmanModelRejects, ValuesThatWouldPutInfinitiesIntoTheString) {
    testing::ScratchDirectory scratch;
    const auto grown = growNeuron(parameterFileWith(scratch, "hillman_constant_tree.prm",
                                                    std::string(kOneBifurcation) + GetParam().extraLines),
                                  GrowthModel::Tamori);
    EXPECT_TRUE(grown.fatal);
    EXPECT_EQ(grown.standardError, GetParam().message);
}

// For example, TAPER_2 of 1 turns the 0.9 in the undoing factor 10 / (0.9 x 4) into 0, which
// divides by zero.
INSTANTIATE_TEST_SUITE_P(
    Cases, HillmanModelRejects,
    ::testing::Values(
        UnusableCase{"3 IBF_BRANCH_PATHLENGTH K 0\n",
                     "ERROR: IBF_BRANCH_PATHLENGTH of 0 for type 3 puts an infinite or undefined number "
                     "into the neuron\n"},
        UnusableCase{"3 TERM_BRANCH_PATHLENGTH K 0\n",
                     "ERROR: TERM_BRANCH_PATHLENGTH of 0 for type 3 puts an infinite or undefined number "
                     "into the neuron\n"},
        UnusableCase{"3 RALL_POWER K 0\n",
                     "ERROR: RALL_POWER of 0 for type 3 puts an infinite or undefined number into the "
                     "neuron\n"},
        UnusableCase{"3 TAPER_2 K 1\n",
                     "ERROR: TAPER_2 of 1 for type 3 puts an infinite or undefined number into the neuron\n"},
        UnusableCase{"3 DAUGHTER_RATIO K 0\n",
                     "ERROR: DAUGHTER_RATIO of 0 for type 3 puts an infinite or undefined number into the "
                     "neuron\n"},
        UnusableCase{"3 PK K 0\n",
                     "ERROR: PK of 0 for type 3 puts an infinite or undefined number into the neuron\n"},
        UnusableCase{"3 STEM_DIAMETER K 0\n",
                     "ERROR: STEM_DIAMETER of 0 for type 3 puts an infinite or undefined number into the "
                     "neuron\n"}));

}  // namespace
}  // namespace arborist
