#include "output/blob_lines.h"

#include "driver/console.h"
#include "driver/run.h"
#include "output/atomic_output.h"
#include "output/output_files.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace arborist {
namespace {

using testing::framedError;
using testing::namesIn;
using testing::readFile;
using testing::runCatchingFatal;
using testing::ScratchDirectory;
using testing::threadsOfThisProcess;

// Segment starts of every size the walk meets (with zeros, negative zeros and numbers that
// take the exponent form), and radii that often repeat, as neighbouring segments' lengths do.
std::vector<BlobLine> lines(std::size_t count, std::uint32_t seed) {
    std::vector<BlobLine> made(count);
    std::uint32_t state = seed;
    const auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        return state;
    };
    const float scales[] = {0.0f, -0.0f, 1e-6f, 0.37f, 12.5f, 4096.0f, 3.0e5f, 2.5e7f};
    const auto coordinate = [&] {
        const float unit = static_cast<float>(next() >> 8) / 16777216.0f - 0.5f;
        return unit * scales[next() % std::size(scales)];
    };
    float radius = 100.0f;
    for (BlobLine& line : made) {
        line.from = {coordinate(), coordinate(), coordinate()};
        if (next() % 4 == 0) {
            radius = static_cast<float>(next() % 100000) / 997.0f;
        }
        line.radius = radius;
    }
    return made;
}

class BlobLines : public ::testing::Test {
protected:
    void SetUp() override { resetProcessState(); }
    void TearDown() override { resetProcessState(); }
};

// Writes the lines into the files, the i-th line into the file i modulo their number, and
// puts the files in place.
void writeLines(const std::vector<BlobLine>& made, const std::vector<std::string>& names) {
    std::vector<std::FILE*> streams;
    for (const std::string& name : names) {
        streams.push_back(createOutputFile(name));
    }
    for (std::size_t i = 0; i < made.size(); ++i) {
        BlobLine line = made[i];
        line.stream = streams[i % streams.size()];
        writeBlobLine(line.stream, line.from, line.radius);
    }
    finishBlobLines();
    commitOutputFiles(streams);
}

// ---- writes correctly ----

TEST_F(BlobLines, TheThreadWritesWhatWritingAtOnceWrites) {
    struct Case {
        OutputFormat format;
        int files;
    };
    const Case cases[] = {{OutputFormat::PovBlob, 1}, {OutputFormat::BlobSculptor, 1}, {OutputFormat::PovBlobSet, 8}};
    const std::vector<BlobLine> made = lines(150000, 11);
    for (const Case& one : cases) {
        ScratchDirectory scratch;
        outputState.format = one.format;
        for (const bool threaded : {false, true}) {
            useBlobLineThread(threaded, 1000);
            std::vector<std::string> names;
            for (int file = 0; file < one.files; ++file) {
                names.push_back((threaded ? "thread" : "at_once") + std::to_string(file));
            }
            writeLines(made, names);
        }
        for (int file = 0; file < one.files; ++file) {
            const std::string atOnce = readFile("at_once" + std::to_string(file));
            EXPECT_GT(atOnce.size(), 150000u / static_cast<unsigned>(one.files) * 20);
            // Compared whole: a mismatch would print megabytes.
            EXPECT_TRUE(readFile("thread" + std::to_string(file)) == atOnce) << file;
        }
    }
}

TEST_F(BlobLines, TheLinesOfEachFormatReadAsTheSceneTheyDescribe) {
    const BlobLine line{nullptr, {1.5f, -20.25f, 300000.0f}, 0.125f};
    RepeatedFloatG memo;
    char text[kBlobLineRoom];
    const auto textOf = [&](OutputFormat format) {
        return std::string(text, putBlobLineText(text, format, line, memo));
    };
    // The vertical axis second: x, z, y.
    EXPECT_EQ(textOf(OutputFormat::PovBlob), "component 1.0 0.125 <1.5, 300000, -20.25>\n");
    EXPECT_EQ(textOf(OutputFormat::PovBlobSet), "component 1.0 0.125 <1.5, 300000, -20.25>\n");
    EXPECT_EQ(textOf(OutputFormat::BlobSculptor), "Sphere = 1.5 300000 -20.25 1.0 0.125\n");
}

