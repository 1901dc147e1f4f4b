// Growing neurons in process for the benchmarks, as the growth-model road and the tail of
// the run make them: the neuron file is written into the working directory.
#pragma once

#include "bench_support.h"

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
#include <fstream>
#include <iterator>
#include <string>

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

inline int64_t compartmentLines() {
    std::ifstream file("output.swc");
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

}  // namespace arborist::bench
