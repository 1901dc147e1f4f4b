// The real binary on inputs that are not what they claim to be: folders, endless files,
// lines of any length, option numbers the program cannot use. Every one ends in bounded
// time and memory, with a message and status 1, and without an output file.
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace arborist {
namespace {

namespace fs = std::filesystem;

using testing::fixture;
using testing::framedError;
using testing::ProcessSetup;
using testing::runArborist;
using testing::ScratchDirectory;

constexpr int kDeadlineSeconds = 60;  // far longer than any of these runs; a hang fails

ProcessSetup withDeadline() {
    ProcessSetup setup;
    setup.deadlineSeconds = kDeadlineSeconds;
    return setup;
}

bool anOutputFileIn(const std::string& folder) {
    return std::any_of(fs::directory_iterator(folder), fs::directory_iterator(), [](const auto& entry) {
        return entry.path().filename().string().find("output") != std::string::npos;
    });
}

struct Rejection {
    std::string name;
    std::function<void(const ScratchDirectory&)> prepare;
    std::vector<std::string> arguments;
    std::string message;
};

void expectRejection(const Rejection& c) {
    ScratchDirectory scratch;
    c.prepare(scratch);
    const auto result = runArborist(c.arguments, scratch.path(), withDeadline());
    EXPECT_FALSE(result.timedOut) << c.name;
    EXPECT_EQ(result.exitStatus, 1) << c.name;
    EXPECT_TRUE(result.standardOutput.ends_with(framedError(c.message))) << c.name << "\n" << result.standardOutput;
    EXPECT_FALSE(anOutputFileIn(scratch.path())) << c.name;
}

// ---- rejects with this message ----

TEST(InputLimits, RejectsInputFilesThatAreNotFilesOfTheirKind) {
    const std::string headerOnly = std::string(1, '\x0b') + std::string(30, '\0');
    const Rejection cases[] = {
        {"a base element that is a folder", [](const auto& s) { fs::create_directory(s.file("e.vol")); },
         {"-d", "-X", "e", fixture("ls/small_plant")}, "Cannot read file [e.vol]: Is a directory"},
        {"a base element that never ends", [](const auto& s) { fs::create_symlink("/dev/zero", s.file("z.vol")); },
         {"-X", "z", fixture("ls/small_plant")}, "Mesh file [z.vol] holds more than 400 records"},
        {"a base element of a header only", [&](const auto& s) { testing::writeFile(s.file("h.vol"), headerOnly); },
         {"-R", "-X", "h", fixture("ls/small_plant")}, "Mesh file [h.vol] holds no faces"},
        {"an empty base element", [](const auto& s) { testing::writeFile(s.file("n.vol"), ""); },
         {"-X", "n", fixture("ls/small_plant")}, "Mesh file [n.vol] holds no faces"},
        {"an ls file that is a folder", [](const auto& s) { fs::create_directory(s.file("d.ls")); },
         {"d"}, "Cannot read file [d.ls]: Is a directory"},
        {"a parameter file that is a folder", [](const auto& s) { fs::create_directory(s.file("p.prm")); },
         {"-M", "p.prm"}, "Cannot read file [p.prm]: Is a directory"},
    };
    for (const Rejection& c : cases) {
        expectRejection(c);
    }
}

TEST(InputLimits, RejectsOptionNumbersTheProgramCannotUse) {
    const auto nothing = [](const ScratchDirectory&) {};
    const std::string plant = fixture("ls/small_plant");
    const Rejection cases[] = {
        {"-t inf", nothing, {"-t", "inf", "-R", plant}, "Option -t: inf is not a finite number"},
        {"-t nan", nothing, {"-V", "-t", "nan", plant}, "Option -t: nan is not a finite number"},
        {"-a nan", nothing, {"-a", "nan", plant}, "Option -a: nan is not a finite number"},
        {"-a -inf", nothing, {"-a-inf", plant}, "Option -a: -inf is not a finite number"},
        {"-r inf", nothing, {"-r", "inf", plant}, "Option -r: inf is not a finite number"},
        {"-L inf", nothing, {"-L", "inf", plant}, "Option -L: inf is not a finite number"},
        {"-P nan", nothing, {"-P", "nan", plant}, "Option -P: nan is not a finite number"},
        {"-s infinity", nothing, {"-s", "infinity", "-M", fixture("models/burke_constant_tree.prm")},
         "Option -s: infinity is not a finite number"},
        {"-t 1e39", nothing, {"-t", "1e39", plant}, "Option -t: 1e39 is not a finite number"},
        {"-u 40000", nothing, {"-u", "40000", plant}, "Option -u: 40000 is not in the range 0 to 32767"},
        {"-u -1", nothing, {"-u-1", plant}, "Option -u: -1 is not in the range 0 to 32767"},
        {"-p 3000000000", nothing, {"-p", "3000000000", plant},
         "Option -p: 3000000000 is not in the range -2147483648 to 2147483647"},
        {"-p beyond 64 bits", nothing, {"-p", "99999999999999999999", plant},
         "Option -p: 99999999999999999999 is not in the range -2147483648 to 2147483647"},
    };
    for (const Rejection& c : cases) {
        expectRejection(c);
    }
}

// ---- reads correctly ----

TEST(InputLimits, AcceptsOptionNumbersAtTheEndsOfTheirRanges) {
    const std::vector<std::vector<std::string>> accepted = {
        {"-p", "2147483647"}, {"-p-2147483648"}, {"-u", "32767", "-L", "0"}, {"-t", "1e-40"}, {"-a-0"}};
    for (std::vector<std::string> arguments : accepted) {
        ScratchDirectory scratch;
        arguments.push_back(fixture("ls/small_plant"));
        const auto result = runArborist(arguments, scratch.path(), withDeadline());
        EXPECT_EQ(result.exitStatus, 0) << arguments[0] << "\n" << result.standardOutput;
    }
}

// ---- resources: lines of any length, endless lines ----

// Long enough that keeping one such line in memory would show in the peak size of the
// process, short enough to write quickly.
constexpr std::size_t kLongLine = 64u << 20;
constexpr long kFlatMemoryKilobytes = 32 * 1024;

// A file whose pieces are text, except that each empty piece stands for kLongLine 'x'. It is
// written a block at a time: the peak size that the kernel reports for a child includes the
// test process it was forked from, which must therefore stay small.
void writeWithLongParts(const std::string& path, const std::vector<std::string>& pieces) {
    std::FILE* file = std::fopen(path.c_str(), "w");
    ASSERT_NE(file, nullptr);
    const std::string block(1u << 16, 'x');
    for (const std::string& piece : pieces) {
        if (!piece.empty()) {
            std::fputs(piece.c_str(), file);
            continue;
        }
        for (std::size_t written = 0; written < kLongLine; written += block.size()) {
            std::fwrite(block.data(), 1, block.size(), file);
        }
    }
    std::fclose(file);
}

struct LongLines {
    std::string name;
    std::vector<std::string> pieces;  // empty pieces are the long parts
    std::vector<std::string> options;
    std::string fileName;
};

TEST(InputLimits, MemoryStaysFlatWhateverTheLengthOfALine) {
    const std::string cell = testing::readFile(fixture("models/burke_constant_tree.prm"));
    const LongLines cases[] = {
        {"ls file: a comment line, a header line's tail, a rule's remark",
         {"# a plant", "", "\n2 ", "", "\n90\n10\nA\nA=F[+A]A # remark", "", "\n@\n"}, {}, "lines.ls"},
        {"parameter file: a comment line", {"# ", "", "\n", cell}, {"-T", "-M"}, "cell.prm"},
    };
    for (const LongLines& c : cases) {
        long peak[2] = {0, 0};
        std::string console[2];
        for (const int isLong : {0, 1}) {
            ScratchDirectory scratch;
            std::vector<std::string> pieces;
            for (const std::string& piece : c.pieces) {
                if (isLong != 0 || !piece.empty()) {
                    pieces.push_back(piece);  // the short file leaves the long parts out
                }
            }
            writeWithLongParts(scratch.file(c.fileName), pieces);
            std::vector<std::string> arguments = c.options;
            arguments.push_back(c.fileName.ends_with(".ls") ? c.fileName.substr(0, c.fileName.size() - 3)
                                                            : c.fileName);
            const auto result = runArborist(arguments, scratch.path(), withDeadline());
            ASSERT_EQ(result.exitStatus, 0) << c.name << "\n" << result.standardOutput;
            peak[isLong] = result.peakResidentKilobytes;
            console[isLong] = result.standardOutput;
        }
        EXPECT_EQ(console[1], console[0]) << c.name;  // the long parts change nothing
        EXPECT_LT(peak[1], peak[0] + kFlatMemoryKilobytes) << c.name;
    }
}

// The line is fed through a pipe that is never closed: the run must stop as soon as the
// token passes its limit, since the rest of the line never comes.
TEST(InputLimits, ATokenThatPassesItsLimitStopsTheRunAtOnce) {
    const struct {
        const char* name;
        std::string start;
        std::string message;
    } cases[] = {
        {"axiom", "1\n90\n10\n" + std::string(4096, 'A'), "Axiom longer than 499 characters"},
        {"rule", "1\n90\n10\nA\nA=" + std::string(4096, 'F'),
         "Rule [A=FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF...] longer than 499 characters"},
    };
    for (const auto& c : cases) {
        ScratchDirectory scratch;
        ASSERT_EQ(::mkfifo(scratch.file("endless.ls").c_str(), 0600), 0);
        const auto process = testing::startArborist({"endless"}, scratch.path(), withDeadline());
        // Opened for writing once the run has it open for reading.
        int pipe = -1;
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(kDeadlineSeconds);
        while (pipe < 0 && std::chrono::steady_clock::now() < giveUp) {
            pipe = ::open(scratch.file("endless.ls").c_str(), O_WRONLY | O_NONBLOCK);
            if (pipe < 0) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }
        ASSERT_GE(pipe, 0) << c.name;
        ASSERT_EQ(::write(pipe, c.start.data(), c.start.size()), static_cast<ssize_t>(c.start.size()));
        const auto result = testing::finishProcess(process);  // the pipe stays open meanwhile
        ::close(pipe);
        EXPECT_FALSE(result.timedOut) << c.name;
        EXPECT_EQ(result.exitStatus, 1) << c.name;
        EXPECT_TRUE(result.standardOutput.ends_with(framedError(c.message))) << result.standardOutput;
    }
}

}  // namespace
}  // namespace arborist
