// Neuron growth speed for each shipped example parameter file with its model: neurons
// per second and the time per written compartment line, in process (parameter file read,
// neuron string built, walked, compartment lines written) and as whole processes of the
// real binary.
#include "bench_support.h"
#include "neuron_growth.h"

#include "driver/run.h"
#include "driver/working_buffers.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <spawn.h>
#include <string>
#include <sys/wait.h>

extern char** environ;

namespace {

using namespace arborist;
using namespace arborist::bench;
using Clock = std::chrono::steady_clock;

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
