// Neuron growth speed for each shipped example parameter file with its model: neurons
// per second and the time per written compartment line, in process (parameter file read,
// neuron string built, walked, compartment lines written) and as whole processes of the
// real binary.
#include "bench_support.h"

#include "distributions/parameter_table.h"
#include "distributions/random.h"
#include "driver/run.h"
#include "driver/run_settings.h"
#include "driver/working_buffers.h"
#include "models/burke_model.h"
#include "models/hillman_model.h"
#include "models/neuron_string.h"
#include "output/output_files.h"
#include "turtle/walk.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <spawn.h>
#include <string>
#include <sys/wait.h>

extern char** environ;

namespace {

using namespace arborist;
using Clock = std::chrono::steady_clock;

struct GrowthWorkload {
    const char* parameterFile;  // under examples/
    GrowthModel model;
    const char* option;
};

std::string examplePath(const GrowthWorkload& workload) {
    return std::string(ARBORIST_EXAMPLES) + "/" + workload.parameterFile;
}

// Makes a scratch folder the working directory: the neuron file is written there.
void enterScratchFolder() {
    // Memory-backed when the machine has it: the figures are the program's, not the disk's.
    const std::filesystem::path base = std::filesystem::exists("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path();
    const auto folder = base / "arborist-growth-bench";
    std::filesystem::create_directories(folder);
    std::filesystem::current_path(folder);
}

int64_t compartmentLines() {
    std::ifstream file("output.swc");
    return std::count(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>(), '\n') - 1;
}

// One neuron, as the growth-model road and the tail of the run make it.
void growNeuron(const GrowthWorkload& workload, float seed) {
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

constexpr int kSeeds = 16;  // a fixed set of neurons, cycled

void inProcessBenchmark(benchmark::State& state, const GrowthWorkload& workload) {
    enterScratchFolder();
    bench::QuietStandardOutput quiet;
    resetProcessState();
    runSettings.polygonLimit = 2000000000;
    allocateWorkingBuffers();
    int64_t compartments = 0;
    int64_t neurons = 0;
    double seconds = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        growNeuron(workload, static_cast<float>(neurons % kSeeds + 1));
        const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
        seconds += elapsed;
        state.SetIterationTime(elapsed);
        compartments += compartmentLines();
        ++neurons;
    }
    state.counters["neurons_per_second"] = static_cast<double>(neurons) / seconds;
    state.counters["compartments_per_neuron"] = static_cast<double>(compartments) / static_cast<double>(neurons);
    state.counters["ns_per_compartment"] = seconds * 1e9 / static_cast<double>(compartments);
}

void wholeProcessBenchmark(benchmark::State& state, const GrowthWorkload& workload) {
    enterScratchFolder();
    int64_t compartments = 0;
    int64_t neurons = 0;
    double seconds = 0;
    for (auto _ : state) {
        std::string seed = std::to_string(neurons % kSeeds + 1);
        std::string binary = ARBORIST_BINARY;
        std::string option = workload.option;
        std::string swc = "-T";
        std::string seedOption = "-s";
        std::string path = examplePath(workload);
        char* argv[] = {binary.data(), seedOption.data(), seed.data(), swc.data(), option.data(), path.data(), nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        const auto start = Clock::now();
        pid_t child = 0;
        int status = 0;
        if (posix_spawn(&child, binary.c_str(), &actions, nullptr, argv, environ) == 0) {
            waitpid(child, &status, 0);
        }
        const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
        posix_spawn_file_actions_destroy(&actions);
        seconds += elapsed;
        state.SetIterationTime(elapsed);
        compartments += compartmentLines();
        ++neurons;
    }
    state.counters["neurons_per_second"] = static_cast<double>(neurons) / seconds;
    state.counters["ns_per_compartment"] = seconds * 1e9 / static_cast<double>(compartments);
}

const GrowthWorkload kMotoneuron{"motoneuron.prm", GrowthModel::BurkeMarks, "-M"};
const GrowthWorkload kGranuleCell{"granule_cell.prm", GrowthModel::Hillman, "-H"};
const GrowthWorkload kCa1Basal{"ca1_basal.prm", GrowthModel::Tamori, "-Y"};

}  // namespace

BENCHMARK_CAPTURE(inProcessBenchmark, burke_motoneuron, kMotoneuron)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(inProcessBenchmark, hillman_granule_cell, kGranuleCell)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(inProcessBenchmark, tamori_ca1_basal, kCa1Basal)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(wholeProcessBenchmark, burke_motoneuron, kMotoneuron)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(wholeProcessBenchmark, hillman_granule_cell, kGranuleCell)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(wholeProcessBenchmark, tamori_ca1_basal, kCa1Basal)->UseManualTime()->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
