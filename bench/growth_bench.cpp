// Neuron growth speed: the time per written compartment line, for each shipped example
// parameter file with its model, as shipped and scaled up (N_STEMS raised) to more than
// 100,000 and to more than 1,000,000 compartments. In process, one neuron per iteration:
// the working buffers allocated afresh (so the first touch of their memory counts), the
// parameter file read, the neuron string built, walked, and its compartment lines written.
// As whole processes of the real binary, start-up and exit included. In process, also the
// bytes of string per compartment, the memory that grows with the neuron. Next to each figure, its baseline: a plain buffered write
// of the same compartment file, measured in the same iterations.
#include "bench_support.h"
#include "neuron_growth.h"

#include "driver/run.h"
#include "driver/working_buffers.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using namespace arborist;

using bench::GrowthWorkload;

std::vector<bench::WrittenFile> readCompartmentFile() {
    std::ifstream file("output.swc", std::ios::binary);
    return {{"plain.swc", std::string(std::istreambuf_iterator<char>(file), {})}};
}

int64_t compartmentLines(const std::vector<bench::WrittenFile>& swc) {
    const std::string& bytes = swc.front().bytes;
    return std::count(bytes.begin(), bytes.end(), '\n') - 1;
}

// One neuron in working buffers allocated afresh, so that the first touch of their memory
// is part of its time.
void growNeuronInFreshBuffers(const GrowthWorkload& workload, const std::string& path, float seed) {
    resetProcessState();
    runSettings.polygonLimit = 2000000000;
    runSettings.stringSize = workload.stringKilobytes * 1024;
    allocateWorkingBuffers();
    bench::growNeuron(workload, path, seed);
}

constexpr int kSeeds = 16;  // a fixed set of neurons, cycled

void reportPerCompartment(benchmark::State& state, const bench::FastestTimes& run, const bench::FastestTimes& plain,
                          int64_t compartments) {
    const double count = static_cast<double>(compartments);
    state.counters["compartments"] = count;
    state.counters["ns_per_compartment"] = run.wallSeconds * 1e9 / count;
    state.counters["cpu_ns_per_compartment"] = run.cpuSeconds * 1e9 / count;
    state.counters["plain_write_ns_per_compartment"] = plain.wallSeconds * 1e9 / count;
}

// The smallest time per compartment over the iterations (each a neuron of its own seed);
// compartments is the count of the neuron that gave it.
void inProcessBenchmark(benchmark::State& state, const GrowthWorkload& workload) {
    bench::enterScratchFolder("arborist-growth-bench", true);
    const std::string path = bench::parameterPath(workload);
    bench::QuietStandardOutput quiet;
    bench::FastestTimes run;
    bench::FastestTimes plain;
    double fastestPerCompartment = 1e30;
    int64_t compartments = 0;
    int64_t neurons = 0;
    for (auto _ : state) {
        const float seed = static_cast<float>(neurons % kSeeds + 1);
        const bench::Times times = bench::timeInProcess([&] { growNeuronInFreshBuffers(workload, path, seed); });
        state.SetIterationTime(times.wallSeconds);
        const std::vector<bench::WrittenFile> swc = readCompartmentFile();
        const int64_t lines = compartmentLines(swc);
        // The memory that grows with the neuron: its string.
        state.counters["string_bytes_per_compartment"] =
            static_cast<double>(std::strlen(workingBuffers.lString)) / static_cast<double>(lines);
        if (times.wallSeconds / static_cast<double>(lines) < fastestPerCompartment) {
            fastestPerCompartment = times.wallSeconds / static_cast<double>(lines);
            compartments = lines;
            run = bench::FastestTimes{};
            run.add(times);
            plain = bench::FastestTimes{};
            plain.add(bench::timeInProcess([&] { bench::writePlainly(swc); }));
        }
        ++neurons;
    }
    resetProcessState();
    reportPerCompartment(state, run, plain, compartments);
}

