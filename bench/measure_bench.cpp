// Measuring speed: a population of motoneurons, grown once in process and kept as files,
// read, parsed, linked into trees and measured per type, in compartments per second; next
// to it in the same iterations, reading the same files' bytes and counting their lines.
#include "bench_support.h"
#include "neuron_growth.h"

#include "morphometry/measures.h"
#include "morphometry/morphology.h"
#include "morphometry/swc_reader.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

namespace {

using namespace arborist;
using Clock = std::chrono::steady_clock;

constexpr int kCells = 32;

// kCells motoneurons of seeds 1 to kCells, each in its own file.
const bench::NeuronFiles& motoneurons() {
    static const bench::NeuronFiles population = [] {
        bench::enterScratchFolder("arborist-measure-bench", true);
        return bench::motoneuronFiles(kCells);
    }();
    return population;
}

void readAndMeasure(benchmark::State& state) {
    const bench::NeuronFiles& population = motoneurons();
    double measureSeconds = 0.0;
    double readSeconds = 0.0;
    for (auto _ : state) {
        const auto start = Clock::now();
        for (const std::string& file : population.paths) {
            const std::vector<MeasureRow> rows = measureMorphology(readMorphology(file), true);
            benchmark::DoNotOptimize(rows.data());
        }
        const auto middle = Clock::now();
        int64_t lines = 0;
        for (const std::string& file : population.paths) {
            lines += bench::lineCount(readFileBytes(file));
        }
        benchmark::DoNotOptimize(lines);
        const auto end = Clock::now();
        measureSeconds += std::chrono::duration<double>(middle - start).count();
        readSeconds += std::chrono::duration<double>(end - middle).count();
        state.SetIterationTime(std::chrono::duration<double>(middle - start).count());
    }
    const double compartments = static_cast<double>(population.compartments) * static_cast<double>(state.iterations());
    state.counters["compartments_per_second"] = compartments / measureSeconds;
    state.counters["reading_compartments_per_second"] = compartments / readSeconds;
    state.counters["time_over_reading"] = measureSeconds / readSeconds;
    state.counters["seconds_per_1000_cells"] = measureSeconds / static_cast<double>(state.iterations()) * 1000.0 / kCells;
}

}  // namespace

BENCHMARK(readAndMeasure)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

BENCHMARK_MAIN();
