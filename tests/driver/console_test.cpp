/*
 * Checks the console routines by capturing what they print: printMessage formatting at and past
 * its message buffer, the frame fatalError puts around a message and its ending of the run, the
 * progress meter's percentage lines, and the file buffer slots. The meter remembers the last
 * percentage it printed across runs, so every meter test calls resetConsole first or relies on
 * that memory on purpose.
 */
#include "driver/console.h"

#include "support/test_support.h"

#include <gtest/gtest.h>

#include <string>

namespace arborist {
namespace {

using testing::captureOutput;
using testing::framedError;
using testing::runCatchingFatal;

TEST(Console, PrintMessageFormatsLikePrintfAndPrintsLongMessagesWhole) {
    EXPECT_EQ(captureOutput([] { printMessage("Objects        : %ld\n", 42L); }),
              "Objects        : 42\n");
    // Longer than the 511 characters of the message buffer: printed whole, line feed and all.
    const std::string longText(600, 'x');
    EXPECT_EQ(captureOutput([&] { printMessage("%s\n", longText.c_str()); }), longText + "\n");
    // Lengths on either side of the 511-character buffer: 510 fits, 511 fills it and 512 overflows
    // it by one, and each must come out unchanged.
    for (const std::size_t length : {510u, 511u, 512u}) {
        const std::string text(length, 'y');
        EXPECT_EQ(captureOutput([&] { printMessage("%s", text.c_str()); }), text) << length;
    }
    // A fatal message past the buffer length is also framed and printed whole.
    EXPECT_EQ(runCatchingFatal([&] { fatalError("%s", longText.c_str()); }).output, framedError(longText));
}

TEST(Console, FatalErrorFramesTheMessageAndEndsTheRun) {
    const auto outcome = runCatchingFatal([] { fatalError("Need arguments\n"); });
    EXPECT_TRUE(outcome.fatal);
    // The message sits after two line feeds and "Error: ", and the output ends with three line
    // feeds, the message's own included.
    EXPECT_EQ(outcome.output, "\n\nError: Need arguments\n\n\n");
    EXPECT_EQ(runCatchingFatal([] { fatalError("Option -%c not known", 'G'); }).output,
              framedError("Option -G not known"));
}

// Starts a meter for total and reports steps 0 to steps - 1, returning everything printed; only a
// percentage that differs from the last one printed is shown.
std::string meterRun(uint32_t total, uint32_t steps) {
    return captureOutput([&] {
        progressStart(total);
        for (uint32_t step = 0; step < steps; ++step) {
            progressStep(step);
        }
    });
}

TEST(Console, ProgressMeterPrintsEachNewPercentageOnce) {
    struct Case {
        uint32_t total;
        uint32_t steps;
        const char* printed;
    };
    // Worked case: total 4 and steps 0 to 4 give 0, 25, 50, 75 and 100 percent; 0 equals the value
    // after resetConsole, so only four frames print, each right-aligned in four columns between
    // carriage returns.
    const Case cases[] = {
        {4, 5, "\r 25%\r\r 50%\r\r 75%\r\r100%\r"},  // five generations
        {2, 3, "\r 50%\r\r100%\r"},                   // three generations
        {0, 1, ""},                                   // one generation: total 0
        {0xFFFFFFFFu, 0, ""},                         // no generation at all
        {400, 4, ""},                                 // steps 0..3 all give 0 percent
    };
    for (const Case& c : cases) {
        // Clears the remembered percentage so every case starts from the same value.
        resetConsole();
        EXPECT_EQ(meterRun(c.total, c.steps), c.printed) << "total " << c.total;
    }
}

TEST(Console, LastPercentageSurvivesAMeterRun) {
    resetConsole();
    meterRun(2, 3);  // ends at 100
    // The previous run ended at 100, so the 0 percent of step 0 is now a change and is printed.
    EXPECT_EQ(meterRun(10, 1), "\r  0%\r");
    // Clearing writes four spaces over the meter's columns between carriage returns.
    EXPECT_EQ(captureOutput(progressClear), "\r    \r");
}

TEST(Console, AllocatingAFilledBufferSlotAllocatesNothing) {
    allocateFileBuffer(1);
    char* first = fileBufferSlots[1];
    ASSERT_NE(first, nullptr);
    // A second allocation of a filled slot keeps the existing buffer instead of replacing it.
    allocateFileBuffer(1);
    EXPECT_EQ(fileBufferSlots[1], first);
}

}  // namespace
}  // namespace arborist
