// The triangle formats against the VOL writer, for the same run: whole processes of the
// real binary growing examples/plant.ls (1.5 million faces at depth 9; 5 million at depth
// 10 with -p 5000000) into each format in turn, VOL first, every iteration running them
// all so that the ratios come from the same conditions. Reported per format: the best
// wall time and processor time (user and system) of the iterations, and their ratios to
// VOL's. The files go to the temporary folder's disk and are removed after each run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

const char* const kFormats[] = {"vol", "glb", "gltf", "ply", "stl", "obj", "png"};

struct Timing {
    double wall = 1e30;
    double processor = 1e30;
};

// Runs the binary once; the best times so far are kept.
void runOnce(const std::vector<std::string>& arguments, Timing& best) {
    std::vector<std::string> words = arguments;
    std::vector<char*> argv;
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const auto start = Clock::now();
    pid_t child = 0;
    int status = 0;
    rusage usage{};
    if (posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
        wait4(child, &status, 0, &usage);
    }
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();
    posix_spawn_file_actions_destroy(&actions);
    const double processor = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                             static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
    best.wall = std::min(best.wall, wall);
    best.processor = std::min(best.processor, processor);
}

void wholeRuns(benchmark::State& state, const char* depth, const char* limit) {
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "arborist-triangle-bench";
    std::filesystem::create_directories(folder);
    std::map<std::string, Timing> best;
    for (auto _ : state) {
        const auto start = Clock::now();
        for (const char* format : kFormats) {
            const std::string path = (folder / (std::string("plant.") + format)).string();
            runOnce({ARBORIST_BINARY, "-q", "-S", "200000", "-p", limit, "-r", depth, "-W", "800", "-o", path,
                     std::string(ARBORIST_EXAMPLES) + "/plant"},
                    best[format]);
            std::filesystem::remove(path);
            std::filesystem::remove(folder / "plant.mtl");
        }
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    }
    const Timing& vol = best["vol"];
    for (const char* format : kFormats) {
        const Timing& timing = best[format];
        state.counters[std::string(format) + "_s"] = timing.wall;
        state.counters[std::string(format) + "_cpu_s"] = timing.processor;
        if (std::string(format) != "vol") {
            state.counters[std::string(format) + "_x_vol"] = timing.wall / vol.wall;
            state.counters[std::string(format) + "_cpu_x_vol"] = timing.processor / vol.processor;
        }
    }
    std::filesystem::remove_all(folder);
}

}  // namespace

BENCHMARK_CAPTURE(wholeRuns, plant_1_5_million_faces, "9", "2000000")
    ->UseManualTime()->Iterations(3)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(wholeRuns, plant_5_million_faces, "10", "5000000")
    ->UseManualTime()->Iterations(3)->Unit(benchmark::kSecond);

BENCHMARK_MAIN();
