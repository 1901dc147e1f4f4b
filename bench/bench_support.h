// Small helpers shared by the benchmarks.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <system_error>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace arborist::bench {

// Sends standard output to /dev/null while it lives: the stages print their echo and
// progress, which would mix with the benchmark's table.
class QuietStandardOutput {
public:
    QuietStandardOutput() {
        std::fflush(stdout);
        saved_ = ::dup(1);
        const int devNull = ::open("/dev/null", O_WRONLY);
        ::dup2(devNull, 1);
        ::close(devNull);
    }
    ~QuietStandardOutput() {
        std::fflush(stdout);
        ::dup2(saved_, 1);
        ::close(saved_);
    }
    QuietStandardOutput(const QuietStandardOutput&) = delete;
    QuietStandardOutput& operator=(const QuietStandardOutput&) = delete;

private:
    int saved_ = -1;
};

// Wall time and CPU time (user + system) of a piece of work.
struct Times {
    double wallSeconds = 0;
    double cpuSeconds = 0;
};

// The smallest wall and CPU time seen over the repetitions of a piece of work: the figure
// least disturbed by whatever else the machine did meanwhile.
struct FastestTimes {
    double wallSeconds = std::numeric_limits<double>::infinity();
    double cpuSeconds = std::numeric_limits<double>::infinity();
    void add(const Times& times) {
        wallSeconds = std::min(wallSeconds, times.wallSeconds);
        cpuSeconds = std::min(cpuSeconds, times.cpuSeconds);
    }
};

inline double secondsOf(const timeval& time) {
    return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) * 1e-6;
}

// The CPU time this process has used so far.
inline double ownCpuSeconds() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return secondsOf(usage.ru_utime) + secondsOf(usage.ru_stime);
}

// Times a piece of work done in this process.
template <typename Work>
Times timeInProcess(Work&& work) {
    const double cpuStart = ownCpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    work();
    Times times;
    times.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    times.cpuSeconds = ownCpuSeconds() - cpuStart;
    return times;
}

struct ProcessRun {
    Times times;
    int status = -1;
};

// Starts the words as a process (standard output to /dev/null) in the working directory
// and waits for it: the whole process, start-up and exit included.
inline ProcessRun runProcess(const std::vector<std::string>& words) {
    std::vector<std::string> copies = words;
    std::vector<char*> argv;
    for (std::string& word : copies) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    ProcessRun run;
    const auto start = std::chrono::steady_clock::now();
    pid_t child = 0;
    if (posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
        rusage usage{};
        ::wait4(child, &run.status, 0, &usage);
        run.times.cpuSeconds = secondsOf(usage.ru_utime) + secondsOf(usage.ru_stime);
    }
    run.times.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    posix_spawn_file_actions_destroy(&actions);
    return run;
}

// The program under test: the binary built beside the benchmarks, or the one that the
// environment variable ARBORIST_BENCH_BINARY names (to measure an older build the same way).
inline std::string programUnderTest(const char* builtBinary) {
    const char* chosen = std::getenv("ARBORIST_BENCH_BINARY");
    return chosen != nullptr && *chosen != '\0' ? chosen : builtBinary;
}

// A scratch folder made the working directory. Files land in ARBORIST_BENCH_FOLDER when it
// names a place; otherwise on the disk of the temporary folder, or in memory (/dev/shm,
// where the machine has it) for benchmarks whose figures are the program's, not the disk's.
inline void enterScratchFolder(const char* name, bool inMemory = false) {
    const char* chosen = std::getenv("ARBORIST_BENCH_FOLDER");
    std::filesystem::path base = std::filesystem::temp_directory_path();
    if (chosen != nullptr && *chosen != '\0') {
        base = chosen;
    } else if (inMemory && std::filesystem::exists("/dev/shm")) {
        base = "/dev/shm";
    }
    // The process's own folder, so that two benchmarks running at once never read each
    // other's files; removed with everything in it when the process ends.
    const auto folder = base / (std::string(name) + "." + std::to_string(::getpid()));
    static std::vector<std::filesystem::path> made;
    if (std::find(made.begin(), made.end(), folder) == made.end()) {
        if (made.empty()) {
            std::atexit([] {
                for (const std::filesystem::path& path : made) {
                    std::error_code ignored;
                    std::filesystem::remove_all(path, ignored);
                }
            });
        }
        made.push_back(folder);
    }
    std::filesystem::create_directories(folder);
    std::filesystem::current_path(folder);
}

// The files of a run (those whose names begin with "output") in the working directory.
struct WrittenFile {
    std::string name;
    std::string bytes;
};

inline std::vector<WrittenFile> outputFilesHere() {
    std::vector<WrittenFile> files;
    for (const auto& entry : std::filesystem::directory_iterator(".")) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("output", 0) == 0) {
            std::ifstream in(name, std::ios::binary);
            files.push_back({name, std::string(std::istreambuf_iterator<char>(in), {})});
        }
    }
    return files;
}

inline void removeOutputFilesHere() {
    for (const WrittenFile& file : outputFilesHere()) {
        std::filesystem::remove(file.name);
    }
}

// The baseline of the output benchmarks: the same bytes into the same files, through the
// program's 30720-byte stream buffer, in 4096-byte pieces.
inline void writePlainly(const std::vector<WrittenFile>& files) {
    static char buffer[30720];
    constexpr std::size_t kPiece = 4096;
    for (const WrittenFile& file : files) {
        std::FILE* stream = std::fopen(file.name.c_str(), "w");
        std::setvbuf(stream, buffer, _IOFBF, sizeof buffer);
        for (std::size_t at = 0; at < file.bytes.size(); at += kPiece) {
            std::fwrite(file.bytes.data() + at, 1, std::min(kPiece, file.bytes.size() - at), stream);
        }
        std::fclose(stream);
    }
}

// A copy of the example parameter file in the working directory, with N_STEMS made the
// constant stems (a larger neuron); returns its name.
inline std::string parameterFileWithStems(const std::string& examples, const std::string& file, int stems) {
    const std::string copy = std::to_string(stems) + "_stems_" + file;
    std::ifstream in(examples + "/" + file);
    std::ofstream out(copy);
    for (std::string line; std::getline(in, line);) {
        out << (line.rfind("3 N_STEMS ", 0) == 0 ? "3 N_STEMS K " + std::to_string(stems) : line) << '\n';
    }
    return copy;
}

}  // namespace arborist::bench
