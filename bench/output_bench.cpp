// Writer speed: faces per second of the VOL, RAW and POV writers, each next to a plain
// buffered fwrite of the same bytes through the same 30720-byte buffer in the same
// iterations; and the number formatting (for doubles, and for the floats that every
// coordinate is) next to snprintf with the same conversions.
#include "bench_support.h"

#include "driver/console.h"
#include "driver/run.h"
#include "output/binary_io.h"
#include "output/output_files.h"
#include "output/polygon_tables.h"
#include "output/text_format.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace arborist;
using Clock = std::chrono::steady_clock;

// Each mesh has 6 faces, so one iteration writes 120,000 faces; faces_per_second uses the same 6.
constexpr int kMeshesPerIteration = 20000;

// A tilted block of 8 vertices and 6 quads with coordinates of the usual variety of digits.
void fillBlockMesh(int step) {
    // The offset cycles through 97 values, from 0 up to 0.37 * 96 = 35.52, so coordinates change
    // their count of digits; capturedCalls uses the same 97 steps, so its capture of step s
    // matches every step s + 97k.
    const float base = 0.37f * static_cast<float>(step % 97);
    const float corners[8][3] = {{0.12f, 0.5f, 0}, {0.5f, -0.13f, 0.01f}, {-0.12f, -0.5f, 0},
                                 {-0.5f, 0.13f, -0.01f}, {0.22f, 0.6f, 10.5f}, {0.6f, -0.03f, 10.51f},
                                 {-0.02f, -0.4f, 10.5f}, {-0.4f, 0.23f, 10.49f}};
    for (int i = 0; i < 8; ++i) {
        // The vertex table is filled from index 1, since the face indices below count vertices
        // from 1.
        vertexTable[i + 1] = {corners[i][0] + base, corners[i][1] - base, corners[i][2] + base * 3.0f};
    }
    // Four side quads, then the bottom (1, 2, 3, 4) and the top with its corners in reverse order
    // (8, 7, 6, 5).
    const int16_t faces[6][4] = {{1, 5, 6, 2}, {2, 6, 7, 3}, {3, 7, 8, 4}, {4, 8, 5, 1}, {1, 2, 3, 4}, {8, 7, 6, 5}};
    for (int i = 0; i < 6; ++i) {
        for (int corner = 0; corner < 4; ++corner) {
            faceTable[i + 1].index[corner] = faces[i][corner];
        }
    }
}

// One mkdtemp folder is made on the first call and reused for every later file name.
std::string scratchPath(const char* name) {
    static std::string directory;
    if (directory.empty()) {
        // A writable array, because mkdtemp replaces the XXXXXX in place.
        char pattern[] = "/tmp/arborist-bench-XXXXXX";
        directory = ::mkdtemp(pattern);
    }
    return directory + "/" + name;
}

// Both the writer's stream and the baseline's stream are opened here, so both get the same buffer
// from attachFileBuffer.
std::FILE* openBuffered(const std::string& path, const char* mode) {
    std::FILE* stream = std::fopen(path.c_str(), mode);
    attachFileBuffer(stream, 0);
    return stream;
}

// What one writePolygons call of the given step writes, captured once for the plain baseline.
std::vector<std::string> capturedCalls(OutputFormat format, const std::string& path) {
    std::vector<std::string> calls;
    resetProcessState();
    outputState.format = format;
    // Each step is written into the file on its own and read back, so calls[s] holds exactly the
    // bytes of that step's call.
    for (int step = 0; step < 97; ++step) {
        outputState.outputStream = std::fopen(path.c_str(), "wb");
        fillBlockMesh(step);
        writePolygons(8, 6, 2);
        // Closing flushes the bytes into the file before it is read back.
        std::fclose(outputState.outputStream);
        outputState.outputStream = nullptr;
        std::FILE* in = std::fopen(path.c_str(), "rb");
        std::string bytes;
        // Reads byte by byte until EOF, in binary mode so the captured bytes match those written.
        for (int c; (c = std::getc(in)) != EOF;) bytes.push_back(static_cast<char>(c));
        std::fclose(in);
        calls.push_back(bytes);
    }
    return calls;
}

