// Neuron growth speed: neurons, symbols and compartments per second for each shipped
// example parameter file with its model, in process. Each neuron is one pass of the
// pipeline below (parameter file read, neuron string built); the turtle's walk and the
// compartment (SWC) text join the pipeline as further stages. Two baselines are measured
// in the same iterations: a memcpy of the string's bytes, and printf-formatting as many
// numbers as the string holds.
#include "bench_support.h"

#include "distributions/parameter_table.h"
#include "distributions/random.h"
#include "distributions/variates.h"
#include "driver/run.h"
#include "driver/run_settings.h"
#include "driver/working_buffers.h"
#include "models/burke_model.h"
#include "models/hillman_model.h"
#include "models/neuron_string.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace arborist;
using Clock = std::chrono::steady_clock;

struct GrowthWorkload {
    const char* parameterFile;  // under examples/
    GrowthModel model;
};

// What one pass of the pipeline produced.
struct NeuronOutput {
    int64_t symbols = 0;
};

// One neuron from the parameter file with the given -s value: the stages of a model run
// after the options, in order.
NeuronOutput runPipeline(const GrowthWorkload& workload, float seed) {
    resetParameterTable();
    seedRandom(0);
    seedGrowthModels(std::bit_cast<uint32_t>(seed));
    // The examples folder lies beside this file's folder.
    static const std::filesystem::path examples =
        std::filesystem::path(__FILE__).parent_path().parent_path() / "examples";
    const std::string path = (examples / workload.parameterFile).string();
    std::FILE* file = std::fopen(path.c_str(), "r");
    if (workload.model == GrowthModel::BurkeMarks) {
        readBurkeParameters(file);
    } else {
        readHillmanParameters(file);
    }
    std::fclose(file);
    runSettings.somaDiameter = static_cast<float>(buildNeuronString(workload.model));
    // Further stages (the walk and the SWC text) go here.
    return NeuronOutput{static_cast<int64_t>(std::strlen(workingBuffers.lString))};
}

// Compartments and parenthesised numbers of a neuron string; the soma's 72 outline
// segments are not compartments.
struct StringCounts {
    int64_t compartments = 0;
    int64_t numbers = 0;
};

StringCounts countOf(const char* text) {
    StringCounts counts;
    counts.compartments = std::count(text, text + std::strlen(text), 'F') - 72;
    counts.numbers = std::count(text, text + std::strlen(text), '(');
    return counts;
}

void growthBenchmark(benchmark::State& state, const GrowthWorkload& workload) {
    bench::QuietStandardOutput quiet;
    resetProcessState();
    runSettings.stringSize = int64_t{16} << 20;
    allocateWorkingBuffers();
    constexpr int kSeeds = 16;  // a fixed set of neurons, cycled
    std::vector<char> copy(static_cast<std::size_t>(runSettings.stringSize));
    char number[32];
    int64_t symbols = 0;
    int64_t compartments = 0;
    int64_t neurons = 0;
    double pipelineSeconds = 0;
    double memcpySeconds = 0;
    double printfSeconds = 0;
    for (auto _ : state) {
        const float seed = static_cast<float>(neurons % kSeeds + 1);
        const auto start = Clock::now();
        const NeuronOutput output = runPipeline(workload, seed);
        const auto built = Clock::now();
        std::memcpy(copy.data(), workingBuffers.lString, static_cast<std::size_t>(output.symbols));
        benchmark::ClobberMemory();
        const auto copied = Clock::now();
        const StringCounts counts = countOf(workingBuffers.lString);
        const auto countedStart = Clock::now();
        for (int64_t i = 0; i < counts.numbers; ++i) {
            std::snprintf(number, sizeof number, "%3.2lf", static_cast<double>(i) * 0.37);
            benchmark::DoNotOptimize(number);
        }
        const auto formatted = Clock::now();
        pipelineSeconds += std::chrono::duration<double>(built - start).count();
        memcpySeconds += std::chrono::duration<double>(copied - built).count();
        printfSeconds += std::chrono::duration<double>(formatted - countedStart).count();
        state.SetIterationTime(std::chrono::duration<double>(built - start).count());
        symbols += output.symbols;
        compartments += counts.compartments;
        ++neurons;
    }
    state.counters["neurons_per_second"] = static_cast<double>(neurons) / pipelineSeconds;
    state.counters["symbols_per_second"] = static_cast<double>(symbols) / pipelineSeconds;
    state.counters["compartments_per_neuron"] = static_cast<double>(compartments) / static_cast<double>(neurons);
    state.counters["ns_per_compartment"] = pipelineSeconds * 1e9 / static_cast<double>(compartments);
    state.counters["times_memcpy"] = pipelineSeconds / memcpySeconds;
    state.counters["times_printf_numbers"] = pipelineSeconds / printfSeconds;
}

const GrowthWorkload kMotoneuron{"motoneuron.prm", GrowthModel::BurkeMarks};
const GrowthWorkload kGranuleCell{"granule_cell.prm", GrowthModel::Hillman};
const GrowthWorkload kCa1Basal{"ca1_basal.prm", GrowthModel::Tamori};

}  // namespace

BENCHMARK_CAPTURE(growthBenchmark, burke_motoneuron, kMotoneuron)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(growthBenchmark, hillman_granule_cell, kGranuleCell)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(growthBenchmark, tamori_ca1_basal, kCa1Basal)->UseManualTime()->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
