// The turtle's walk over the shipped branching plant grown to more than a million
// symbols: symbols per second, and the share of the time that goes into the output
// (building the solids and writing them), against a walk whose output format writes
// nothing (the neuron format without any colour command) measured in the same iterations.
#include "bench_support.h"

#include "driver/options.h"
#include "driver/run.h"
#include "driver/run_settings.h"
#include "driver/working_buffers.h"
#include "lsystem/ls_reader.h"
#include "lsystem/rewriting.h"
#include "output/output_files.h"
#include "turtle/walk.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

using namespace arborist;
using Clock = std::chrono::steady_clock;

struct PreparedString {
    std::string lString;
    RunSettings settings;
};

const PreparedString& plantString() {
    static const PreparedString prepared = [] {
        static std::string words[] = {"arborist", "-r", "9", std::string(ARBORIST_EXAMPLES) + "/plant"};
        static char* argv[] = {words[0].data(), words[1].data(), words[2].data(), words[3].data(), nullptr};
        bench::QuietStandardOutput quiet;
        resetProcessState();
        setScannerArguments(4, argv);
        setOptionString(kOptionString);
        readLsFile();
        expandLString();
        return PreparedString{workingBuffers.lString, runSettings};
    }();
    return prepared;
}

double timedWalk(OutputFormat format) {
    const PreparedString& prepared = plantString();
    runSettings = prepared.settings;
    runSettings.polygonLimit = 2000000000;  // walk the whole string
    runSettings.baseElementEnabled = format == OutputFormat::PovObjects;  // as -v sets it
    std::memcpy(workingBuffers.lString, prepared.lString.c_str(), prepared.lString.size() + 1);
    outputState = OutputState{};
    outputState.format = format;
    bench::QuietStandardOutput quiet;
    const auto start = Clock::now();
    interpretLString();
    closeOutput();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void walkBenchmark(benchmark::State& state, OutputFormat format) {
    const auto directory = std::filesystem::temp_directory_path() / "arborist-walk-bench";
    std::filesystem::create_directories(directory);
    std::filesystem::current_path(directory);
    const double symbols = static_cast<double>(plantString().lString.size());
    double walkOnly = 0;
    double total = 0;
    for (auto _ : state) {
        walkOnly += timedWalk(OutputFormat::SouthamptonArchive);
        const double seconds = timedWalk(format);
        total += seconds;
        state.SetIterationTime(seconds);
    }
    state.counters["symbols"] = symbols;
    state.counters["symbols_per_second"] = benchmark::Counter(symbols, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["objects"] = static_cast<double>(outputState.objectCount);
    state.counters["output_share"] = (total - walkOnly) / total;
}

}  // namespace

BENCHMARK_CAPTURE(walkBenchmark, vol, OutputFormat::Vol)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(walkBenchmark, raw_text, OutputFormat::RawTriangles)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(walkBenchmark, pov_objects, OutputFormat::PovObjects)->UseManualTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
