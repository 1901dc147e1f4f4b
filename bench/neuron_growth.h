// Growing neurons in process for the benchmarks, as the growth-model road and the tail of
// the run make them: the neuron file is written into the working directory.
#pragma once

#include "bench_support.h"

#include "distributions/parameter_table.h"
#include "distributions/random.h"
#include "driver/run.h"
#include "driver/run_settings.h"
#include "driver/working_buffers.h"
#include "models/burke_model.h"
#include "models/growth_model.h"
#include "models/hillman_model.h"
#include "models/neuron_string.h"
#include "output/output_files.h"
#include "turtle/walk.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace arborist::bench {

struct GrowthWorkload {
    const char* parameterFile;  // under examples/
    GrowthModel model;
    const char* option;
    int stems = 0;  // N_STEMS made this constant; 0 keeps the file's own distribution
    int64_t stringKilobytes = 2048;  // option -S: about 47 bytes per compartment, with room to spare
};

inline std::string examplePath(const GrowthWorkload& workload) {
    return std::string(ARBORIST_EXAMPLES) + "/" + workload.parameterFile;
}

// The example file, or a copy in the working directory with the stem count raised.
inline std::string parameterPath(const GrowthWorkload& workload) {
    if (workload.stems == 0) {
        return examplePath(workload);
    }
    return parameterFileWithStems(ARBORIST_EXAMPLES, workload.parameterFile, workload.stems);
}

// The compartments of a neuron file: its lines but the header's.
inline int64_t compartmentLines(const std::string& path = "output.swc") {
    std::ifstream file(path);
    return std::count(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>(), '\n') - 1;
}

// One neuron from the parameter file at path, as the growth-model road and the tail of the
// run make it, in the working buffers as they stand.
inline void growNeuron(const GrowthWorkload& workload, const std::string& path, float seed) {
    resetParameterTable();
    seedRandom(0);
    runSettings.angle = 0.7853982f;
    runSettings.segmentLength = 1.0f;
    runSettings.halfSegmentLength = 0.0f;
    runSettings.thickness = 1.0f;
    seedGrowthModels(std::bit_cast<uint32_t>(seed));
    std::FILE* file = std::fopen(path.c_str(), "r");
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

inline void growNeuron(const GrowthWorkload& workload, float seed) {
    growNeuron(workload, examplePath(workload), seed);
}

// Motoneurons of seeds 1 to count, grown in process into the working directory as
// cell_SEED.swc, for the benchmarks that read cells.
struct NeuronFiles {
    std::vector<std::string> paths;
    int64_t compartments = 0;
};

inline NeuronFiles motoneuronFiles(int count) {
    const GrowthWorkload motoneuron{"motoneuron.prm", GrowthModel::BurkeMarks, "-M"};
    NeuronFiles population;
    QuietStandardOutput quiet;
    resetProcessState();
    runSettings.polygonLimit = 2000000000;
    allocateWorkingBuffers();
    for (int seed = 1; seed <= count; ++seed) {
        growNeuron(motoneuron, static_cast<float>(seed));
        population.compartments += compartmentLines();
        const std::string name = "cell_" + std::to_string(seed) + ".swc";
        std::filesystem::rename("output.swc", name);
        population.paths.push_back(std::filesystem::absolute(name).string());
    }
    resetProcessState();
    return population;
}

// The lines of a file's bytes.
inline int64_t lineCount(const std::string& bytes) {
    int64_t lines = 0;
    for (const char* at = bytes.data();
         (at = static_cast<const char*>(std::memchr(at, '\n', bytes.data() + bytes.size() - at))) != nullptr; ++at) {
        ++lines;
    }
    return lines;
}

}  // namespace arborist::bench
