// The real binary under faults: its output files appear whole or not at all, whatever
// happens to the run (a failed write, a full file system, a signal), an earlier file of the
// same name survives every failure, and the console never ends up inside an output file.
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/mount.h>
#include <thread>
#include <vector>

namespace arborist {
namespace {

namespace fs = std::filesystem;

using testing::example;
using testing::framedError;
using testing::namesIn;
using testing::ProcessSetup;
using testing::readFile;
using testing::runArborist;
using testing::ScratchDirectory;

const std::string kEarlierOutput = "the output of an earlier run\n";

// ---- writes correctly ----

TEST(OutputSafety, AClosedStandardOutputNeverEntersTheOutputFile) {
    struct Case {
        std::vector<std::string> arguments;
        std::string file;
    };
    const Case cases[] = {
        {{"-R", "-r", "3", example("plant")}, "output.raw"},  // a text format
        {{"-r", "3", example("plant")}, "output.vol"},        // the binary format
    };
    for (const Case& c : cases) {
        ScratchDirectory plain;
        ASSERT_EQ(runArborist(c.arguments, plain.path()).exitStatus, 0);
        ScratchDirectory closed;
        ProcessSetup setup;
        setup.closeStandardOutput = true;
        EXPECT_EQ(runArborist(c.arguments, closed.path(), setup).exitStatus, 0) << c.file;
        EXPECT_EQ(readFile(closed.file(c.file)), readFile(plain.file(c.file))) << c.file;
    }
}

TEST(OutputSafety, ASymbolicLinkOfAnOutputNameIsReplacedNotFollowed) {
    ScratchDirectory scratch;
    fs::create_directory(scratch.file("elsewhere"));
    testing::writeFile(scratch.file("elsewhere/kept"), kEarlierOutput);
    fs::create_symlink("elsewhere/kept", scratch.file("output.vol"));
    fs::create_symlink("elsewhere/kept", scratch.file("mutation.ls"));
    fs::create_symlink("elsewhere/created", scratch.file("output.raw"));  // dangling
    ASSERT_EQ(runArborist({"-u", "2", "-L", "0", "-r", "2", example("plant")}, scratch.path()).exitStatus, 0);
    ASSERT_EQ(runArborist({"-R", "-r", "2", example("plant")}, scratch.path()).exitStatus, 0);
    EXPECT_EQ(readFile(scratch.file("elsewhere/kept")), kEarlierOutput);
    EXPECT_FALSE(fs::exists(scratch.file("elsewhere/created")));
    for (const char* name : {"output.vol", "mutation.ls", "output.raw"}) {
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(scratch.file(name)))) << name;
    }
    EXPECT_TRUE(readFile(scratch.file("mutation.ls")).ends_with("@\n"));
    EXPECT_EQ(namesIn(scratch.path()),
              (std::vector<std::string>{"elsewhere", "mutation.ls", "output.raw", "output.vol"}));
}

// ---- rejects with this message, and leaves the earlier output ----

TEST(OutputSafety, AFailedWriteToStandardOutputEndsTheRun) {
    ScratchDirectory scratch;
    ProcessSetup setup;
    setup.standardOutput = "/dev/full";
    const auto result = runArborist({"-l", "-r", "3", example("plant")}, scratch.path(), setup);
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(result.standardError, "\n\nError: Can't continue writing standard output: No space left on device\n\n");
    EXPECT_TRUE(namesIn(scratch.path()).empty());  // it stopped at the banner, before any file
}

