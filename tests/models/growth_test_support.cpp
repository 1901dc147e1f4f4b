/*
 * Helpers for the growth-model tests. parameterFileWith copies a fixture into a scratch directory
 * with extra lines appended. growNeuron resets the process state, sets the string size, allocates
 * the working buffers and seeds the models. It then reads the chosen model's parameters and builds
 * the neuron string. It returns the string, the soma diameter, both captured output streams and
 * whether a FatalError was thrown. somaOfDiameterTen is the expected soma prefix.
 */
#include "models/growth_test_support.h"

#include "driver/console.h"
#include "driver/run.h"
#include "driver/run_settings.h"
#include "driver/working_buffers.h"
#include "models/burke_model.h"
#include "models/hillman_model.h"
#include "models/neuron_string.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace arborist::testing {

std::string parameterFileWith(const ScratchDirectory& scratch, const std::string& fixtureName,
                              const std::string& extraLines) {
    const std::string path = scratch.file(fixtureName);
    // The extra lines go after the fixture's own lines.
    writeFile(path, readFile(fixture("models/" + fixtureName)) + extraLines);
    return path;
}

GrownNeuron growNeuron(const std::string& path, GrowthModel model, uint32_t seed, int64_t stringSize) {
    GrownNeuron grown;
    resetProcessState();
    // stringSize is set after the reset and before the buffers are allocated.
    runSettings.stringSize = stringSize;
    allocateWorkingBuffers();
    std::FILE* file = std::fopen(path.c_str(), "r");
    EXPECT_NE(file, nullptr) << path;
    // A missing file returns a default GrownNeuron, with fatal false and an empty text; the EXPECT
    // above already fails the test.
    if (file == nullptr) {
        return grown;
    }
    ::testing::internal::CaptureStderr();
    grown.standardOutput = captureOutput([&] {
        try {
            seedGrowthModels(seed);
            if (model == GrowthModel::BurkeMarks) {
                readBurkeParameters(file);
            } else {
                readHillmanParameters(file);
            }
            grown.somaDiameter = buildNeuronString(model);
            grown.text = workingBuffers.lString;
        } catch (const FatalError&) {
            grown.fatal = true;
        }
    });
    grown.standardError = ::testing::internal::GetCapturedStderr();
    std::fclose(file);
    return grown;
}

std::string somaOfDiameterTen() {
    // The thickness D x 0.3827, then nine rings at the radius D / 2.
    return "c(2)[?(0.1)'(3.83)"
           "[+(22.5)z(5.00)+(112.5)F+F+F+F+F+F+F+F]"
           "[>(45)+(22.5)z(5.00)+(112.5)F+F+F+F+F+F+F+F]"
           "[>(90)+(22.5)z(5.00)+(112.5)F+F+F+F+F+F+F+F]"
           "[>(135)+(22.5)z(5.00)+(112.5)F+F+F+F+F+F+F+F]"
           "[>(90)+(45)>(-90)+(22.5)z(5.00)+(112.5)F+F+F+F+F+F+F+F]"
           "[>(90)+(90)>(-90)+(22.5)z(5.00)+(112.5)F+F+F+F+F+F+F+F]"
           "[>(90)+(135)>(-90)+(22.5)z(5.00)+(112.5)F+F+F+F+F+F+F+F]"
           "[+(135)>(90)+(22.5)z(5.00)+(112.5)F+F+F+F+F+F+F+F]"
           "[+(45)>(90)+(22.5)z(5.00)+(112.5)F+F+F+F+F+F+F+F]"
           "]";
}

}  // namespace arborist::testing
