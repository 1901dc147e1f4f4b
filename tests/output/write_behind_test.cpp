#include "output/write_behind.h"

#include "driver/console.h"
#include "output/atomic_output.h"
#include "output/binary_io.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace arborist {
namespace {

using testing::FatalOutcome;
using testing::FileSizeLimit;
using testing::framedError;
using testing::namesIn;
using testing::readFile;
using testing::runCatchingFatal;
using testing::ScratchDirectory;
using testing::threadsOfThisProcess;

const std::string kEarlier = "earlier\n";
constexpr std::size_t kMegabyte = std::size_t{1} << 20;

// Bytes that differ from place to place, so that a block written twice, out of order or not
// at all shows.
std::string patternedBytes(std::size_t length, std::uint32_t seed) {
    std::string bytes(length, '\0');
    std::uint32_t state = seed;
    for (char& byte : bytes) {
        state = state * 1664525u + 1013904223u;
        byte = static_cast<char>(state >> 24);
    }
    return bytes;
}

// Writes the bytes in pieces of many sizes: tiny ones, ones that cross a block's end, and ones
// larger than several blocks.
void writeInPieces(std::FILE* stream, const std::string& bytes) {
    const std::size_t sizes[] = {1, 7, 4096, 30720, 100000, 3 * kMegabyte + 5, 13, kMegabyte};
    std::size_t at = 0;
    for (std::size_t turn = 0; at < bytes.size(); ++turn) {
        const std::size_t piece = std::min(sizes[turn % std::size(sizes)], bytes.size() - at);
        writeChecked(stream, bytes.data() + at, piece);
        at += piece;
    }
}

// Each case twice, like the atomic output's: with unnamed files and with temporary names.
class WriteBehind : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        allowUnnamedOutputFiles(GetParam());
        useWriteBehind(true, 0);
    }
    void TearDown() override {
        discardOutputFiles();
        resetWriteBehind();
        allowUnnamedOutputFiles(true);
    }
};

INSTANTIATE_TEST_SUITE_P(Files, WriteBehind, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& files) {
                             return files.param ? "Unnamed" : "Named";
                         });

// ---- writes correctly ----

TEST_P(WriteBehind, WritesTheSameBytesAsASynchronousStream) {
    ScratchDirectory scratch;
    const std::string bytes = patternedBytes(9 * kMegabyte + 12345, 1);
    for (const bool behind : {false, true}) {
        useWriteBehind(behind, 0);
        std::FILE* stream = createOutputFile(behind ? "behind.bin" : "synchronous.bin");
        attachFileBuffer(stream, 0);
        writeInPieces(stream, bytes);
        commitOutputFile(stream);
    }
    EXPECT_TRUE(readFile("behind.bin") == bytes);  // compared whole: a mismatch would print megabytes
    EXPECT_TRUE(readFile("synchronous.bin") == bytes);
}

// A file that replaces another has its disk writing started block by block: the same bytes.
TEST_P(WriteBehind, AFileThatReplacesAnotherGetsTheSameBytes) {
    ScratchDirectory scratch;
    testing::writeFile("result.bin", kEarlier);
    const std::string bytes = patternedBytes(9 * kMegabyte + 321, 9);
    std::FILE* stream = createOutputFile("result.bin");
    writeInPieces(stream, bytes);
    commitOutputFile(stream);
    EXPECT_TRUE(readFile("result.bin") == bytes);
    EXPECT_EQ(namesIn(scratch.path()), std::vector<std::string>{"result.bin"});
}

