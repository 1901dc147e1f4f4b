/*
 * Runs the whole program in this process on the example neuron parameter files and compares the
 * L-string it leaves in workingBuffers with the text growNeuron produces for the same model and
 * seed bits. It also reads back the turtle's starting values that a neuron run stores in
 * runSettings.
 */
#include "driver/run.h"

#include "driver/run_settings.h"
#include "driver/working_buffers.h"
#include "models/growth_test_support.h"

#include <gtest/gtest.h>

#include <string>

namespace arborist {
namespace {

using testing::CommandLine;
using testing::example;

// Runs the whole program in this process; returns the L-string it left.
std::string runInProcess(std::vector<std::string> words) {
    // Every run starts from a clean process state, so one run's globals cannot reach the next.
    resetProcessState();
    CommandLine commandLine(std::move(words));
    int status = -1;
    testing::captureOutput([&] { status = runProgram(commandLine.argc(), commandLine.argv()); });
    // The L-string is read from workingBuffers only after a run that returned 0.
    EXPECT_EQ(status, 0);
    return workingBuffers.lString;
}

TEST(GrowthRoad, SeedsTheModelsWithTheBitPatternOfTheSeed) {
    testing::ScratchDirectory scratch;  // the run writes its output file
    struct Case {
        const char* option;
        uint32_t bits;
    };
    // The bits are the IEEE 754 single-precision patterns of the seed value: 0.0f is 0, 1.0f is
    // 0x3F800000 (1065353216) and 5.0f is 1084227584.
    for (const Case c : {Case{"0", 0u}, Case{"1", 1065353216u}, Case{"5", 1084227584u}}) {
        const auto expected = testing::growNeuron(example("motoneuron.prm"), GrowthModel::BurkeMarks, c.bits);
        ASSERT_FALSE(expected.fatal);
        // Compared as a whole; a mismatch would print megabytes.
        EXPECT_TRUE(runInProcess({"arborist", "-s", c.option, "-M", example("motoneuron.prm")}) == expected.text)
            << c.option;
        // The soma diameter in runSettings is a float, so the expected double is narrowed before
        // the exact comparison.
        EXPECT_EQ(runSettings.somaDiameter, static_cast<float>(expected.somaDiameter));
    }
    // Without -s the seed is 0.
    EXPECT_TRUE(runInProcess({"arborist", "-M", example("motoneuron.prm")}) ==
                testing::growNeuron(example("motoneuron.prm"), GrowthModel::BurkeMarks, 0).text);
}

TEST(GrowthRoad, SetsTheTurtlesStartingValuesForNeurons) {
    testing::ScratchDirectory scratch;
    const std::string tamori = runInProcess({"arborist", "-s", "3", "-Y", example("ca1_basal.prm")});
    // -s 3 reaches the Tamori model as 1077936128, the bit pattern of 3.0f.
    EXPECT_TRUE(tamori == testing::growNeuron(example("ca1_basal.prm"), GrowthModel::Tamori, 1077936128u).text);
    runInProcess({"arborist", "-H", example("granule_cell.prm")});
    // 0.7853982f is the float nearest π/4, a 45-degree turn in radians.
    EXPECT_EQ(runSettings.angle, 0.7853982f);
    EXPECT_EQ(runSettings.segmentLength, 1.0f);
    EXPECT_EQ(runSettings.thickness, 1.0f);
    EXPECT_EQ(runSettings.halfSegmentLength, 0.0f);
    // The soma diameter is checked only against a range here.
    EXPECT_GT(runSettings.somaDiameter, 8.0f);
    EXPECT_LT(runSettings.somaDiameter, 15.0f);
}

}  // namespace
}  // namespace arborist