TEST(OutputSafety, AWriteThatFailsLeavesTheEarlierOutput) {
    for (const std::string format : {"-d", "-V", "-B"}) {
        ScratchDirectory scratch;
        const std::string file = format == "-d" ? "output.dxf" : format == "-V" ? "output.wrl" : "output2.pov";
        testing::writeFile(scratch.file(file), kEarlierOutput);
        ProcessSetup setup;
        setup.fileSizeLimit = 64 * 1024;  // each output is larger; the console is not
        const auto result = runArborist({format, "-r", "6", example("plant")}, scratch.path(), setup);
        EXPECT_EQ(result.exitStatus, 1) << file;
        EXPECT_TRUE(result.standardOutput.ends_with(
            framedError("Can't continue writing outputfile [" + file + "]: File too large")))
            << result.standardOutput;
        EXPECT_EQ(readFile(scratch.file(file)), kEarlierOutput);
        EXPECT_EQ(namesIn(scratch.path()), std::vector<std::string>{file});
    }
}

TEST(OutputSafety, AFullDeviceAsTheOutputIsAFailedWrite) {
    ScratchDirectory scratch;
    const auto result = runArborist({"-R", "-o", "/dev/full", "-r", "3", example("plant")}, scratch.path());
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_TRUE(result.standardOutput.ends_with(
        framedError("Can't continue writing outputfile [/dev/full]: No space left on device")))
        << result.standardOutput;
    EXPECT_TRUE(fs::is_character_file("/dev/full"));
    EXPECT_TRUE(namesIn(scratch.path()).empty());
}

// A signal ends the run as it always did, but only after the half-written file is gone.
TEST(OutputSafety, AKilledRunLeavesTheEarlierOutput) {
    for (const int signalNumber : {SIGTERM, SIGINT}) {
        ScratchDirectory scratch;
        testing::writeFile(scratch.file("output.dxf"), kEarlierOutput);
        ProcessSetup setup;
        setup.deadlineSeconds = 120;
        // Long enough to be interrupted: millions of blocks (bounded by -p in case it is not).
        const auto process = testing::startArborist(
            {"-d", "-S", "20000", "-r", "10", "-p", "3000000", example("plant")}, scratch.path(), setup);
        // Signalled once the walk is under way, the output file open and being written: its
        // progress meter shows on the console (the file itself may have no name yet).
        bool writing = false;
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!writing && std::chrono::steady_clock::now() < giveUp) {
            const std::string console = readFile(scratch.file(".stdout"));
            const auto echo = console.find("Dxf file       : output.dxf\n");
            writing = echo != std::string::npos && console.find("  1%", echo) != std::string::npos;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        EXPECT_TRUE(writing);
        ::kill(process.pid, signalNumber);
        const auto result = testing::finishProcess(process);
        EXPECT_EQ(result.exitStatus, 128 + signalNumber);
        EXPECT_EQ(readFile(scratch.file("output.dxf")), kEarlierOutput);
        EXPECT_EQ(namesIn(scratch.path()), std::vector<std::string>{"output.dxf"});
    }
}

// A real full file system: a small tmpfs, where mounting one is allowed.
TEST(OutputSafety, AFullFileSystemLeavesTheEarlierOutput) {
    ScratchDirectory scratch;
    const std::string small = scratch.file("small");
    fs::create_directory(small);
    if (::mount("tmpfs", small.c_str(), "tmpfs", 0, "size=256k") != 0) {
        GTEST_SKIP() << "cannot mount a tmpfs here (" << std::strerror(errno)
                     << "); AWriteThatFailsLeavesTheEarlierOutput covers failed writes";
    }
    testing::writeFile(small + "/output.dxf", kEarlierOutput);
    ProcessSetup setup;
    setup.standardOutput = scratch.file("console.txt");  // off the full file system
    const auto result = runArborist({"-d", "-r", "6", example("plant")}, small, setup);
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_TRUE(result.standardOutput.ends_with(
        framedError("Can't continue writing outputfile [output.dxf]: No space left on device")))
        << result.standardOutput;
    EXPECT_EQ(readFile(small + "/output.dxf"), kEarlierOutput);
    EXPECT_EQ(namesIn(small), std::vector<std::string>{"output.dxf"});
    ::umount(small.c_str());
}

}  // namespace
}  // namespace arborist
