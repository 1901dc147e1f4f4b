#include "support/test_support.h"

#include "driver/console.h"
#include "driver/run.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace arborist::testing {

namespace {

int startedProcesses = 0;

}  // namespace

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

std::string framedError(const std::string& message) {
    return "\n\nError: " + message + "\n\n";
}

ScratchDirectory::ScratchDirectory() {
    previous_ = std::filesystem::current_path().string();
    std::string pattern = (std::filesystem::temp_directory_path() / "arborist-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot create a scratch directory");
    }
    path_ = pattern;
    std::filesystem::current_path(path_);
}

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

std::size_t countOf(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

std::vector<SwcLine> parseSwc(const std::string& text) {
    std::vector<SwcLine> lines;
    std::istringstream in(text);
    SwcLine line;
    while (in >> line.index >> line.type >> line.x >> line.y >> line.z >> line.radius >> line.parent) {
        lines.push_back(line);
    }
    return lines;
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream contents;
    contents << in.rdbuf();
    return contents.str();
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

ProcessResult runArborist(const std::vector<std::string>& arguments, const std::string& directory,
                          long fileSizeLimit) {
    return runProgram(ARBORIST_BINARY, arguments, directory, fileSizeLimit);
}

ProcessResult runMeasure(const std::vector<std::string>& arguments, const std::string& directory) {
    return runProgram(ARBORIST_MEASURE_BINARY, arguments, directory);
}

ProcessResult runProgram(const std::string& program, const std::vector<std::string>& arguments,
                         const std::string& directory, long fileSizeLimit) {
    return awaitBinary(startBinary(program, arguments, directory, fileSizeLimit));
}

StartedProcess startBinary(const std::string& binary, const std::vector<std::string>& arguments,
                           const std::string& directory, long fileSizeLimit) {
    // Output goes to files first, so that a large output cannot fill a pipe and block the child.
    StartedProcess started;
    const std::string stamp = std::to_string(::getpid()) + "-" + std::to_string(++startedProcesses);
    started.outputPath = directory + "/.stdout-" + stamp;
    started.errorPath = directory + "/.stderr-" + stamp;
    started.pid = ::fork();
    if (started.pid == 0) {
        if (::chdir(directory.c_str()) != 0 || !std::freopen(started.outputPath.c_str(), "w", stdout) ||
            !std::freopen(started.errorPath.c_str(), "w", stderr)) {
            ::_exit(127);
        }
        if (fileSizeLimit > 0) {
            // A write beyond the limit fails with EFBIG instead of ending the process.
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{static_cast<rlim_t>(fileSizeLimit), static_cast<rlim_t>(fileSizeLimit)};
            ::setrlimit(RLIMIT_FSIZE, &limit);
        }
        std::vector<char*> argv;
        std::string program = binary;
        argv.push_back(program.data());
        std::vector<std::string> copies(arguments);
        for (std::string& word : copies) {
            argv.push_back(word.data());
        }
        argv.push_back(nullptr);
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    return started;
}

ProcessResult awaitBinary(const StartedProcess& started) {
    ProcessResult result;
    int status = 0;
    ::waitpid(started.pid, &status, 0);
    result.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    result.standardOutput = readFile(started.outputPath);
    result.standardError = readFile(started.errorPath);
    std::remove(started.outputPath.c_str());
    std::remove(started.errorPath.c_str());
    return result;
}

}  // namespace arborist::testing
