// Rewriting speed: symbols written per second, next to a plain memcpy of the same
// number of bytes (generation by generation) measured in the same iterations.
#include "bench_support.h"

#include "driver/options.h"
#include "driver/run.h"
#include "driver/run_settings.h"
#include "driver/working_buffers.h"
#include "lsystem/ls_reader.h"
#include "lsystem/rewriting.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace arborist;
using Clock = std::chrono::steady_clock;

struct Workload {
    const char* name;
    const char* lsText;
    int kilobytes;
};

// Reads the ls text as the run does and returns the length of every generation.
std::vector<int64_t> prepare(const Workload& workload) {
    const std::string path = "/tmp/arborist-bench-" + std::string(workload.name);
    std::ofstream(path + ".ls") << workload.lsText;
    static std::string program = "arborist";
    static std::string fileName;
    static char* words[3];
    fileName = path;
    words[0] = program.data();
    words[1] = fileName.data();
    words[2] = nullptr;
    bench::QuietStandardOutput quiet;
    resetProcessState();
    setScannerArguments(2, words);
    setOptionString(kOptionString);
    runSettings.stringSize = int64_t{workload.kilobytes} * 1024;
    readLsFile();
    const std::string axiom = workingBuffers.lString;
    const int16_t generations = runSettings.generationCount;
    std::vector<int64_t> lengths;
    for (int16_t g = 1; g <= generations; ++g) {
        std::strcpy(workingBuffers.lString, axiom.c_str());
        runSettings.generationCount = g;
        lengths.push_back(expandLString().length);
    }
    std::strcpy(workingBuffers.lString, axiom.c_str());
    return lengths;
}

void rewriteBenchmark(benchmark::State& state, const Workload& workload) {
    const std::vector<int64_t> lengths = prepare(workload);
    const std::string axiom = workingBuffers.lString;
    const auto largest = static_cast<std::size_t>(lengths.back()) + 1;
    std::vector<char> from(largest, 'F');
    std::vector<char> to(largest);
    int64_t symbols = 0;
    for (const int64_t length : lengths) {
        symbols += length;
    }
    double rewriteSeconds = 0;
    double memcpySeconds = 0;
    for (auto _ : state) {
        std::strcpy(workingBuffers.lString, axiom.c_str());
        bench::QuietStandardOutput quiet;  // the progress meter prints
        const auto start = Clock::now();
        benchmark::DoNotOptimize(expandLString());
        const auto middle = Clock::now();
        for (const int64_t length : lengths) {
            std::memcpy(to.data(), from.data(), static_cast<std::size_t>(length));
            benchmark::ClobberMemory();
        }
        const auto end = Clock::now();
        const double seconds = std::chrono::duration<double>(middle - start).count();
        rewriteSeconds += seconds;
        memcpySeconds += std::chrono::duration<double>(end - middle).count();
        state.SetIterationTime(seconds);
    }
    state.counters["symbols"] = static_cast<double>(symbols);
    state.counters["symbols_per_second"] =
        benchmark::Counter(static_cast<double>(symbols), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["memcpy_bytes_per_second"] =
        static_cast<double>(symbols) * static_cast<double>(state.iterations()) / memcpySeconds;
    state.counters["times_memcpy"] = rewriteSeconds / memcpySeconds;
}

const Workload kDoubling{"doubling", "21\n90\n10\nF\nF=FF\n@\n", 2048};
const Workload kPlant{"plant", "12\n25.7\n10\nX\nX=F[+X][-X]FX\nF=FF\n@\n", 8192};

}  // namespace

BENCHMARK_CAPTURE(rewriteBenchmark, doubling_F_FF, kDoubling)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(rewriteBenchmark, branching_plant, kPlant)->UseManualTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