// The eight files of a blob set are written in turn, each through blocks of its own.
TEST_P(WriteBehind, FilesWrittenInTurnEachGetTheirOwnBytes) {
    ScratchDirectory scratch;
    std::vector<std::string> contents;
    std::vector<std::FILE*> streams;
    for (std::uint32_t index = 0; index < 8; ++index) {
        contents.push_back(patternedBytes(2 * kMegabyte + index * 1000, index + 2));
        streams.push_back(createOutputFile("part" + std::to_string(index) + ".bin"));
    }
    constexpr std::size_t kPiece = 65536 + 3;
    for (std::size_t at = 0; at < contents.back().size(); at += kPiece) {
        for (std::size_t index = 0; index < streams.size(); ++index) {
            if (at < contents[index].size()) {
                writeChecked(streams[index], contents[index].data() + at, std::min(kPiece, contents[index].size() - at));
            }
        }
    }
    commitOutputFiles(streams);
    for (std::size_t index = 0; index < streams.size(); ++index) {
        EXPECT_TRUE(readFile("part" + std::to_string(index) + ".bin") == contents[index]) << index;
    }
}

TEST_P(WriteBehind, NoThreadOutlivesTheCommitOrTheDiscard) {
    ScratchDirectory scratch;
    const std::size_t threadsBefore = threadsOfThisProcess();
    std::FILE* first = createOutputFile("first.bin");
    std::FILE* second = createOutputFile("second.bin");
    writeInPieces(first, patternedBytes(3 * kMegabyte, 3));
    writeInPieces(second, patternedBytes(3 * kMegabyte, 4));
    EXPECT_EQ(threadsOfThisProcess(), threadsBefore + 1);  // one writer for both
    commitOutputFile(first);
    EXPECT_EQ(threadsOfThisProcess(), threadsBefore + 1);  // the second file still needs it
    discardOutputFiles();
    EXPECT_EQ(threadsOfThisProcess(), threadsBefore);
    std::FILE* third = createOutputFile("third.bin");
    writeInPieces(third, patternedBytes(3 * kMegabyte, 5));
    commitOutputFile(third);
    EXPECT_EQ(threadsOfThisProcess(), threadsBefore);
    EXPECT_EQ(namesIn(scratch.path()), (std::vector<std::string>{"first.bin", "third.bin"}));
}

// The first megabytes of a run go straight to the files; the writer starts only past them,
// and the files' bytes stay in order across the change.
TEST_P(WriteBehind, TheWriterStartsOnlyOnceTheRunHasWrittenItsFirstMegabytes) {
    ScratchDirectory scratch;
    useWriteBehind(true, 4 * kMegabyte);
    const std::size_t threadsBefore = threadsOfThisProcess();
    const std::string first = patternedBytes(3 * kMegabyte, 7);
    const std::string second = patternedBytes(5 * kMegabyte + 17, 8);
    std::FILE* small = createOutputFile("small.bin");
    std::FILE* large = createOutputFile("large.bin");
    writeInPieces(small, first);
    EXPECT_EQ(threadsOfThisProcess(), threadsBefore);
    commitOutputFile(small);
    writeInPieces(large, second);
    EXPECT_EQ(threadsOfThisProcess(), threadsBefore + 1);
    commitOutputFile(large);
    EXPECT_EQ(threadsOfThisProcess(), threadsBefore);
    EXPECT_TRUE(readFile("small.bin") == first);
    EXPECT_TRUE(readFile("large.bin") == second);
}

// Streams written in place keep their order with whatever else writes there: no writer thread.
TEST(WriteBehindStreams, AStreamWrittenInPlaceStaysSynchronous) {
    useWriteBehind(true, 0);
    const std::size_t threadsBefore = threadsOfThisProcess();
    std::FILE* stream = createOutputFile("/dev/null");
    writeInPieces(stream, patternedBytes(3 * kMegabyte, 6));
    EXPECT_EQ(threadsOfThisProcess(), threadsBefore);
    commitOutputFile(stream);
    resetWriteBehind();
}

