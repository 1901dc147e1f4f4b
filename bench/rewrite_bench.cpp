// Rewriting speed, warm: the axiom expanded in process through every generation, with the
// working buffers already touched, next to a plain memcpy of as many bytes as the
// generations write (generation by generation) in the same iterations. Two counts are kept
// apart: final_symbols, the length of the finished L-string, and bytes_written, what all
// generations wrote together; "per second" figures say which one they count.
//
// And cold: a fresh process of the real binary that rewrites the branching plant to 86
// million symbols and stops at the first object (-p 0), next to the warm in-process
// rewriting of the same L-system measured in the same iterations.
#include "bench_support.h"

#include "driver/options.h"
#include "driver/run.h"
#include "driver/run_settings.h"
#include "driver/working_buffers.h"
#include "lsystem/ls_reader.h"
#include "lsystem/rewriting.h"

#include <benchmark/benchmark.h>

#include <algorithm>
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

std::string lsPath(const Workload& workload) {
    const std::string path = "/tmp/arborist-bench-" + std::string(workload.name);
    std::ofstream(path + ".ls") << workload.lsText;
    return path;
}

// Reads the ls text as the run does and returns the length of every generation.
std::vector<int64_t> prepare(const Workload& workload) {
    static std::string program = "arborist";
    static std::string fileName;
    static char* words[3];
    fileName = lsPath(workload);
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

// The whole expansion from the axiom, in process, with the buffers already touched.
double warmRewritingSeconds(const std::string& axiom) {
    std::strcpy(workingBuffers.lString, axiom.c_str());
    bench::QuietStandardOutput quiet;  // the progress meter prints
    const auto start = Clock::now();
    benchmark::DoNotOptimize(expandLString());
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void rewriteBenchmark(benchmark::State& state, const Workload& workload) {
    const std::vector<int64_t> lengths = prepare(workload);
    const std::string axiom = workingBuffers.lString;
    const auto largest = static_cast<std::size_t>(lengths.back()) + 1;
    std::vector<char> from(largest, 'F');
    std::vector<char> to(largest);
    int64_t bytesWritten = 0;
    for (const int64_t length : lengths) {
        bytesWritten += length;
    }
    double rewriteSeconds = 1e30;
    double memcpySeconds = 1e30;
    for (auto _ : state) {
        const double seconds = warmRewritingSeconds(axiom);
        const auto start = Clock::now();
        for (const int64_t length : lengths) {
            std::memcpy(to.data(), from.data(), static_cast<std::size_t>(length));
            benchmark::ClobberMemory();
        }
        rewriteSeconds = std::min(rewriteSeconds, seconds);
        memcpySeconds = std::min(memcpySeconds, std::chrono::duration<double>(Clock::now() - start).count());
        state.SetIterationTime(seconds);
    }
    // The fastest iteration of each.
    state.counters["final_symbols"] = static_cast<double>(lengths.back());
    state.counters["bytes_written"] = static_cast<double>(bytesWritten);
    state.counters["final_symbols_per_second"] = static_cast<double>(lengths.back()) / rewriteSeconds;
    state.counters["bytes_written_per_second"] = static_cast<double>(bytesWritten) / rewriteSeconds;
    state.counters["memcpy_bytes_per_second"] = static_cast<double>(bytesWritten) / memcpySeconds;
    state.counters["times_memcpy"] = rewriteSeconds / memcpySeconds;
}

// The fastest of the iterations for both: a fresh process against the warm expansion.
void coldProcessBenchmark(benchmark::State& state, const Workload& workload) {
    const std::vector<int64_t> lengths = prepare(workload);
    const std::string axiom = workingBuffers.lString;
    warmRewritingSeconds(axiom);  // touches the buffers
    bench::enterScratchFolder("arborist-rewrite-bench");
    const std::vector<std::string> words{bench::programUnderTest(ARBORIST_BINARY), "-p", "0", "-S",
                                         std::to_string(workload.kilobytes), lsPath(workload)};
    bench::FastestTimes process;
    double warm = 1e30;
    for (auto _ : state) {
        const bench::ProcessRun run = bench::runProcess(words);
        process.add(run.times);
        warm = std::min(warm, warmRewritingSeconds(axiom));
        state.SetIterationTime(run.times.wallSeconds);
    }
    state.counters["final_symbols"] = static_cast<double>(lengths.back());
    state.counters["process_ms"] = process.wallSeconds * 1e3;
    state.counters["warm_rewriting_ms"] = warm * 1e3;
    state.counters["times_warm_rewriting"] = process.wallSeconds / warm;
}

const Workload kDoubling{"doubling", "21\n90\n10\nF\nF=FF\n@\n", 2048};
const Workload kPlant{"plant", "12\n25.7\n10\nX\nX=F[+X][-X]FX\nF=FF\n@\n", 8192};
const Workload kLargePlant{"large_plant", "15\n25.7\n10\nX\nX=F[+X][-X]FX\nF=FF\n@\n", 90000};

}  // namespace

BENCHMARK_CAPTURE(rewriteBenchmark, doubling_F_FF, kDoubling)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(rewriteBenchmark, branching_plant, kPlant)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(rewriteBenchmark, branching_plant_86m, kLargePlant)
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(coldProcessBenchmark, branching_plant_86m, kLargePlant)
    ->Iterations(7)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
