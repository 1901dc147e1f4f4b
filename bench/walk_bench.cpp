// The turtle's walk over a prepared string, in process, for every output format: the
// shipped plant grown to 1.57 million symbols (262,000 segments), and for the neuron
// format a motoneuron of more than 100,000 compartments grown beforehand. Next to each
// walk, in the same iterations, its baselines: a plain buffered write of the bytes the
// walk wrote (through the same 30720-byte buffer, in 4096-byte pieces), and for the plant
// the same walk with an output that writes nothing, which gives the output's share.
#include "bench_support.h"

#include "distributions/parameter_table.h"
#include "distributions/random.h"
#include "driver/options.h"
#include "driver/run.h"
#include "driver/run_settings.h"
#include "driver/working_buffers.h"
#include "lsystem/ls_reader.h"
#include "lsystem/rewriting.h"
#include "models/burke_model.h"
#include "models/neuron_string.h"
#include "output/output_files.h"
#include "turtle/walk.h"

#include <benchmark/benchmark.h>

#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace arborist;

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

// The motoneuron example with 400 stem dendrites (more than 100,000 compartments).
const PreparedString& neuronString() {
    static const PreparedString prepared = [] {
        const std::string path = bench::parameterFileWithStems(ARBORIST_EXAMPLES, "motoneuron.prm", 400);
        bench::QuietStandardOutput quiet;
        resetProcessState();
        runSettings.stringSize = int64_t{16384} * 1024;
        allocateWorkingBuffers();
        seedRandom(0);
        runSettings.angle = 0.7853982f;
        runSettings.segmentLength = 1.0f;
        runSettings.thickness = 1.0f;
        seedGrowthModels(std::bit_cast<uint32_t>(1.0f));
        std::FILE* file = std::fopen(path.c_str(), "r");
        readBurkeParameters(file);
        std::fclose(file);
        runSettings.somaDiameter = static_cast<float>(buildNeuronString(GrowthModel::BurkeMarks));
        return PreparedString{workingBuffers.lString, runSettings};
    }();
    return prepared;
}

double timedWalk(const PreparedString& prepared, OutputFormat format) {
    runSettings = prepared.settings;
    runSettings.polygonLimit = 2000000000;  // walk the whole string
    runSettings.baseElementEnabled = writesSceneElements(format);  // as -v, -b, -B and -O set it
    std::memcpy(workingBuffers.lString, prepared.lString.c_str(), prepared.lString.size() + 1);
    outputState = OutputState{};
    outputState.format = format;
    bench::QuietStandardOutput quiet;
    return bench::timeInProcess([] {
               interpretLString();
               closeOutput();
           }).wallSeconds;
}

void walkBenchmark(benchmark::State& state, OutputFormat format, bool neuron) {
    bench::enterScratchFolder("arborist-walk-bench");
    const PreparedString& prepared = neuron ? neuronString() : plantString();
    bench::removeOutputFilesHere();
    timedWalk(prepared, format);
    const std::vector<bench::WrittenFile> files = bench::outputFilesHere();
    bench::FastestTimes walk;
    bench::FastestTimes silent;
    bench::FastestTimes plain;
    for (auto _ : state) {
        const double seconds = timedWalk(prepared, format);
        state.SetIterationTime(seconds);
        walk.add({seconds, seconds});
        state.counters["objects"] = static_cast<double>(outputState.objectCount);
        if (!neuron) {
            // The plant has no colour command, so the neuron format writes nothing for it.
            const double bare = timedWalk(prepared, OutputFormat::SouthamptonArchive);
            silent.add({bare, bare});
        }
        plain.add(bench::timeInProcess([&] { bench::writePlainly(files); }));
    }
    const double symbols = static_cast<double>(prepared.lString.size());
    state.counters["symbols"] = symbols;
    state.counters["symbols_per_second"] = symbols / walk.wallSeconds;
    state.counters["walk_ms"] = walk.wallSeconds * 1e3;
    state.counters["plain_write_ms"] = plain.wallSeconds * 1e3;
    state.counters["times_plain_write"] = walk.wallSeconds / plain.wallSeconds;
    if (!neuron) {
        state.counters["silent_walk_ms"] = silent.wallSeconds * 1e3;
        state.counters["output_share"] = (walk.wallSeconds - silent.wallSeconds) / walk.wallSeconds;
    }
}

}  // namespace

#define WALK_BENCHMARK(name, format, neuron) \
    BENCHMARK_CAPTURE(walkBenchmark, name, format, neuron)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond)

WALK_BENCHMARK(vol, OutputFormat::Vol, false);
WALK_BENCHMARK(pov_objects, OutputFormat::PovObjects, false);
WALK_BENCHMARK(pov_blob, OutputFormat::PovBlob, false);
WALK_BENCHMARK(pov_blob_set, OutputFormat::PovBlobSet, false);
WALK_BENCHMARK(blob_sculptor, OutputFormat::BlobSculptor, false);
WALK_BENCHMARK(dxf_polyface, OutputFormat::DxfPolyface, false);
WALK_BENCHMARK(dxf_3d_faces, OutputFormat::Dxf3dFace, false);
WALK_BENCHMARK(raw_triangles, OutputFormat::RawTriangles, false);
WALK_BENCHMARK(vrml, OutputFormat::Vrml, false);
WALK_BENCHMARK(swc_neuron, OutputFormat::SouthamptonArchive, true);

BENCHMARK_MAIN();
