// The real binary on the growth-model road: what the console shows and the exit status.
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace arborist {
namespace {

using testing::parseSwc;

using testing::example;
using testing::fixture;
using testing::kBanner;
using testing::runArborist;

// Describes one growth-model run: the option or options that pick the model, the parameter file
// passed as the last argument, and the label the console prints just before echoing that file's
// path. NeuronFile instances leave the label empty because that test never checks the echo.
struct Road {
    std::vector<std::string> options;
    std::string file;
    std::string echo;
};

class GrowthModelEndToEnd : public ::testing::TestWithParam<Road> {};

// The console must begin with the banner, the model's label, the file path and then the default
// output name output.vol, and standard error must stay empty. This is checked for each of the
// three seeds.
TEST_P(GrowthModelEndToEnd, GrowsTheExampleAndEchoesItsFile) {
    testing::ScratchDirectory scratch;
    std::vector<std::string> arguments = GetParam().options;
    arguments.push_back(GetParam().file);
    // The seed "2.5" checks that a seed with a fractional part is accepted as well as whole
    // numbers.
    for (const char* seed : {"0", "1", "2.5"}) {
        std::vector<std::string> seeded = arguments;
        // The seed goes at the front so the parameter file stays the last argument, as the echo
        // check expects.
        seeded.insert(seeded.begin(), {"-s", seed});
        const auto result = runArborist(seeded, scratch.path());
        EXPECT_EQ(result.exitStatus, 0) << result.standardError;
        // For the first road this is kBanner + "Burke-system file  : " + the motoneuron.prm path +
        // "\nDatafile       : output.vol\n". Only that many leading characters of the output are
        // compared.
        const std::string start = kBanner + GetParam().echo + GetParam().file + "\nDatafile       : output.vol\n";
        EXPECT_EQ(result.standardOutput.substr(0, start.size()), start);
        EXPECT_TRUE(result.standardOutput.ends_with("\n\n"));
        EXPECT_EQ(result.standardError, "");
    }
}

// The last two roads reach the same outputs as the first two with the selectors reordered or
// bundled in one argument, so only the label shows which model ran.
INSTANTIATE_TEST_SUITE_P(
    Examples, GrowthModelEndToEnd,
    ::testing::Values(Road{{"-M"}, example("motoneuron.prm"), "Burke-system file  : "},
                      Road{{"-H"}, example("granule_cell.prm"), "Hillman-system file  : "},
                      Road{{"-Y"}, example("ca1_basal.prm"), "Tamori-system file  : "},
                      // The first selector in the order -M, -H, -Y wins, wherever it stands.
                      Road{{"-Y", "-H", "-M"}, example("motoneuron.prm"), "Burke-system file  : "},
                      Road{{"-YH"}, example("granule_cell.prm"), "Hillman-system file  : "}));

// --- the neuron morphology file ---

class NeuronFile : public ::testing::TestWithParam<Road> {};

TEST_P(NeuronFile, IsOneTreeReproducibleFromItsSeed) {
    testing::ScratchDirectory scratch;
    // Every call writes output.swc in the same scratch folder, so the file is read straight after
    // each run, before the next run overwrites it.
    auto grow = [&](const char* seed) {
        std::vector<std::string> arguments{"-s", seed, "-T"};
        arguments.insert(arguments.end(), GetParam().options.begin(), GetParam().options.end());
        arguments.push_back(GetParam().file);
        const auto result = runArborist(arguments, scratch.path());
        EXPECT_EQ(result.exitStatus, 0) << result.standardError;
        EXPECT_NE(result.standardOutput.find("Turner Southampton Archive file      : output.swc\n"),
                  std::string::npos);
        return testing::readFile(scratch.file("output.swc"));
    };
    const std::string first = grow("3");
    // The same seed must give a byte-identical file, while a different seed must give a different
    // one.
    EXPECT_EQ(grow("3"), first);
    EXPECT_NE(grow("4"), first);

    const auto lines = parseSwc(first);
    // More than 20 lines rules out a tree that is only a root and a few compartments.
    ASSERT_GT(lines.size(), 20u);
    EXPECT_EQ(first.substr(0, 4), "1 1 ");
    EXPECT_EQ(lines[0].parent, -1);
    for (std::size_t i = 1; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].index, static_cast<int>(i) + 1);
        EXPECT_GE(lines[i].parent, 1);
        EXPECT_LT(lines[i].parent, lines[i].index);  // every compartment hangs from an earlier one
        EXPECT_GE(lines[i].type, 3);                  // neurite types start at 3
        EXPECT_GT(lines[i].radius, 0.0);
    }
}

INSTANTIATE_TEST_SUITE_P(Examples, NeuronFile,
                         ::testing::Values(Road{{"-M"}, example("motoneuron.prm"), ""},
                                           Road{{"-H"}, example("granule_cell.prm"), ""},
                                           Road{{"-Y"}, example("ca1_basal.prm"), ""}));

// Describes a run the program must refuse: the argument list (its last entry is echoed), the exact
// standard error, and an optional framed message.
struct Rejection {
    std::vector<std::string> arguments;
    std::string echo;
    std::string standardError;
    std::string framedError;  // on standard output, after the echo
};

class GrowthModelEndToEndRejects : public ::testing::TestWithParam<Rejection> {};

TEST_P(GrowthModelEndToEndRejects, WithStatusOneAndThisMessage) {
    testing::ScratchDirectory scratch;
    const Rejection& c = GetParam();
    const auto result = runArborist(c.arguments, scratch.path());
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(result.standardError, c.standardError);
    // An empty framedError means nothing at all may follow the echoed file name on standard
    // output.
    const std::string framed = c.framedError.empty() ? "" : testing::framedError(c.framedError);
    // Standard output is compared whole, so a refused run must print no "Datafile" line and
    // nothing else after the echo.
    EXPECT_EQ(result.standardOutput, kBanner + c.echo + c.arguments.back() + "\n" + framed);
}

// The first four cases fail while reading the parameter file; the message goes to standard error
// and nothing is framed. The -S 1 case leaves standard error empty and frames its message on
// standard output instead. The X tropism message ends with two newlines.
INSTANTIATE_TEST_SUITE_P(
    Cases, GrowthModelEndToEndRejects,
    ::testing::Values(
        Rejection{{"-H", example("motoneuron.prm")}, "Hillman-system file  : ",
                  "ERROR: unknown parameter BINLENGTH\n", ""},
        Rejection{{"-M", fixture("models/mixed_sum_not_one.prm")}, "Burke-system file  : ",
                  "ERROR: probabilities must add to 1 in mixed N_STEMS distribution\n", ""},
        Rejection{{"-M", fixture("models/xtropism_zero.prm")}, "Burke-system file  : ",
                  "ERROR: Invalid value for X tropism: 3 XTROPISM K 0\n\n", ""},
        Rejection{{"-H", fixture("models/hillman_constant_tree.prm")}, "Hillman-system file  : ",
                  "ERROR: missing parameter BIFAMPLITUDE for type 3\n", ""},
        Rejection{{"-S", "1", "-M", example("motoneuron.prm")}, "Burke-system file  : ", "",
                  "Neuron longer than the string size of 1024 bytes (option -S)"}));

}  // namespace
}  // namespace arborist
