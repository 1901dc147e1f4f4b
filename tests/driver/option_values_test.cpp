/*
 * Tests parseNumber, which reads a number from the start of option text into a float or integer
 * and reports whether the whole text, only its start or nothing parsed. It also tests the option
 * readers built on it: they fall back to the parsed start or to the field's current value and warn
 * on standard error only.
 */
#include "driver/option_values.h"

#include "driver/run.h"
#include "driver/run_settings.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <string>

namespace arborist {
namespace {

using testing::CommandLine;

TEST(OptionValues, ParseTheNumberAtTheStartOfTheText) {
    struct Case {
        const char* text;
        NumberParse parse;
        // Whole means the text, spaces around it included, is a single number; Start means a
        // number begins the text and other characters follow; Nothing leaves the value untouched.
        float value;  // 99 when nothing parses: the value is left as it was
    };
    const Case cases[] = {
        {"3", NumberParse::Whole, 3},       {"-2.5", NumberParse::Whole, -2.5f},
        {" 3", NumberParse::Whole, 3},      {"3 ", NumberParse::Whole, 3},
        {"1e3", NumberParse::Whole, 1000},  {"3abc", NumberParse::Start, 3},
        {"3,5", NumberParse::Start, 3},     {"3 4", NumberParse::Start, 3},
        {"x", NumberParse::Nothing, 99},    {"", NumberParse::Nothing, 99},
        {".", NumberParse::Nothing, 99},
    };
    for (const Case& c : cases) {
        float value = 99;
        EXPECT_EQ(parseNumber(c.text, value), c.parse) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
    }
    // For an integer target "2.5" gives Start with 2, since the fraction is left over as text.
    long count = 7;
    EXPECT_EQ(parseNumber("2.5", count), NumberParse::Start);
    EXPECT_EQ(count, 2);
    short mutations = 7;
    EXPECT_EQ(parseNumber("many", mutations), NumberParse::Nothing);
    EXPECT_EQ(mutations, 7);
}

TEST(OptionValues, ReadingAnOptionWarnsOnStandardErrorOnly) {
    // -t gets a number followed by letters, -p an attached negative count, and -a a word with no
    // number at all; -r is never given.
    CommandLine commandLine({"arborist", "-t", "0.5mm", "-p-5", "-a", "thirty", "tree"});
    testing::startRun(commandLine);
    ::testing::internal::CaptureStderr();
    float thickness = 0;
    int32_t limit = 500000;
    float angle = 25;
    const std::string printed = testing::captureOutput([&] {
        EXPECT_TRUE(readOptionNumber('t', thickness));
        // The warning shows -5 read as an unsigned 32-bit count, 2^32 - 5 = 4294967291, yet limit
        // itself holds -5.
        EXPECT_TRUE(readObjectLimit('p', limit));
        EXPECT_TRUE(readOptionNumber('a', angle));
        // An absent option returns false and leaves angle as it was.
        EXPECT_FALSE(readOptionNumber('r', angle));
    });
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "Warning: option -t: 0.5mm is not a number; 0.5 is used instead\n"
              "Warning: option -p: -5 is not a count; 4294967291 is used instead\n"
              "Warning: option -a: thirty is not a number; 25 is used instead\n");
    EXPECT_EQ(printed, "");
    EXPECT_EQ(thickness, 0.5f);
    EXPECT_EQ(limit, -5);
    EXPECT_EQ(angle, 25.0f);
}

}  // namespace
}  // namespace arborist
