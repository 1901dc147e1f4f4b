// What the fit measures of hand-made cells whose answers are known by construction
// (tests/fixtures/fit/one_bifurcation.swc and straight_bins.swc say how they are made).
#include "fitting/cell_observations.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace arborist {
namespace {

std::vector<Morphology> fixtureCells(const std::string& name) {
    return {readMorphology(testing::fixture("fit/" + name))};
}

std::vector<double> sorted(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values;
}

void expectNear(const std::vector<double>& measured, const std::vector<double>& expected, double tolerance) {
    ASSERT_EQ(measured.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(measured[i], expected[i], tolerance) << "value " << i;
    }
}

TEST(HillmanObservations, OfOneBifurcationOfKnownAngleDiametersAndPaths) {
    const std::vector<Morphology> cells = fixtureCells("one_bifurcation.swc");
    ASSERT_EQ(compartmentsPerHalf(cells, 3), 1);  // straight halves, one compartment each
    const TypeObservations o = observeType(cells, GrowthModel::Hillman, 3, TropismUndo{}, 1);
    EXPECT_EQ(o.stemCounts, std::vector<double>{1.0});
    expectNear(o.stemDiameters, {5.5}, 1e-9);
    expectNear(o.treeElevations, {0.0}, 1e-6);
    EXPECT_TRUE(o.treeRolls.empty());  // straight up: no azimuth
    // Segments that bifurcate (the stem's is left out: it starts inside the soma) and last segments.
    expectNear(sorted(o.intermediatePaths), {8.0, 8.0, 10.0, 12.0}, 1e-5);
    expectNear(sorted(o.lastSegmentPaths), {16.0, 16.0, 20.0}, 1e-5);
    expectNear(sorted(o.tapers), {0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 1.0 - 5.0 / 5.5, 0.1}, 1e-6);
    expectNear(o.rallPowers, {2.0, 2.0}, 1e-5);
    expectNear(o.daughterRatios, {0.75, 1.0}, 1e-5);
    expectNear(o.amplitudes, {60.0, 60.0}, 1e-4);
    EXPECT_TRUE(o.contractions.empty());
    // The stem and the second daughter bifurcate at their second halves' diameters; the
    // branches that end decide halfway along.
    ASSERT_EQ(o.decisions.size(), 5u);
    std::vector<double> bifurcated;
    std::vector<double> ended;
    for (const auto& d : o.decisions) {
        (d.bifurcated ? bifurcated : ended).push_back(d.diameter);
    }
    expectNear(sorted(bifurcated), {3.6, 5.0}, 1e-6);
    expectNear(sorted(ended), {2.545584, 2.545584, 3.0}, 1e-6);
}

TEST(BurkeObservations, OfAStemOfKnownTaperBinsAndTurn) {
    const std::vector<Morphology> cells = fixtureCells("straight_bins.swc");
    const TypeObservations o = observeType(cells, GrowthModel::BurkeMarks, 3, TropismUndo{}, 1);
    expectNear(o.stemDiameters, {4.0}, 1e-9);
    expectNear(o.treeElevations, {0.0}, 1e-6);
    expectNear(o.binLengths, {10.0, 10.0, 10.0, 10.0, 10.0}, 1e-5);
    // Four steps from bin to bin (not the one into the tip), each 0.1 over 10. The first two
    // bins' radii are exactly what the model's printed factors give (4 / 10 = 0.40, then
    // 10 / 4 = 2.50 and 0.39): their diameters are read back within those factors' rounding.
    expectNear(o.taperSteps, {-0.01, -0.01, -0.01, -0.01}, 1e-5);
    expectNear(o.turns, {0.0, 0.0, 0.0, 20.0, 0.0}, 1e-4);
    ASSERT_EQ(o.bins.size(), 6u);
    EXPECT_NEAR(o.bins.front().length, 10.0, 1e-6);  // from where the tree starts, 0.924 soma radii out
    EXPECT_EQ(o.bins.back().children, 0);
    EXPECT_TRUE(o.bifurcations.empty());
}

TEST(RallPower, SolvesTheDaughtersPowerSum) {
    EXPECT_NEAR(rallPowerOf(5.0, 3.0, 4.0), 2.0, 1e-9);
    EXPECT_NEAR(rallPowerOf(2.0, 2.0 * std::pow(2.0, -1.0 / 1.5), 2.0 * std::pow(2.0, -1.0 / 1.5)), 1.5, 1e-9);
    EXPECT_NEAR(rallPowerOf(1.0, 0.5, 0.5), 1.0, 1e-9);
    EXPECT_TRUE(std::isnan(rallPowerOf(2.0, 2.0, 1.0)));  // a daughter as thick as its parent
    EXPECT_TRUE(std::isnan(rallPowerOf(0.0, 1.0, 1.0)));
}

}  // namespace
}  // namespace arborist
