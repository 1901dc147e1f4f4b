/*
 * Checks output files that replace their final name only when committed. createOutputFile opens a
 * pending file, either unnamed under /proc/self/fd or a dot-prefixed temporary in the same folder;
 * commitOutputFile or commitOutputFiles moves it to the final name, and discardOutputFiles drops
 * every pending file. The parameterised fixture runs each case once with unnamed files allowed and
 * once without. Signal tests fork, so the raised signal ends only the child, and failures are
 * captured as framed fatal errors through runCatchingFatal. Relative names land in the scratch
 * directory, as the entry counts against scratch.path() show.
 */
#include "output/atomic_output.h"

#include "driver/console.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace arborist {
namespace {

namespace fs = std::filesystem;

using testing::fillDiskUnder;
using testing::framedError;
using testing::readFile;
using testing::runCatchingFatal;
using testing::ScratchDirectory;

const std::string kEarlier = "earlier\n";

// Counting entries proves that no temporary file was left behind.
std::size_t entriesIn(const std::string& folder) {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

// The stat result is not checked; the mask keeps only the permission bits.
mode_t permissionsOf(const std::string& path) {
    struct stat status {};
    ::stat(path.c_str(), &status);
    return status.st_mode & 0777;
}

// Each case twice: with files written without a name, as where the file system allows it,
// and with the temporary names that other file systems need.
class AtomicOutput : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override { allowUnnamedOutputFiles(GetParam()); }
    void TearDown() override {
        // Discarding first means a failed assertion leaves no pending file in the scratch
        // directory; then true is put back, as the other tests in this file also leave it.
        discardOutputFiles();
        allowUnnamedOutputFiles(true);
    }
    bool unnamed() const { return GetParam(); }
};

INSTANTIATE_TEST_SUITE_P(Files, AtomicOutput, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& files) {
                             return files.param ? "Unnamed" : "Named";
                         });

// ---- writes correctly ----

TEST_P(AtomicOutput, TheFinalNameChangesOnlyWhenTheFileIsCommitted) {
    ScratchDirectory scratch;
    fs::create_directory(scratch.file("folder"));
    const std::string finalPath = scratch.file("folder/result.txt");
    testing::writeFile(finalPath, kEarlier);
    std::FILE* stream = createOutputFile(finalPath);
    std::fputs("new contents\n", stream);
    std::fflush(stream);
    const std::string pending = pendingOutputPath(finalPath);
    // An unnamed file has a /proc/self/fd path and does not show in the folder, so the count is 1
    // instead of 2.
    EXPECT_TRUE(pending.starts_with(unnamed() ? "/proc/self/fd/" : scratch.file("folder/.result.txt."))) << pending;
    EXPECT_EQ(entriesIn(scratch.file("folder")), unnamed() ? 1u : 2u);
    EXPECT_EQ(readFile(pending), "new contents\n");
    EXPECT_EQ(readFile(finalPath), kEarlier);
    commitOutputFile(stream);
    EXPECT_EQ(readFile(finalPath), "new contents\n");
    EXPECT_EQ(pendingOutputPath(finalPath), "");
    EXPECT_EQ(entriesIn(scratch.file("folder")), 1u);
}

TEST(AtomicOutputNames, ATemporaryNameTellsTheFinalNameItStandsFor) {
    ScratchDirectory scratch;
    allowUnnamedOutputFiles(false);
    // The stream stays open only to obtain its temporary name, which is discarded right away.
    createOutputFile(scratch.file("cell_00017.swc"));
    const std::string pending = fs::path(pendingOutputPath(scratch.file("cell_00017.swc"))).filename();
    discardOutputFiles();
    allowUnnamedOutputFiles(true);
    EXPECT_EQ(finalNameOfTemporary(pending), "cell_00017.swc");
    // Names without the dot prefix, or without a suffix that createOutputFile would produce, map
    // to an empty name.
    for (const char* other : {"cell_00017.swc", ".cell_00017.swc", ".cell.swc.ab-12c", ".x.12345", ".abcdef"}) {
        EXPECT_EQ(finalNameOfTemporary(other), "") << other;
    }
}

