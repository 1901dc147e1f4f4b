/*
 * Holds helpers the tests share: capturing standard output and fatal errors, a temporary working
 * folder, reading and writing files, and counting threads and substrings. startProgram forks, and
 * in the child prepareChild sends stdout and stderr to files in the run's folder, restores default
 * signal actions and applies any file-size limit before exec. finishProcess then waits for the
 * child, within a deadline if one is set, reads those console files back and removes them.
 * ScratchDirectory changes the process's current directory, so the relative paths the other
 * helpers take resolve inside it until it is destroyed.
 */
#include "support/test_support.h"

#include "driver/console.h"
#include "driver/run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace arborist::testing {

// Flushing first keeps earlier buffered output out of the capture. If the action throws, the
// capture is still ended, so a later capture can start, and the exception is rethrown with its
// output dropped.
std::string captureOutput(const std::function<void()>& action) {
    std::fflush(stdout);
    ::testing::internal::CaptureStdout();
    try {
        action();
    } catch (...) {
        std::fflush(stdout);
        ::testing::internal::GetCapturedStdout();
        throw;
    }
    std::fflush(stdout);
    return ::testing::internal::GetCapturedStdout();
}

// FatalError is caught inside the capture, so the output printed up to the error is returned. Any
// other exception propagates.
FatalOutcome runCatchingFatal(const std::function<void()>& action) {
    FatalOutcome outcome;
    outcome.output = captureOutput([&] {
        try {
            action();
        } catch (const FatalError&) {
            outcome.fatal = true;
        }
    });
    return outcome;
}

// Frames a message the way the tests expect fatal errors to be printed, with two blank lines
// before and after.
std::string framedError(const std::string& message) {
    return "\n\nError: " + message + "\n\n";
}

// mkdtemp replaces the six X's with a unique suffix and creates the folder. If that fails, the
// constructor throws before changing directory. Because the current directory is process-wide,
// only one ScratchDirectory should be alive at a time.
ScratchDirectory::ScratchDirectory() {
    previous_ = std::filesystem::current_path().string();
    std::string pattern = (std::filesystem::temp_directory_path() / "arborist-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot create a scratch directory");
    }
    path_ = pattern;
    std::filesystem::current_path(path_);
}

// Returns to the previous directory before removing the folder. Errors are ignored, so the
// destructor never throws.
ScratchDirectory::~ScratchDirectory() {
    std::error_code ignored;
    std::filesystem::current_path(previous_, ignored);
    std::filesystem::remove_all(path_, ignored);
}

const std::string kBanner =
    "---------------------------------------------------------\n"
    "Arborist Generator v1.08 (Sep 21 2001)\n"
    "\tbased on Ramulus v5.0\n"
    "---------------------------------------------------------\n";

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// The console files that a child run keeps in its folder are left out, so the sorted list shows
// only what the program itself made.
std::vector<std::string> namesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name != ".stdout" && name != ".stderr") {
            names.push_back(name);
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Counts the entries of /proc/self/task, one per thread including the main one, so it works only
// on Linux.
std::size_t threadsOfThisProcess() {
    return static_cast<std::size_t>(
        std::distance(std::filesystem::directory_iterator("/proc/self/task"), std::filesystem::directory_iterator()));
}

// The search restarts one character after each match, so overlapping matches count: "aa" appears
// twice in "aaa".
std::size_t countOf(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

// Reading stops at the first token that does not fit the seven numeric fields, so anything after a
// non-numeric word is ignored.
std::vector<SwcLine> parseSwc(const std::string& text) {
    std::vector<SwcLine> lines;
    std::istringstream in(text);
    SwcLine line;
    while (in >> line.index >> line.type >> line.x >> line.y >> line.z >> line.radius >> line.parent) {
        lines.push_back(line);
    }
    return lines;
}

// A path that cannot be opened yields an empty string.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream contents;
    contents << in.rdbuf();
    return contents.str();
}

// dup2 puts /dev/full under the stream's descriptor, so later writes that reach the descriptor
// fail with ENOSPC while the FILE* stays the same. A failed ASSERT returns from this function
// only.
void fillDiskUnder(std::FILE* stream) {
    const int full = ::open("/dev/full", O_WRONLY);
    ASSERT_GE(full, 0);
    ASSERT_EQ(::dup2(full, ::fileno(stream)), ::fileno(stream));
    ::close(full);
}

void writeFile(const std::string& path, const std::string& contents) {
    std::ofstream out(path, std::ios::binary);
    out << contents;
}

std::string fixture(const std::string& name) {
    return std::string(ARBORIST_FIXTURES) + "/" + name;
}

std::string example(const std::string& name) {
    return std::string(ARBORIST_EXAMPLES) + "/" + name;
}

namespace {

std::string consolePath(const std::string& directory, const char* name) {
    return directory + "/" + name;
}

// In the child, before exec: the console files, the closed descriptor, the size limit.
void prepareChild(const std::string& directory, const ProcessSetup& setup) {
    // If no output file is given, stdout goes to .stdout in the run's folder. Any failure here
    // exits with 127, the same code as a failed exec.
    const std::string out =
        setup.standardOutput.empty() ? consolePath(directory, ".stdout") : setup.standardOutput;
    if (::chdir(directory.c_str()) != 0 || !std::freopen(out.c_str(), "w", stdout) ||
        !std::freopen(consolePath(directory, ".stderr").c_str(), "w", stderr)) {
        ::_exit(127);
    }
    // The signals the tests send act as they would from a terminal, however the tests were started.
    for (const int signalNumber : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) {
        std::signal(signalNumber, SIG_DFL);
    }
    // Closing happens after the redirection, so the program starts with descriptor 1 closed.
    if (setup.closeStandardOutput) {
        ::close(1);
    }
    // Both the soft and the hard limit are set, and SIGXFSZ is ignored, so the program sees an
    // EFBIG error instead of being killed.
    if (setup.fileSizeLimit > 0) {
        std::signal(SIGXFSZ, SIG_IGN);  // a write past the limit then fails with EFBIG
        const rlimit limit{static_cast<rlim_t>(setup.fileSizeLimit), static_cast<rlim_t>(setup.fileSizeLimit)};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) {
            ::_exit(127);
        }
    }
}

}  // namespace

