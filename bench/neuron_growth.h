// Growing neurons in process for the benchmarks, as the growth-model road and the tail of
// the run make them: the neuron file is written into a scratch folder.
#pragma once

#include "distributions/parameter_table.h"
#include "distributions/random.h"
#include "driver/run_settings.h"
#include "models/burke_model.h"
#include "models/growth_model.h"
#include "models/hillman_model.h"
#include "models/neuron_string.h"
#include "output/output_files.h"
#include "turtle/walk.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace arborist::bench {

struct GrowthWorkload {
    const char* parameterFile;  // under examples/
    GrowthModel model;
    const char* option;
};

inline std::string examplePath(const GrowthWorkload& workload) {
    return std::string(ARBORIST_EXAMPLES) + "/" + workload.parameterFile;
}

// Makes a scratch folder the working directory: the neuron file is written there.
inline void enterScratchFolder(const char* name = "arborist-growth-bench") {
    // Memory-backed when the machine has it: the figures are the program's, not the disk's.
    const std::filesystem::path base = std::filesystem::exists("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path();
    const auto folder = base / name;
    std::filesystem::create_directories(folder);
    std::filesystem::current_path(folder);
}

inline int64_t compartmentLines() {
    std::ifstream file("output.swc");
    return std::count(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>(), '\n') - 1;
}

// One neuron, as the growth-model road and the tail of the run make it.
inline void growNeuron(const GrowthWorkload& workload, float seed) {
    resetParameterTable();
    seedRandom(0);
    runSettings.angle = 0.7853982f;
    runSettings.segmentLength = 1.0f;
    runSettings.halfSegmentLength = 0.0f;
    runSettings.thickness = 1.0f;
    seedGrowthModels(std::bit_cast<uint32_t>(seed));
    std::FILE* file = std::fopen(examplePath(workload).c_str(), "r");
    if (workload.model == GrowthModel::BurkeMarks) {
        readBurkeParameters(file);
    } else {
        readHillmanParameters(file);
    }
    std::fclose(file);
    runSettings.somaDiameter = static_cast<float>(buildNeuronString(workload.model));
    outputState = OutputState{};
    outputState.format = OutputFormat::SouthamptonArchive;
    interpretLString();
    closeOutput();
}

}  // namespace arborist::bench
