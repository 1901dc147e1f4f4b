// Measuring speed: a population of motoneurons, grown once in process and kept as files,
// read, parsed, linked into trees and measured per type, in compartments per second; next
// to it in the same iterations, reading the same files' bytes and counting their lines.
#include "bench_support.h"
#include "neuron_growth.h"

#include "driver/run.h"
#include "driver/working_buffers.h"
#include "morphometry/measures.h"
#include "morphometry/morphology.h"
#include "morphometry/swc_reader.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace arborist;
using Clock = std::chrono::steady_clock;

// The population size; seconds_per_1000_cells scales the time of one iteration by 1000 / kCells,
// so with 32 cells an iteration of 0.05 s reports 1.5625 s.
constexpr int kCells = 32;

// Absolute paths of the grown cell files, and the compartment total over all of them, each file
// counted as its newline count minus one.
struct Population {
    std::vector<std::string> files;
    int64_t compartments = 0;
};

// kCells motoneurons of seeds 1 to kCells, each in its own file.
const Population& motoneurons() {
    // Static and filled on the first call only; later calls find the files already listed and
    // return them without growing again.
    static Population population;
    if (!population.files.empty()) {
        return population;
    }
    const bench::GrowthWorkload motoneuron{"motoneuron.prm", GrowthModel::BurkeMarks, "-M"};
    // In memory where the machine allows, so the read timings are the program's and not the
    // disk's.
    bench::enterScratchFolder("arborist-measure-bench", true);
    {
        // The scope ends before the return, so standard output is back in place once the stages'
        // echo and progress are done.
        bench::QuietStandardOutput quiet;
        resetProcessState();
        runSettings.polygonLimit = 2000000000;
        // The working buffers are allocated once and reused for every seed.
        allocateWorkingBuffers();
        for (int seed = 1; seed <= kCells; ++seed) {
            bench::growNeuron(motoneuron, static_cast<float>(seed));
            // Counted before the rename, because compartmentLines reads output.swc from the
            // working directory.
            population.compartments += bench::compartmentLines();
            const std::string name = "cell_" + std::to_string(seed) + ".swc";
            // Renamed so that the next seed's output.swc does not overwrite this cell.
            std::filesystem::rename("output.swc", name);
            population.files.push_back(std::filesystem::absolute(name).string());
        }
        resetProcessState();
    }
    return population;
}

// Counts newline bytes by jumping from one memchr hit to the next; "a\nb\n" gives 2, a last line
// without a newline is not counted, and an empty string gives 0.
int64_t countLines(const std::string& bytes) {
    int64_t lines = 0;
    for (const char* at = bytes.data(); (at = static_cast<const char*>(std::memchr(at, '\n', bytes.data() + bytes.size() - at))) != nullptr; ++at) {
        ++lines;
    }
    return lines;
}

// Only the read-parse-measure half of each iteration is reported as its time; the byte read and
// line count after it is the baseline, timed separately.
void readAndMeasure(benchmark::State& state) {
    const Population& population = motoneurons();
    double measureSeconds = 0.0;
    double readSeconds = 0.0;
    for (auto _ : state) {
        const auto start = Clock::now();
        for (const std::string& file : population.files) {
            const std::vector<MeasureRow> rows = measureMorphology(readMorphology(file), true);
            benchmark::DoNotOptimize(rows.data());
        }
        const auto middle = Clock::now();
        int64_t lines = 0;
        for (const std::string& file : population.files) {
            lines += countLines(readFileBytes(file));
        }
        benchmark::DoNotOptimize(lines);
        const auto end = Clock::now();
        measureSeconds += std::chrono::duration<double>(middle - start).count();
        readSeconds += std::chrono::duration<double>(end - middle).count();
        state.SetIterationTime(std::chrono::duration<double>(middle - start).count());
    }
    // Compartments over all iterations: 32 cells of 5000 compartments over 10 iterations make
    // 1,600,000.
    const double compartments = static_cast<double>(population.compartments) * static_cast<double>(state.iterations());
    state.counters["compartments_per_second"] = compartments / measureSeconds;
    state.counters["reading_compartments_per_second"] = compartments / readSeconds;
    // Above 1 when measuring takes longer than only reading the bytes and counting their lines.
    state.counters["time_over_reading"] = measureSeconds / readSeconds;
    state.counters["seconds_per_1000_cells"] = measureSeconds / static_cast<double>(state.iterations()) * 1000.0 / kCells;
}

}  // namespace

BENCHMARK(readAndMeasure)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

BENCHMARK_MAIN();
