// Fitting speed: a population of 1000 motoneurons, grown once in process and kept as files,
// read and fitted with the Burke-Marks model (without the check), in seconds per 1000 cells;
// next to it in the same iterations, reading the same files' bytes and counting their lines.
#include "bench_support.h"
#include "neuron_growth.h"

#include "fitting/model_fit.h"
#include "morphometry/morphology.h"
#include "morphometry/swc_reader.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

namespace {

using namespace arborist;
using Clock = std::chrono::steady_clock;

constexpr int kCells = 1000;

// kCells motoneurons of seeds 1 to kCells, each in its own file.
const bench::NeuronFiles& motoneurons() {
    static const bench::NeuronFiles population = [] {
        bench::enterScratchFolder("arborist-fit-bench");
        return bench::motoneuronFiles(kCells);
    }();
    return population;
}

void readAndFit(benchmark::State& state) {
    const bench::NeuronFiles& population = motoneurons();
    double fitSeconds = 0.0;
    double readSeconds = 0.0;
    for (auto _ : state) {
        const auto start = Clock::now();
        std::vector<Morphology> cells;
        for (const std::string& file : population.paths) {
            cells.push_back(readMorphology(file));
        }
        const ModelFit fit = fitModel(cells, GrowthModel::BurkeMarks, {3});
        benchmark::DoNotOptimize(fit.lines.data());
        const auto middle = Clock::now();
        int64_t lines = 0;
        for (const std::string& file : population.paths) {
            lines += bench::lineCount(readFileBytes(file));
        }
        benchmark::DoNotOptimize(lines);
        const auto end = Clock::now();
        fitSeconds += std::chrono::duration<double>(middle - start).count();
        readSeconds += std::chrono::duration<double>(end - middle).count();
        state.SetIterationTime(std::chrono::duration<double>(middle - start).count());
    }
    const auto iterations = static_cast<double>(state.iterations());
    state.counters["seconds_per_1000_cells"] = fitSeconds / iterations * 1000.0 / kCells;
    state.counters["compartments_per_second"] = static_cast<double>(population.compartments) * iterations / fitSeconds;
    state.counters["time_over_reading"] = fitSeconds / readSeconds;
}

}  // namespace

BENCHMARK(readAndFit)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(3);

BENCHMARK_MAIN();