// A fatal error of the run while blocks wait for the writer: nothing left, nothing hanging.
TEST_P(WriteBehind, AFatalErrorWhileBlocksAreQueuedLeavesNoTrace) {
    ScratchDirectory scratch;
    testing::writeFile("result.bin", kEarlier);
    const std::size_t threadsBefore = threadsOfThisProcess();
    std::FILE* stream = createOutputFile("result.bin");
    writeInPieces(stream, patternedBytes(20 * kMegabyte, 7));
    const auto outcome = runCatchingFatal([] { fatalError("Something went wrong"); });
    EXPECT_TRUE(outcome.fatal);
    discardOutputFiles();  // as the run does on its way out
    EXPECT_EQ(readFile("result.bin"), kEarlier);
    EXPECT_EQ(namesIn(scratch.path()), std::vector<std::string>{"result.bin"});
    EXPECT_EQ(threadsOfThisProcess(), threadsBefore);
}

// The run's own signals while blocks wait for the writer: the temporary file goes, then the
// signal ends the process as before.
TEST_P(WriteBehind, ASignalWhileBlocksAreQueuedRemovesTheTemporaryFile) {
    for (const int signalNumber : {SIGTERM, SIGINT}) {
        ScratchDirectory scratch;
        testing::writeFile("result.bin", kEarlier);
        const pid_t child = ::fork();
        if (child == 0) {
            std::signal(signalNumber, SIG_DFL);
            removeOutputFilesOnSignals();
            std::FILE* stream = createOutputFile("result.bin");
            writeInPieces(stream, patternedBytes(20 * kMegabyte, 8));
            ::kill(::getpid(), signalNumber);  // to the process, as from outside
            ::pause();
            ::_exit(0);  // not reached
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signalNumber) << signalNumber;
        EXPECT_EQ(readFile("result.bin"), kEarlier);
        EXPECT_EQ(namesIn(scratch.path()), std::vector<std::string>{"result.bin"}) << signalNumber;
    }
}

// ---- rejects with this message ----

// The writer thread meets the failure; the run learns of it at a later block.
TEST_P(WriteBehind, RejectsAWriteThatFailedBehindTheRunWhileWriting) {
    ScratchDirectory scratch;
    testing::writeFile("result.bin", kEarlier);
    const std::size_t threadsBefore = threadsOfThisProcess();
    FatalOutcome outcome;
    {
        const FileSizeLimit limit(kMegabyte + kMegabyte / 2);
        std::FILE* stream = createOutputFile("result.bin");
        outcome = runCatchingFatal([&] { writeInPieces(stream, patternedBytes(40 * kMegabyte, 9)); });
        discardOutputFiles();
    }
    EXPECT_TRUE(outcome.fatal);
    EXPECT_EQ(outcome.output, framedError("Can't continue writing outputfile [result.bin]: File too large"));
    EXPECT_EQ(readFile("result.bin"), kEarlier);
    EXPECT_EQ(namesIn(scratch.path()), std::vector<std::string>{"result.bin"});
    EXPECT_EQ(threadsOfThisProcess(), threadsBefore);
}

// A failure in the last blocks shows when the file is committed, in the file's own words,
// and the whole group is left as it was.
TEST_P(WriteBehind, RejectsAWriteThatFailedBehindTheRunAtTheCommit) {
    ScratchDirectory scratch;
    testing::writeFile("second.bin", kEarlier);
    FatalOutcome outcome;
    {
        const FileSizeLimit limit(2 * kMegabyte);
        std::vector<std::FILE*> streams;
        for (const char* name : {"first.bin", "second.bin"}) {
            streams.push_back(createOutputFile(name, "Cannot write file"));
        }
        writeInPieces(streams[0], patternedBytes(kMegabyte, 10));
        writeInPieces(streams[1], patternedBytes(2 * kMegabyte + 1, 11));
        outcome = runCatchingFatal([&] { commitOutputFiles(streams); });
    }
    EXPECT_TRUE(outcome.fatal);
    EXPECT_EQ(outcome.output, framedError("Cannot write file [second.bin]: File too large"));
    EXPECT_EQ(readFile("second.bin"), kEarlier);
    EXPECT_EQ(namesIn(scratch.path()), std::vector<std::string>{"second.bin"});
}

}  // namespace
}  // namespace arborist