void writerBenchmark(benchmark::State& state, OutputFormat format, const char* fileName) {
    const std::string path = scratchPath(fileName);
    const std::vector<std::string> calls = capturedCalls(format, path);
    double writerSeconds = 0;
    double plainSeconds = 0;
    std::size_t bytesPerIteration = 0;
    for (auto _ : state) {
        // Each iteration starts from a reset output state with the format set again, as in the
        // capture.
        resetProcessState();
        outputState.format = format;
        const auto start = Clock::now();
        outputState.outputStream = openBuffered(path, "wb");
        for (int step = 0; step < kMeshesPerIteration; ++step) {
            fillBlockMesh(step);
            writePolygons(8, 6, 2);
        }
        // The close, with its final flush, falls inside the writer's timed span, as the baseline's
        // close falls inside its own.
        std::fclose(outputState.outputStream);
        outputState.outputStream = nullptr;
        const auto middle = Clock::now();
        std::FILE* plain = openBuffered(path, "wb");
        bytesPerIteration = 0;
        for (int step = 0; step < kMeshesPerIteration; ++step) {
            fillBlockMesh(step);  // the same table work, so only the writing differs
            // Keeps the table writes from being dropped, since nothing in the baseline reads the
            // tables.
            benchmark::ClobberMemory();
            // The capture of the same step modulo 97, the same bytes the writer produced for this
            // mesh.
            const std::string& call = calls[static_cast<std::size_t>(step % 97)];
            std::fwrite(call.data(), call.size(), 1, plain);
            // Reset every iteration, so the counter below uses the bytes of a single iteration.
            bytesPerIteration += call.size();
        }
        std::fclose(plain);
        const auto end = Clock::now();
        const double seconds = std::chrono::duration<double>(middle - start).count();
        writerSeconds += seconds;
        plainSeconds += std::chrono::duration<double>(end - middle).count();
        state.SetIterationTime(seconds);
    }
    const double iterations = static_cast<double>(state.iterations());
    // For example, 3 iterations of 120,000 faces in 0.6 s of writer time give 600,000 faces per
    // second.
    state.counters["faces_per_second"] = 6.0 * kMeshesPerIteration * iterations / writerSeconds;
    state.counters["plain_bytes_per_second"] = static_cast<double>(bytesPerIteration) * iterations / plainSeconds;
    // Above 1 when the writer takes longer than a plain fwrite of the same bytes.
    state.counters["times_plain_write"] = writerSeconds / plainSeconds;
}

// Coordinates as the writers meet them: floats of a few magnitudes, some negative.
std::vector<double> sampleValues() {
    // A fixed seed, so every run formats the same numbers.
    std::mt19937 generator(5);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    std::vector<double> values;
    const float scales[] = {0.01f, 1.0f, 100.0f, 100000.0f};
    for (int i = 0; i < 40000; ++i) {
        // The four scales interleave, 10,000 values each; the values are floats widened to double,
        // so the double conversions also see float values.
        values.push_back(unit(generator) * scales[i % 4]);
    }
    return values;
}

enum class Conversion { GeneralDouble, FixedDouble, GeneralFloat, FixedFloat };

// The float conversions narrow the double back, which loses nothing here because every sample came
// from a float.
char* formatOurs(char* text, double value, Conversion conversion) {
    switch (conversion) {
        case Conversion::GeneralDouble: return formatG(text, value);
        case Conversion::FixedDouble: return formatF(text, value);
        case Conversion::GeneralFloat: return formatFloatG(text, static_cast<float>(value));
        case Conversion::FixedFloat: return formatFloatF(text, static_cast<float>(value));
    }
    return text;
}

// The same numbers through our writer and through snprintf (the baseline), in turn.
void formatBenchmark(benchmark::State& state, Conversion conversion) {
    const std::vector<double> values = sampleValues();
    // snprintf takes every value as a double, so the float and double variants of a conversion
    // share one format string.
    const bool fixed = conversion == Conversion::FixedDouble || conversion == Conversion::FixedFloat;
    // Values stay below 100,000 in magnitude, so even %f text fits in 512 bytes.
    char text[512];
    double oursSeconds = 0;
    double printfSeconds = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        for (const double value : values) {
            benchmark::DoNotOptimize(formatOurs(text, value, conversion));
            benchmark::ClobberMemory();
        }
        const auto middle = Clock::now();
        for (const double value : values) {
            benchmark::DoNotOptimize(std::snprintf(text, sizeof text, fixed ? "%f" : "%g", value));
            benchmark::ClobberMemory();
        }
        const auto end = Clock::now();
        const double seconds = std::chrono::duration<double>(middle - start).count();
        oursSeconds += seconds;
        printfSeconds += std::chrono::duration<double>(end - middle).count();
        // Only our formatting sets the iteration time; the snprintf half is the baseline.
        state.SetIterationTime(seconds);
    }
    const double count = static_cast<double>(values.size()) * static_cast<double>(state.iterations());
    state.counters["numbers_per_second"] = count / oursSeconds;
    state.counters["snprintf_per_second"] = count / printfSeconds;
    // snprintf at 0.8 s against ours at 0.2 s reports 4.
    state.counters["times_faster_than_snprintf"] = printfSeconds / oursSeconds;
}

}  // namespace

// Each writer gets its own file name in the scratch folder.
BENCHMARK_CAPTURE(writerBenchmark, vol, OutputFormat::Vol, "bench.vol")->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(writerBenchmark, raw, OutputFormat::RawTriangles, "bench.raw")->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(writerBenchmark, pov, OutputFormat::PovObjects, "bench.pov")->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(formatBenchmark, general_g, Conversion::GeneralDouble)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(formatBenchmark, fixed_f, Conversion::FixedDouble)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(formatBenchmark, general_g_float, Conversion::GeneralFloat)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(formatBenchmark, fixed_f_float, Conversion::FixedFloat)->UseManualTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
