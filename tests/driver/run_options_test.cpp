/*
 * Tests readRunOptions, which reads the scanned command line into the global runSettings, seeds
 * the generator when the options say so and returns which neuron models were selected. readWith
 * installs the command line with startRun and drops what the read prints, so each test checks only
 * the fields.
 */
#include "driver/run.h"

#include "distributions/random.h"
#include "driver/run_settings.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

namespace arborist {
namespace {

using testing::CommandLine;

ModelSelectors readWith(CommandLine& commandLine) {
    testing::startRun(commandLine);
    ModelSelectors models;
    // What readRunOptions prints is captured and dropped.
    testing::captureOutput([&] { models = readRunOptions(); });
    return models;
}

TEST(RunOptions, StartFromTheirInitialValues) {
    CommandLine commandLine({"arborist", "tree"});
    readWith(commandLine);
    const RunSettings& s = runSettings;
    EXPECT_EQ(s.minThickness, 0.0f);
    EXPECT_EQ(s.polygonLimit, 500000);
    // -S is read in kilobytes and stored in bytes: the default 2097152 is 2048 × 1024, and -S 4096
    // below gives 4194304 = 4096 × 1024.
    EXPECT_EQ(s.stringSize, 2097152);
    EXPECT_FALSE(s.baseElementEnabled);
    EXPECT_FALSE(s.tildeAmountGiven);
    EXPECT_FALSE(s.seedGiven);
    EXPECT_EQ(s.seed, 0.0f);
}

TEST(RunOptions, ReadEachOptionIntoItsField) {
    CommandLine commandLine({"arborist", "-t", "0.5", "-p", "77", "-S", "4096", "-X", "leaf", "-i",
                             "-d3RVTBObvc", "-s", "5", "tree"});
    readWith(commandLine);
    const RunSettings& s = runSettings;
    EXPECT_EQ(s.minThickness, 0.5f);
    EXPECT_EQ(s.polygonLimit, 77);
    EXPECT_EQ(s.stringSize, 4194304);
    EXPECT_TRUE(s.baseElementEnabled);
    EXPECT_EQ(s.baseElementName, "leaf");
    // Each letter of the group "-d3RVTBObvc" sets its own output flag, and all of them end up set.
    EXPECT_TRUE(s.linkBaseElements && s.dxfPolyfaceOutput && s.dxf3dFaceOutput && s.rawOutput &&
                s.vrmlOutput && s.swcOutput && s.povMultiBlobOutput && s.blbOutput &&
                s.povBlobOutput && s.povObjectOutput && s.povIncludeFiles);
    EXPECT_TRUE(s.seedGiven);
    EXPECT_EQ(s.seed, 5.0f);
}

TEST(RunOptions, PovAndBlobFormatsEnableTheBaseElementWithoutAName) {
    // Each of these formats turns the base element on, but only -X gives it a name.
    for (const char* option : {"-v", "-b", "-B", "-O"}) {
        CommandLine commandLine({"arborist", option, "tree"});
        readWith(commandLine);
        EXPECT_TRUE(runSettings.baseElementEnabled) << option;
        EXPECT_EQ(runSettings.baseElementName, "") << option;
    }
}

// Text that does not parse at all leaves both defaults in place.
TEST(RunOptions, AnArgumentThatDoesNotParseLeavesTheField) {
    CommandLine commandLine({"arborist", "-t", "thin", "-p", "many", "tree"});
    readWith(commandLine);
    EXPECT_EQ(runSettings.minThickness, 0.0f);
    EXPECT_EQ(runSettings.polygonLimit, 500000);
}

TEST(RunOptions, TildeOrTAmountSeedTheGeneratorWithZero) {
    for (const char* option : {"-L", "-P"}) {
        CommandLine commandLine({"arborist", option, "3", "tree"});
        readWith(commandLine);
        // 38 is the first value after seeding with 0, the same as in the variates tests, so either
        // option seeds with 0.
        EXPECT_EQ(nextRandom(), 38) << option;
    }
}

TEST(RunOptions, ModelSelectorsAreRecorded) {
    // Grouped model letters: -H and -Y are set, -M is not given.
    CommandLine commandLine({"arborist", "-HY", "params"});
    const ModelSelectors models = readWith(commandLine);
    EXPECT_FALSE(models.burke);
    EXPECT_TRUE(models.hillman);
    EXPECT_TRUE(models.tamori);
}

TEST(RunOptions, RejectAStringSizeThatIsNotAPositiveNumber) {
    // "-S-5" is written as one word with the value attached; the other sizes are a separate word
    // after -S.
    for (const char* size : {"abc", "0", "-S-5"}) {
        CommandLine commandLine = std::string(size) == "-S-5"
                                      ? CommandLine({"arborist", "-S-5", "tree"})
                                      : CommandLine({"arborist", "-S", size, "tree"});
        testing::startRun(commandLine);
        const auto outcome = testing::runCatchingFatal([] { readRunOptions(); });
        EXPECT_TRUE(outcome.fatal) << size;
        // Each size ends the run with the same message, whatever the text.
        EXPECT_NE(outcome.output.find("of option -S is not a positive number of Kbytes"),
                  std::string::npos)
            << outcome.output;
    }
}

}  // namespace
}  // namespace arborist
