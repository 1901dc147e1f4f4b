/*
 * Tests pending files, which are written first and appear under their final name only when
 * published. A file made by createPendingFile is filled through a FileWriter on its descriptor.
 * publishPendingFile then puts it in place, replacing any file of that name, and
 * discardPendingFile leaves nothing behind. A missing output folder ends the run with the system's
 * reason.
 */
#include "mesh_formats/complete_file.h"

#include "driver/run_settings.h"
#include "mesh_formats/file_writer.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

namespace arborist {
namespace {

// Binds a FileWriter to the pending file's descriptor and path, writes the text and flushes it, so
// the bytes are in the file before it is published.
void writeText(const PendingFile& file, const std::string& text) {
    FileWriter writer;
    startFileWriter(writer, file.descriptor, file.path);
    putText(writer, text);
    flushFileWriter(writer);
}

// ---- writes correctly ----

TEST(CompleteFile, AppearsUnderItsNameOnlyOnceComplete) {
    testing::ScratchDirectory scratch;
    PendingFile file = createPendingFile("picture.glb");
    writeText(file, "complete");
    // Until it is published the written file does not appear in the scratch directory at all.
    EXPECT_TRUE(std::filesystem::is_empty(scratch.path()));
    publishPendingFile(file);
    EXPECT_EQ(testing::readFile(scratch.file("picture.glb")), "complete");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(scratch.path()), {}), 1);
    // Publishing gives up the descriptor, leaving -1 in the pending file.
    EXPECT_EQ(file.descriptor, -1);
}

TEST(CompleteFile, ReplacesAFileOfItsNameInOneStep) {
    testing::ScratchDirectory scratch;
    testing::writeFile(scratch.file("plant.stl"), "old");
    PendingFile file = createPendingFile("plant.stl");
    writeText(file, "new");
    // The old content stays readable up to the moment of publishing.
    EXPECT_EQ(testing::readFile(scratch.file("plant.stl")), "old");
    publishPendingFile(file);
    EXPECT_EQ(testing::readFile(scratch.file("plant.stl")), "new");
}

TEST(CompleteFile, AnUnfinishedFileAndTheScratchFilesLeaveNothing) {
    testing::ScratchDirectory scratch;
    PendingFile file = createPendingFile("plant.ply");
    writeText(file, "half");
    // A scratch file is opened and closed as well, to check that it also leaves no entry in the
    // directory.
    const int spill = createScratchFile("plant.ply");
    ASSERT_GE(spill, 0);
    ::close(spill);
    discardPendingFile(file);
    discardPendingFile(file);  // twice does nothing more
    EXPECT_TRUE(std::filesystem::is_empty(scratch.path()));
}

// ---- rejects with this message ----

TEST(CompleteFile, AFolderThatDoesNotExistStopsTheRunWithTheReason) {
    testing::ScratchDirectory scratch;
    // The settings are reset before and after, so the outputPathGiven flag set here does not reach
    // other tests.
    runSettings = RunSettings{};
    runSettings.outputPathGiven = true;
    const testing::FatalOutcome outcome = testing::runCatchingFatal([] { createPendingFile("missing/plant.glb"); });
    EXPECT_TRUE(outcome.fatal);
    EXPECT_EQ(outcome.output, testing::framedError("Cannot open file [missing/plant.glb]: No such file or directory"));
    runSettings = RunSettings{};
}

}  // namespace
}  // namespace arborist
