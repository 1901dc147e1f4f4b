// Growing neurons in the test process: a parameter file (a fixture, optionally followed by
// lines that replace some of its records), a seed, a model, and the L-string that results.
#pragma once

#include "models/growth_model.h"
#include "support/test_support.h"

#include <cstdint>
#include <string>

namespace arborist::testing {

// tests/fixtures/models/<name> followed by extra lines, written into the scratch directory.
// A later line for the same parameter and type replaces the fixture's.
std::string parameterFileWith(const ScratchDirectory& scratch, const std::string& fixtureName,
                              const std::string& extraLines);

struct GrownNeuron {
    std::string text;
    double somaDiameter = 0.0;
    bool fatal = false;
    std::string standardOutput;  // the framed error of a fatal ending
    std::string standardError;
};

// Seeds, reads the file with the model's reader and builds the neuron, as the model road does.
GrownNeuron growNeuron(const std::string& path, GrowthModel model, uint32_t seed = 0,
                       int64_t stringSize = 1 << 20);

// The soma text of diameter 10.
std::string somaOfDiameterTen();

}  // namespace arborist::testing
