// Whole runs against the plainest way to write what they wrote. For every output format,
// a run of the real binary as a whole process (options, rewriting, the walk, the geometry,
// the text, the close) grows the shipped plant to more than a million segments; for -T, a
// neuron of more than 100,000 compartments. In the same iterations, in turn with the run,
// the very bytes it wrote (read back beforehand, untimed) are written into the same files
// through a 30720-byte stdio buffer in 4096-byte pieces. Both take the smallest of their
// repetitions; the ratio is run over plain write, in wall time and in CPU time.
//
// The files land in the temporary folder's disk unless ARBORIST_BENCH_FOLDER names another
// place; ARBORIST_BENCH_BINARY measures another build of the program the same way.
#include "bench_support.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

using namespace arborist;

std::string plantPath() {
    return std::string(ARBORIST_EXAMPLES) + "/plant";
}

void formatBenchmark(benchmark::State& state, std::vector<std::string> options, bool neuron) {
    bench::enterScratchFolder("arborist-format-bench");
    bench::removeOutputFilesHere();
    std::vector<std::string> words{bench::programUnderTest(ARBORIST_BINARY), "-p", "2000000000"};
    words.insert(words.end(), options.begin(), options.end());
    if (neuron) {
        // The motoneuron example with so many stems that one cell passes 100,000 compartments.
        const std::string neuronFile = bench::parameterFileWithStems(ARBORIST_EXAMPLES, "motoneuron.prm", 420);
        words.insert(words.end(), {"-S", "65536", "-M", neuronFile});
    } else {
        words.insert(words.end(), {"-r", "10", "-S", "16384", plantPath()});
    }
    bench::runProcess(words);  // warms up and leaves the bytes to copy
    const std::vector<bench::WrittenFile> files = bench::outputFilesHere();
    std::size_t bytes = 0;
    for (const bench::WrittenFile& file : files) {
        bytes += file.bytes.size();
    }
    bench::FastestTimes run;
    bench::FastestTimes plain;
    for (auto _ : state) {
        const bench::ProcessRun process = bench::runProcess(words);
        if (process.status != 0) {
            state.SkipWithError("the run failed");
            return;
        }
        run.add(process.times);
        plain.add(bench::timeInProcess([&] { bench::writePlainly(files); }));
        state.SetIterationTime(process.times.wallSeconds);
    }
    state.counters["megabytes"] = static_cast<double>(bytes) / 1e6;
    state.counters["run_ms"] = run.wallSeconds * 1e3;
    state.counters["plain_write_ms"] = plain.wallSeconds * 1e3;
    state.counters["times_plain_write"] = run.wallSeconds / plain.wallSeconds;
    state.counters["cpu_times_plain_write"] = run.cpuSeconds / plain.cpuSeconds;
}

}  // namespace

#define FORMAT_BENCHMARK(name, neuron, ...)                                                   \
    BENCHMARK_CAPTURE(formatBenchmark, name, std::vector<std::string>{__VA_ARGS__}, neuron) \
        ->Iterations(5)                                                                       \
        ->UseManualTime()                                                                     \
        ->Unit(benchmark::kMillisecond)

FORMAT_BENCHMARK(vol, false);
FORMAT_BENCHMARK(pov_objects, false, "-v");
FORMAT_BENCHMARK(pov_blob, false, "-b");
FORMAT_BENCHMARK(pov_blob_set, false, "-B");
FORMAT_BENCHMARK(blob_sculptor, false, "-O");
FORMAT_BENCHMARK(dxf_polyface, false, "-d");
FORMAT_BENCHMARK(dxf_3d_faces, false, "-3");
FORMAT_BENCHMARK(raw_triangles, false, "-R");
FORMAT_BENCHMARK(vrml, false, "-V");
FORMAT_BENCHMARK(swc_neuron, true, "-T");

BENCHMARK_MAIN();
