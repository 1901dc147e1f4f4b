// Helpers shared by the tests: running stages in one process, catching the fatal
// path, working in a scratch directory and running the real binary.
#pragma once

#include "support/command_line.h"

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace arborist::testing {

// Runs the action with standard output captured; returns what it printed.
std::string captureOutput(const std::function<void()>& action);

struct FatalOutcome {
    bool fatal = false;
    std::string output;  // standard output, including the framed error
};
FatalOutcome runCatchingFatal(const std::function<void()>& action);

// The framed error text that fatalError prints for a message.
std::string framedError(const std::string& message);

// Creates a scratch directory, makes it the working directory, and removes it afterwards.
class ScratchDirectory {
public:
    ScratchDirectory();
    ~ScratchDirectory();
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
    std::string previous_;
};

// A file system that takes no more than `bytes` of any file, while the object lives:
// RLIMIT_FSIZE, with the signal it sends ignored so that the write fails instead.
class FileSizeLimit {
public:
    explicit FileSizeLimit(unsigned long bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    unsigned long previousLimit_ = 0;
    void (*previousHandler_)(int) = nullptr;
};

std::string readFile(const std::string& path);

// From now on every write that reaches the stream's file fails, as on a full disk: its
// descriptor is pointed at /dev/full.
void fillDiskUnder(std::FILE* stream);
void writeFile(const std::string& path, const std::string& contents);
std::string fixture(const std::string& name);
std::string example(const std::string& name);

// The four lines the program prints first.
extern const std::string kBanner;

// The lines of a text, without their line feeds.
std::vector<std::string> linesOf(const std::string& text);

// The names in the folder, sorted, other than the console files of the programs run there.
std::vector<std::string> namesIn(const std::string& folder);

// How many threads this process has (the output's helper threads live only while they work).
std::size_t threadsOfThisProcess();

// How many times part stands in text (overlapping occurrences count).
std::size_t countOf(const std::string& text, const std::string& part);

// One line of a neuron morphology file.
struct SwcLine {
    int index = 0;
    int type = 0;
    double x = 0, y = 0, z = 0, radius = 0;
    int parent = 0;
};
std::vector<SwcLine> parseSwc(const std::string& text);

// How a program is started: where its standard output goes, and the limits it runs under.
struct ProcessSetup {
    std::string standardOutput;        // a file (or device) for standard output; empty: captured
    bool closeStandardOutput = false;  // started with descriptor 1 closed
    long fileSizeLimit = 0;            // bytes any file may grow to (a write past it fails); 0: none
    int deadlineSeconds = 0;           // killed after this long, so that a hang fails; 0: none
};

struct ProcessResult {
    int exitStatus = -1;  // 128 + the signal number when a signal ended the process
    std::string standardOutput;
    std::string standardError;
    bool timedOut = false;
    long peakResidentKilobytes = 0;
};

// Runs the real arborist binary with the arguments in the given directory; with a file
// size limit (bytes, 0 for none) every file it writes stops growing there, as on a full disk.
ProcessResult runArborist(const std::vector<std::string>& arguments, const std::string& directory,
                          long fileSizeLimit = 0);
ProcessResult runArborist(const std::vector<std::string>& arguments, const std::string& directory,
                          const ProcessSetup& setup);
// The same for arborist-measure, arborist-fit, and for any program.
ProcessResult runMeasure(const std::vector<std::string>& arguments, const std::string& directory);
ProcessResult runFit(const std::vector<std::string>& arguments, const std::string& directory,
                     long fileSizeLimit = 0);
ProcessResult runProgram(const std::string& program, const std::vector<std::string>& arguments,
                         const std::string& directory, long fileSizeLimit = 0);

// A program started in the background, for tests that act on it while it runs.
struct RunningProcess {
    int pid = -1;
    std::string directory;
    ProcessSetup setup;
};
RunningProcess startProgram(const std::string& program, const std::vector<std::string>& arguments,
                            const std::string& directory, const ProcessSetup& setup);
RunningProcess startArborist(const std::vector<std::string>& arguments, const std::string& directory,
                             const ProcessSetup& setup = {});
ProcessResult finishProcess(const RunningProcess& process);

}  // namespace arborist::testing