TEST_P(AtomicOutput, AFileGetsThePermissionsThatCreatingItWouldHaveGiven) {
    ScratchDirectory scratch;
    // With mask 027 a new file gets 0666 & ~027 = 0640.
    const mode_t previousMask = ::umask(027);
    commitOutputFile(createOutputFile("new.txt"));
    EXPECT_EQ(permissionsOf("new.txt"), 0640u);
    testing::writeFile("kept.txt", kEarlier);
    ::chmod("kept.txt", 0604);
    commitOutputFile(createOutputFile("kept.txt"));
    EXPECT_EQ(permissionsOf("kept.txt"), 0604u);  // a replaced file keeps its permissions
    ::umask(previousMask);
}

TEST_P(AtomicOutput, ALinkOfTheFinalNameIsReplacedAndItsTargetKept) {
    ScratchDirectory scratch;
    testing::writeFile("target.txt", kEarlier);
    fs::create_symlink("target.txt", "link.txt");
    fs::create_symlink("nowhere/missing.txt", "dangling.txt");
    for (const char* name : {"link.txt", "dangling.txt"}) {
        std::FILE* stream = createOutputFile(name);
        std::fputs("new\n", stream);
        commitOutputFile(stream);
        // The link itself becomes a regular file; its target keeps its old contents, and the
        // dangling link's missing folder is never created.
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(name))) << name;
        EXPECT_EQ(readFile(name), "new\n");
    }
    EXPECT_EQ(readFile("target.txt"), kEarlier);
    EXPECT_FALSE(fs::exists("nowhere"));
}

TEST_P(AtomicOutput, DiscardedFilesLeaveTheFinalNamesAsTheyWere) {
    ScratchDirectory scratch;
    testing::writeFile("a.txt", kEarlier);
    std::fputs("half", createOutputFile("a.txt"));
    std::fputs("half", createOutputFile("b.txt"));
    discardOutputFiles();
    EXPECT_EQ(readFile("a.txt"), kEarlier);
    EXPECT_FALSE(fs::exists("b.txt"));
    // Only a.txt remains: b.txt and all temporaries are gone.
    EXPECT_EQ(entriesIn(scratch.path()), 1u);
}

TEST(AtomicOutputStreams, DevicesAndPipesAreWrittenInPlace) {
    ScratchDirectory scratch;
    std::FILE* null = createOutputFile("/dev/null");
    std::fputs("nothing\n", null);
    commitOutputFile(null);
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
    ASSERT_EQ(::mkfifo("pipe.raw", 0600), 0);
    // Without an open reader, opening a FIFO for writing would block.
    const int reader = ::open("pipe.raw", O_RDONLY | O_NONBLOCK);  // so that opening to write does not wait
    ASSERT_GE(reader, 0);
    std::FILE* pipe = createOutputFile("pipe.raw");
    // No pending path means the pipe is written directly, with no temporary file.
    EXPECT_EQ(pendingOutputPath("pipe.raw"), "");
    std::fputs("through the pipe\n", pipe);
    commitOutputFile(pipe);
    char received[64] = {};
    // 17 is the length of "through the pipe\n".
    EXPECT_EQ(::read(reader, received, sizeof received), 17);
    EXPECT_STREQ(received, "through the pipe\n");
    ::close(reader);
    EXPECT_TRUE(fs::is_fifo("pipe.raw"));
    EXPECT_EQ(entriesIn(scratch.path()), 1u);
}

// /dev/shm is an ordinary file system in memory: its files are replaced whole like any other.
TEST(AtomicOutputStreams, AnOrdinaryFileUnderDevIsReplacedWhole) {
    char folder[] = "/dev/shm/arborist-test-XXXXXX";
    if (::mkdtemp(folder) == nullptr) {
        GTEST_SKIP() << "no writable /dev/shm here";
    }
    const std::string path = std::string(folder) + "/cell.swc";
    testing::writeFile(path, kEarlier);
    std::FILE* stream = createOutputFile(path);
    std::fputs("half", stream);
    EXPECT_NE(pendingOutputPath(path), "");
    discardOutputFiles();
    EXPECT_EQ(readFile(path), kEarlier);
    EXPECT_EQ(entriesIn(folder), 1u);
    fs::remove_all(folder);
}