// Whole processes of one seed, so that every repetition writes the same neuron.
void wholeProcessBenchmark(benchmark::State& state, const GrowthWorkload& workload) {
    bench::enterScratchFolder("arborist-growth-bench", true);
    const std::vector<std::string> words{bench::programUnderTest(ARBORIST_BINARY), "-s", "1", "-T", "-S",
                                         std::to_string(workload.stringKilobytes), workload.option,
                                         bench::parameterPath(workload)};
    bench::runProcess(words);
    const std::vector<bench::WrittenFile> swc = readCompartmentFile();
    bench::FastestTimes run;
    bench::FastestTimes plain;
    for (auto _ : state) {
        const bench::ProcessRun process = bench::runProcess(words);
        state.SetIterationTime(process.times.wallSeconds);
        run.add(process.times);
        plain.add(bench::timeInProcess([&] { bench::writePlainly(swc); }));
    }
    reportPerCompartment(state, run, plain, compartmentLines(swc));
}

const GrowthWorkload kMotoneuron{"motoneuron.prm", GrowthModel::BurkeMarks, "-M", 0, 2048};
const GrowthWorkload kGranuleCell{"granule_cell.prm", GrowthModel::Hillman, "-H", 0, 2048};
const GrowthWorkload kCa1Basal{"ca1_basal.prm", GrowthModel::Tamori, "-Y", 0, 2048};
// Stem counts that pass 100,000 and 1,000,000 compartments for every seed used here.
const GrowthWorkload kMotoneuron100k{"motoneuron.prm", GrowthModel::BurkeMarks, "-M", 400, 16384};
const GrowthWorkload kGranuleCell100k{"granule_cell.prm", GrowthModel::Hillman, "-H", 760, 16384};
const GrowthWorkload kCa1Basal100k{"ca1_basal.prm", GrowthModel::Tamori, "-Y", 1000, 16384};
const GrowthWorkload kMotoneuron1m{"motoneuron.prm", GrowthModel::BurkeMarks, "-M", 4000, 131072};
const GrowthWorkload kGranuleCell1m{"granule_cell.prm", GrowthModel::Hillman, "-H", 7600, 131072};
const GrowthWorkload kCa1Basal1m{"ca1_basal.prm", GrowthModel::Tamori, "-Y", 10000, 131072};

}  // namespace

#define GROWTH_BENCHMARK(kind, name, workload, iterations) \
    BENCHMARK_CAPTURE(kind, name, workload)->Iterations(iterations)->UseManualTime()->Unit(benchmark::kMillisecond)

GROWTH_BENCHMARK(inProcessBenchmark, burke_motoneuron, kMotoneuron, 200);
GROWTH_BENCHMARK(inProcessBenchmark, hillman_granule_cell, kGranuleCell, 400);
GROWTH_BENCHMARK(inProcessBenchmark, tamori_ca1_basal, kCa1Basal, 400);
GROWTH_BENCHMARK(inProcessBenchmark, burke_motoneuron_100k, kMotoneuron100k, 16);
GROWTH_BENCHMARK(inProcessBenchmark, hillman_granule_cell_100k, kGranuleCell100k, 16);
GROWTH_BENCHMARK(inProcessBenchmark, tamori_ca1_basal_100k, kCa1Basal100k, 16);
GROWTH_BENCHMARK(inProcessBenchmark, burke_motoneuron_1m, kMotoneuron1m, 4);
GROWTH_BENCHMARK(inProcessBenchmark, hillman_granule_cell_1m, kGranuleCell1m, 4);
GROWTH_BENCHMARK(inProcessBenchmark, tamori_ca1_basal_1m, kCa1Basal1m, 4);
GROWTH_BENCHMARK(wholeProcessBenchmark, burke_motoneuron, kMotoneuron, 50);
GROWTH_BENCHMARK(wholeProcessBenchmark, hillman_granule_cell, kGranuleCell, 50);
GROWTH_BENCHMARK(wholeProcessBenchmark, tamori_ca1_basal, kCa1Basal, 50);
GROWTH_BENCHMARK(wholeProcessBenchmark, burke_motoneuron_100k, kMotoneuron100k, 5);
GROWTH_BENCHMARK(wholeProcessBenchmark, hillman_granule_cell_100k, kGranuleCell100k, 5);
GROWTH_BENCHMARK(wholeProcessBenchmark, tamori_ca1_basal_100k, kCa1Basal100k, 5);
GROWTH_BENCHMARK(wholeProcessBenchmark, burke_motoneuron_1m, kMotoneuron1m, 3);
GROWTH_BENCHMARK(wholeProcessBenchmark, hillman_granule_cell_1m, kGranuleCell1m, 3);
GROWTH_BENCHMARK(wholeProcessBenchmark, tamori_ca1_basal_1m, kCa1Basal1m, 3);

BENCHMARK_MAIN();