// Only the soft limit is lowered, so the destructor can raise it again. With SIGXFSZ ignored, a
// write past the limit fails with EFBIG instead of ending the test process.
FileSizeLimit::FileSizeLimit(unsigned long bytes) {
    rlimit limit{};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    previousLimit_ = limit.rlim_cur;
    previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    limit.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limit);
}

FileSizeLimit::~FileSizeLimit() {
    rlimit limit{};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = previousLimit_;
    ::setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, previousHandler_);
}

// The parent returns the child's pid at once. The child copies the words because execv takes
// non-const character pointers.
RunningProcess startProgram(const std::string& program, const std::vector<std::string>& arguments,
                            const std::string& directory, const ProcessSetup& setup) {
    // Output goes to files first, so that a large output cannot fill a pipe and block the child.
    const pid_t child = ::fork();
    if (child == 0) {
        prepareChild(directory, setup);
        std::vector<char*> argv;
        std::string binary = program;
        argv.push_back(binary.data());
        std::vector<std::string> copies(arguments);
        for (std::string& word : copies) {
            argv.push_back(word.data());
        }
        argv.push_back(nullptr);
        ::execv(binary.c_str(), argv.data());
        ::_exit(127);
    }
    return RunningProcess{child, directory, setup};
}

RunningProcess startArborist(const std::vector<std::string>& arguments, const std::string& directory,
                             const ProcessSetup& setup) {
    return startProgram(ARBORIST_BINARY, arguments, directory, setup);
}

// With a positive deadline the child is polled every 5 ms; on expiry it is sent SIGKILL and then
// reaped by the blocking wait. A deadline of 0 waits without limit. A child killed by a signal
// reports 128 plus its number, for example 137 for SIGKILL. The output file is read only if it is
// a regular file, and it is removed only when it is the default .stdout.
ProcessResult finishProcess(const RunningProcess& process) {
    ProcessResult result;
    int status = 0;
    rusage usage{};
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(process.setup.deadlineSeconds);
    while (process.setup.deadlineSeconds > 0 && ::wait4(process.pid, &status, WNOHANG, &usage) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(process.pid, SIGKILL);
            result.timedOut = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (process.setup.deadlineSeconds == 0 || result.timedOut) {
        ::wait4(process.pid, &status, 0, &usage);
    }
    result.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    result.peakResidentKilobytes = usage.ru_maxrss;
    const std::string out = process.setup.standardOutput.empty()
                                ? consolePath(process.directory, ".stdout")
                                : process.setup.standardOutput;
    if (std::filesystem::is_regular_file(out)) {
        result.standardOutput = readFile(out);
    }
    if (process.setup.standardOutput.empty()) {
        std::remove(out.c_str());
    }
    const std::string err = consolePath(process.directory, ".stderr");
    result.standardError = readFile(err);
    std::remove(err.c_str());
    return result;
}

ProcessResult runArborist(const std::vector<std::string>& arguments, const std::string& directory,
                          const ProcessSetup& setup) {
    return finishProcess(startArborist(arguments, directory, setup));
}

// Builds a setup with only the file-size limit set, then runs the program and waits for it.
ProcessResult runArborist(const std::vector<std::string>& arguments, const std::string& directory,
                          long fileSizeLimit) {
    return runProgram(ARBORIST_BINARY, arguments, directory, fileSizeLimit);
}

ProcessResult runMeasure(const std::vector<std::string>& arguments, const std::string& directory) {
    return runProgram(ARBORIST_MEASURE_BINARY, arguments, directory);
}

ProcessResult runFit(const std::vector<std::string>& arguments, const std::string& directory, long fileSizeLimit) {
    return runProgram(ARBORIST_FIT_BINARY, arguments, directory, fileSizeLimit);
}

ProcessResult runProgram(const std::string& program, const std::vector<std::string>& arguments,
                         const std::string& directory, long fileSizeLimit) {
    ProcessSetup setup;
    setup.fileSizeLimit = fileSizeLimit;
    return finishProcess(startProgram(program, arguments, directory, setup));
}

}  // namespace arborist::testing