// The thread starts only once a run has written its first lines at once, and no thread
// outlives the finish, or the abandon of lines still queued.
TEST_F(BlobLines, TheThreadLivesOnlyWhileLinesAreHandedToIt) {
    ScratchDirectory scratch;
    outputState.format = OutputFormat::PovBlob;
    const std::vector<BlobLine> made = lines(200000, 12);
    const std::size_t threadsBefore = threadsOfThisProcess();
    useBlobLineThread(true, 5000);
    for (const bool finished : {true, false}) {
        std::FILE* stream = createOutputFile("blob.pov");
        for (std::size_t i = 0; i < 5000 + made.size(); ++i) {
            BlobLine line = made[i % made.size()];
            line.stream = stream;
            writeBlobLine(line.stream, line.from, line.radius);
            if (i + 1 == 5000) {
                EXPECT_EQ(threadsOfThisProcess(), threadsBefore);
            }
        }
        EXPECT_EQ(threadsOfThisProcess(), threadsBefore + 1);
        if (finished) {
            finishBlobLines();
            commitOutputFile(stream);
        } else {
            abandonBlobLines();
            discardOutputFiles();
        }
        EXPECT_EQ(threadsOfThisProcess(), threadsBefore) << finished;
    }
    EXPECT_EQ(namesIn(scratch.path()), std::vector<std::string>{"blob.pov"});
}

// Standard output, a pipe or a device is written in place: its lines keep their order with
// whatever else the run writes there, so no thread takes them.
TEST_F(BlobLines, AStreamWrittenInPlaceKeepsItsLinesOnTheWalksThread) {
    outputState.format = OutputFormat::PovBlob;
    useBlobLineThread(true, 0);
    const std::size_t threadsBefore = threadsOfThisProcess();
    std::FILE* stream = createOutputFile("/dev/null");
    for (BlobLine line : lines(50000, 14)) {
        line.stream = stream;
        writeBlobLine(line.stream, line.from, line.radius);
    }
    EXPECT_EQ(threadsOfThisProcess(), threadsBefore);
    finishBlobLines();
    commitOutputFile(stream);
}

// ---- rejects with this message ----

// A write that fails on the thread ends the run in the words of a failed write, the
// thread stopped and the earlier file untouched.
TEST_F(BlobLines, AWriteThatFailsOnTheThreadEndsTheRunAsAFailedWrite) {
    const std::vector<BlobLine> made = lines(100000, 13);
    outputState.format = OutputFormat::PovBlob;
    for (const bool threaded : {false, true}) {
        ScratchDirectory scratch;
        testing::writeFile("blob.pov", "earlier\n");
        const std::size_t threadsBefore = threadsOfThisProcess();
        useBlobLineThread(threaded, 0);
        std::FILE* stream = createOutputFile("blob.pov");
        testing::fillDiskUnder(stream);
        const auto outcome = runCatchingFatal([&] {
            for (BlobLine line : made) {
                line.stream = stream;
                writeBlobLine(line.stream, line.from, line.radius);
            }
            finishBlobLines();
            commitOutputFile(stream);
        });
        EXPECT_TRUE(outcome.fatal) << threaded;
        EXPECT_EQ(outcome.output,
                  framedError("Can't continue writing outputfile [blob.pov]: No space left on device"))
            << threaded;
        EXPECT_EQ(threadsOfThisProcess(), threadsBefore) << threaded;
        abandonBlobLines();
        discardOutputFiles();
        EXPECT_EQ(readFile("blob.pov"), "earlier\n");
        EXPECT_EQ(namesIn(scratch.path()), std::vector<std::string>{"blob.pov"});
    }
}

}  // namespace
}  // namespace arborist
