// The Burke-Marks model's own diameters, read back from a tree it grew whose diameters are
// known (tests/fixtures/fit/burke_one_branch.prm), while the written ones drift from them.
#include "fitting/burke_diameters.h"
#include "fitting/grown_cells.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cmath>

namespace arborist {
namespace {

TEST(BurkeDiameters, ReadsTheModelsDiametersBackFromItsPrintedFactors) {
    testing::ScratchDirectory scratch;
    const auto paths = growCells(testing::fixture("fit/burke_one_branch.prm"), GrowthModel::BurkeMarks, 4, 1, scratch.path());
    const Morphology cell = readMorphology(paths.front());
    const std::vector<DiameterRange> read = burkeModelDiameters(cell, 20.0);
    ASSERT_GE(cell.size(), 8) << "the tree should run for several bins";
    double farthestWritten = 0.0;
    for (int32_t i = 1; i < cell.size(); ++i) {
        const double truth = 7.77 - 0.1 * (i - 1);
        ASSERT_TRUE(std::isfinite(read[i].low)) << "bin " << i;
        EXPECT_LE(read[i].low, truth + 1e-9) << "bin " << i;
        EXPECT_GE(read[i].high, truth - 1e-9) << "bin " << i;
        // Within both printed factors: at most 0.01 L apart, closer where L / d tells more.
        EXPECT_LE(read[i].width(), 0.2 + 1e-9);
        farthestWritten = std::max(farthestWritten, std::fabs(2.0 * cell.radius[i] - truth));
    }
    EXPECT_GT(farthestWritten, 0.1);  // the written diameters drift further than the factors' rounding
    // A cell from elsewhere: nothing to read back.
    const Morphology other = readMorphology(testing::fixture("fit/one_bifurcation.swc"));
    for (const DiameterRange& d : burkeModelDiameters(other, 20.0)) {
        EXPECT_TRUE(std::isnan(d.low));
    }
}

}  // namespace
}  // namespace arborist
