// Cells grown for a fit's check, as a population: exactly what the real program writes for
// the same seeds (after the population's provenance lines), and a run that fails said in
// the program's own words.
#include "fitting/grown_cells.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace arborist {
namespace {

// The text after the "#" lines that open it.
std::string withoutLeadingComments(const std::string& text) {
    std::size_t at = 0;
    while (at < text.size() && text[at] == '#') {
        at = text.find('\n', at) + 1;
    }
    return text.substr(at);
}

TEST(GrownCells, AreWhatTheProgramWritesForTheSameSeeds) {
    testing::ScratchDirectory scratch;
    const std::string file = testing::example("small_cell.prm");
    const auto paths = growCells(file, GrowthModel::Hillman, 7, 2, scratch.file("cells"));
    ASSERT_EQ(paths, (std::vector<std::string>{scratch.file("cells/cell_00001.swc"), scratch.file("cells/cell_00002.swc")}));
    for (const int seed : {7, 8}) {
        const auto run = testing::runArborist({"-H", "-T", "-q", "-s", std::to_string(seed), "-o", "real.swc", file},
                                              scratch.path());
        ASSERT_EQ(run.exitStatus, 0);
        EXPECT_EQ(withoutLeadingComments(testing::readFile(paths[static_cast<std::size_t>(seed - 7)])),
                  testing::readFile(scratch.file("real.swc")));
    }
}

TEST(GrownCells, FailWithWhatTheProgramSaid) {
    testing::ScratchDirectory scratch;
    const std::string file = testing::fixture("fit/runaway_branching.prm");
    try {
        growCells(file, GrowthModel::BurkeMarks, 1, 1, scratch.path());
        FAIL() << "the neuron should not fit in the string";
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(std::string(error.what()), "arborist could not grow cell 1 from " + file +
                                                 ": Neuron longer than the string size of 2097152 bytes (option -S)");
    }
}

}  // namespace
}  // namespace arborist
