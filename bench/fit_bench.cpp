// Fitting speed: a population of 1000 motoneurons, grown once in process and kept as files,
// read and fitted with the Burke-Marks model (without the check), in seconds per 1000 cells;
// next to it in the same iterations, reading the same files' bytes and counting their lines.
#include "bench_support.h"
#include "neuron_growth.h"

#include "driver/run.h"
#include "driver/working_buffers.h"
#include "fitting/model_fit.h"
#include "morphometry/morphology.h"
#include "morphometry/swc_reader.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace arborist;
using Clock = std::chrono::steady_clock;

constexpr int kCells = 1000;

struct Population {
    std::vector<std::string> files;
};

// kCells motoneurons of seeds 1 to kCells, each in its own file.
const Population& motoneurons() {
    static Population population;
    if (!population.files.empty()) {
        return population;
    }
    const bench::GrowthWorkload motoneuron{"motoneuron.prm", GrowthModel::BurkeMarks, "-M"};
    bench::enterScratchFolder("arborist-fit-bench");
    {
        bench::QuietStandardOutput quiet;
        resetProcessState();
        runSettings.polygonLimit = 2000000000;
        allocateWorkingBuffers();
        for (int seed = 1; seed <= kCells; ++seed) {
            const std::string name = "cell_" + std::to_string(seed) + ".swc";
            if (!std::filesystem::exists(name)) {
                bench::growNeuron(motoneuron, static_cast<float>(seed));
                std::filesystem::rename("output.swc", name);
            }
            population.files.push_back(std::filesystem::absolute(name).string());
        }
        resetProcessState();
    }
    return population;
}

void readAndFit(benchmark::State& state) {
    const Population& population = motoneurons();
    double fitSeconds = 0.0;
    double readSeconds = 0.0;
    int64_t compartments = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        std::vector<Morphology> cells;
        for (const std::string& file : population.files) {
            cells.push_back(readMorphology(file));
        }
        const ModelFit fit = fitModel(cells, GrowthModel::BurkeMarks, {3});
        benchmark::DoNotOptimize(fit.lines.data());
        const auto middle = Clock::now();
        int64_t lines = 0;
        for (const std::string& file : population.files) {
            const std::string bytes = readFileBytes(file);
            for (const char* at = bytes.data();
                 (at = static_cast<const char*>(std::memchr(at, '\n', bytes.data() + bytes.size() - at))) != nullptr; ++at) {
                ++lines;
            }
        }
        compartments = lines;
        const auto end = Clock::now();
        fitSeconds += std::chrono::duration<double>(middle - start).count();
        readSeconds += std::chrono::duration<double>(end - middle).count();
        state.SetIterationTime(std::chrono::duration<double>(middle - start).count());
    }
    const auto iterations = static_cast<double>(state.iterations());
    state.counters["seconds_per_1000_cells"] = fitSeconds / iterations * 1000.0 / kCells;
    state.counters["compartments_per_second"] = static_cast<double>(compartments) * iterations / fitSeconds;
    state.counters["time_over_reading"] = fitSeconds / readSeconds;
}

}  // namespace

BENCHMARK(readAndFit)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(3);

BENCHMARK_MAIN();
