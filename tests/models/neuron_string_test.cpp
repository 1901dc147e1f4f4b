/*
 * Checks the neuron string builder under all three growth models: the soma-only case, the number
 * of trees taken from N_STEMS, the order in which types grow and their colour, the byte limit of
 * the string, and the checks for missing parameters. Parameter files are a fixture plus appended
 * lines, where a later line replaces the record for the same parameter and type. Rejected files
 * must fail before anything is drawn or written, so their standard output stays empty, while an
 * overfull string reports on standard output.
 */
#include "models/neuron_string.h"

#include "models/growth_test_support.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace arborist {
namespace {

using testing::fixture;
using testing::growNeuron;
using testing::parameterFileWith;
using testing::somaOfDiameterTen;

// The tree of the Burke-Marks constant fixture: one segment of diameter 2 and length 5.
const std::string kConstantBurkeTree = "c(4)[>(30.00)+(45.00)z(4.62)?(0.40)F(5.00)?(2.50)]";

// --- reads correctly ---

TEST(NeuronStringBuilds, TheSomaAloneWhenNoTypeReachesThree) {
    // soma_only.prm must give the same soma text, with diameter 10, whichever model reads it.
    for (const GrowthModel model : {GrowthModel::BurkeMarks, GrowthModel::Hillman, GrowthModel::Tamori}) {
        const auto grown = growNeuron(fixture("models/soma_only.prm"), model);
        ASSERT_FALSE(grown.fatal) << grown.standardError;
        EXPECT_EQ(grown.text, somaOfDiameterTen());
        EXPECT_EQ(grown.somaDiameter, 10.0);
    }
}

TEST(NeuronStringBuilds, TreeCountsTruncateTowardsZeroWithAtLeastOneTree) {
    testing::ScratchDirectory scratch;
    struct Case {
        const char* stems;
        int trees;
        const char* standardError;
    };
    // 2.9 truncates to 2 trees and 1 stays 1; 0.4 and -3 truncate to 0 or below and are raised to
    // one tree. That case prints an error line on standard error but does not end the run.
    for (const Case c : {Case{"2.9", 2, ""}, Case{"1", 1, ""}, Case{"0.4", 1, "ERROR:NrTree==0!!!\n"},
                         Case{"-3", 1, "ERROR:NrTree==0!!!\n"}}) {
        const std::string path = parameterFileWith(scratch, "burke_constant_tree.prm",
                                                   std::string("3 N_STEMS K ") + c.stems + "\n");
        const auto grown = growNeuron(path, GrowthModel::BurkeMarks);
        ASSERT_FALSE(grown.fatal) << grown.standardError;
        std::string expected = somaOfDiameterTen();
        for (int tree = 0; tree < c.trees; ++tree) {
            expected += kConstantBurkeTree;
        }
        EXPECT_EQ(grown.text, expected) << c.stems;
        EXPECT_EQ(grown.standardError, c.standardError) << c.stems;
    }
}

TEST(NeuronStringBuilds, TypesGrowInIncreasingOrderWithColourTypePlusOne) {
    testing::ScratchDirectory scratch;
    // Type 4 gets the lines of type 3, then one tree of its own azimuth.
    std::string typeFour;
    std::istringstream base(testing::readFile(fixture("models/burke_constant_tree.prm")));
    for (std::string line; std::getline(base, line);) {
        // Only type-3 records are copied, and changing the first character turns "3 ..." into "4
        // ...", which works because both type numbers have one digit.
        if (line.starts_with("3 ")) {
            line[0] = '4';
            typeFour += line + "\n";
        }
    }
    // These come after the copied lines, so they replace the copied N_STEMS and TREEAZIM: type 4
    // grows one tree at azimuth 20 and is drawn with colour c(5).
    typeFour += "4 N_STEMS K 1\n4 TREEAZIM K 20\n";
    const auto grown = growNeuron(parameterFileWith(scratch, "burke_constant_tree.prm", typeFour),
                                  GrowthModel::BurkeMarks);
    ASSERT_FALSE(grown.fatal) << grown.standardError;
    EXPECT_EQ(grown.text, somaOfDiameterTen() + kConstantBurkeTree + kConstantBurkeTree +
                              "c(5)[>(20.00)+(45.00)z(4.62)?(0.40)F(5.00)?(2.50)]");
}

TEST(NeuronStringBuilds, StopsExactlyWhenTheStringIsFull) {
    // The soma text and its terminator in exactly the capacity fit; one byte less does not.
    const int64_t somaLength = static_cast<int64_t>(somaOfDiameterTen().size());
    // A capacity of somaLength + 1 holds the text and its terminator exactly; somaLength leaves no
    // room for the terminator.
    const auto fits = growNeuron(fixture("models/soma_only.prm"), GrowthModel::BurkeMarks, 0, somaLength + 1);
    EXPECT_FALSE(fits.fatal);
    EXPECT_EQ(fits.text, somaOfDiameterTen());
    const auto tooSmall = growNeuron(fixture("models/soma_only.prm"), GrowthModel::BurkeMarks, 0, somaLength);
    EXPECT_TRUE(tooSmall.fatal);
    EXPECT_EQ(tooSmall.standardOutput,
              testing::framedError("Neuron longer than the string size of " + std::to_string(somaLength) +
                                   " bytes (option -S)"));
}

// --- rejects with this message ---

struct MissingCase {
    const char* fixture;
    const char* extraLines;
    GrowthModel model;
    const char* message;
};

class NeuronStringRejectsMissing : public ::testing::TestWithParam<MissingCase> {};

TEST_P(NeuronStringRejectsMissing, BeforeDrawingAnything) {
    const MissingCase& c = GetParam();
    testing::ScratchDirectory scratch;
    const auto grown = growNeuron(parameterFileWith(scratch, c.fixture, c.extraLines), c.model);
    EXPECT_TRUE(grown.fatal);
    EXPECT_EQ(grown.standardError, c.message);
    // Empty output shows the run stopped before writing any of the neuron.
    EXPECT_EQ(grown.standardOutput, "");
}

// Each case names the first parameter missing in the model's order, so the message depends on that
// order as well as on the file.
INSTANTIATE_TEST_SUITE_P(
    Cases, NeuronStringRejectsMissing,
    ::testing::Values(
        MissingCase{"tropisms_given.prm", "", GrowthModel::BurkeMarks, "ERROR: missing parameter SOMADIAM\n"},
        // Type 4 lies between 3 and maxType 5: its first parameter in the model's order is missing.
        MissingCase{"burke_constant_tree.prm", "5 N_STEMS K 1\n", GrowthModel::BurkeMarks,
                    "ERROR: missing parameter N_STEMS for type 4\n"},
        MissingCase{"burke_constant_tree.prm", "4 N_STEMS K 1\n4 TREEELEV K 1\n4 TREEAZIM K 1\n",
                    GrowthModel::BurkeMarks, "ERROR: missing parameter STEM_DIAMETER for type 4\n"},
        MissingCase{"hillman_constant_tree.prm", "", GrowthModel::Hillman,
                    "ERROR: missing parameter BIFAMPLITUDE for type 3\n"},
        MissingCase{"hillman_constant_tree.prm", "3 CONTRACTION K 0.9\n", GrowthModel::Tamori,
                    "ERROR: missing parameter FRAGMENTATION for type 3\n"}));

}  // namespace
}  // namespace arborist