// The run's own signals: the temporary file goes, then the signal ends the process as before.
TEST_P(AtomicOutput, ASignalRemovesTheTemporaryFilesThenEndsTheProcess) {
    for (const int signalNumber : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) {
        ScratchDirectory scratch;
        testing::writeFile("result.txt", kEarlier);
        const pid_t child = ::fork();
        if (child == 0) {
            // Resetting the disposition lets the raised signal end the child once the cleanup
            // handler has run.
            std::signal(signalNumber, SIG_DFL);
            removeOutputFilesOnSignals();
            allowUnnamedOutputFiles(unnamed());
            std::FILE* stream = createOutputFile("result.txt");
            std::fputs("half", stream);
            std::fflush(stream);
            ::raise(signalNumber);
            ::_exit(0);  // not reached
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signalNumber) << signalNumber;
        EXPECT_EQ(readFile("result.txt"), kEarlier);
        EXPECT_EQ(entriesIn(scratch.path()), 1u) << signalNumber;
    }
}

TEST(AtomicOutputStreams, ASignalThatWasIgnoredStaysIgnored) {
    ScratchDirectory scratch;
    const pid_t child = ::fork();
    if (child == 0) {
        // The signal is ignored, so raise has no effect and the file is still committed whole.
        std::signal(SIGHUP, SIG_IGN);  // as nohup leaves it
        removeOutputFilesOnSignals();
        std::FILE* stream = createOutputFile("result.txt");
        ::raise(SIGHUP);
        std::fputs("whole\n", stream);
        commitOutputFile(stream);
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(readFile("result.txt"), "whole\n");
}

// ---- rejects with this message ----

TEST(AtomicOutputStreams, RejectsAFileThatCannotBeCreated) {
    ScratchDirectory scratch;
    fs::create_directory("folder");
    const struct {
        const char* path;
        const char* message;
    } cases[] = {
        {"missing/result.txt", "Cannot open file [missing/result.txt]: No such file or directory"},
        {"folder", "Cannot open file [folder]: Is a directory"},
    };
    for (const auto& c : cases) {
        const auto outcome = runCatchingFatal([&] { createOutputFile(c.path); });
        EXPECT_TRUE(outcome.fatal) << c.path;
        EXPECT_EQ(outcome.output, framedError(c.message));
    }
    // Failed creations leave only the folder the test made.
    EXPECT_EQ(entriesIn(scratch.path()), 1u);
}

TEST_P(AtomicOutput, RejectsAGroupWithAFailedWriteAndReplacesNoneOfIt) {
    ScratchDirectory scratch;
    testing::writeFile("second.txt", kEarlier);
    std::vector<std::FILE*> streams;
    for (const char* name : {"first.txt", "second.txt", "third.txt"}) {
        // The second argument is the message text used when writing this file fails, as the
        // expected framed error shows.
        streams.push_back(createOutputFile(name, "Cannot write file"));
        std::fputs("new\n", streams.back());
    }
    // Only the second stream fails, yet the whole group must roll back: none of the names is
    // created or replaced.
    fillDiskUnder(streams[1]);
    const auto outcome = runCatchingFatal([&] { commitOutputFiles(streams); });
    EXPECT_TRUE(outcome.fatal);
    EXPECT_EQ(outcome.output, framedError("Cannot write file [second.txt]: No space left on device"));
    EXPECT_EQ(readFile("second.txt"), kEarlier);
    EXPECT_EQ(entriesIn(scratch.path()), 1u);  // no first.txt, no third.txt, no temporary files
}

TEST(AtomicOutputStreams, RejectsAFailedWriteNamingTheFile) {
    ScratchDirectory scratch;
    std::FILE* stream = createOutputFile("result.txt");
    auto outcome = runCatchingFatal([&] { failOutputWrite(stream, ENOSPC); });
    EXPECT_EQ(outcome.output, framedError("Can't continue writing outputfile [result.txt]: No space left on device"));
    // Writing to stdout failed, and that message names no file.
    outcome = runCatchingFatal([&] { failOutputWrite(stdout, EIO); });
    EXPECT_EQ(outcome.output, framedError("Can't continue writing outputfile: Input/output error"));
    // result.txt is still pending, so it is discarded to leave the scratch directory empty.
    discardOutputFiles();
}

}  // namespace
}  // namespace arborist
