/*
 * Checks the palette in three ways. Every col_N declared in arborist.inc must equal the kPalette
 * entry exactly, and every entry must be declared. Colour numbers map onto the entries modulo the
 * palette size, with negative numbers wrapping. srgbByte must turn linear intensities into bytes
 * that never decrease.
 */
#include "mesh_formats/palette.h"

#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>
#include <string>

namespace arborist {
namespace {

// ---- reads correctly ----

TEST(Palette, IsTheColoursOfTheSceneInclude) {
    const std::string include = testing::readFile(testing::example("arborist.inc"));
    // Groups 2 to 4 are compared as floats parsed from the text, so the table has to hold the
    // values the include file spells out.
    const std::regex declaration(R"(#declare col_(\d+) = rgb <([^,]+), ([^,]+), ([^>]+)>;)");
    bool seen[kPaletteSize] = {};
    for (auto match = std::sregex_iterator(include.begin(), include.end(), declaration);
         match != std::sregex_iterator(); ++match) {
        const int number = std::stoi((*match)[1]);
        // ASSERT stops the test before a number past the table can write outside seen.
        ASSERT_LT(number, kPaletteSize);
        seen[number] = true;
        EXPECT_EQ(kPalette[number].red, std::strtof((*match)[2].str().c_str(), nullptr)) << "col_" << number;
        EXPECT_EQ(kPalette[number].green, std::strtof((*match)[3].str().c_str(), nullptr)) << "col_" << number;
        EXPECT_EQ(kPalette[number].blue, std::strtof((*match)[4].str().c_str(), nullptr)) << "col_" << number;
    }
    for (int number = 0; number < kPaletteSize; ++number) {
        EXPECT_TRUE(seen[number]) << "arborist.inc declares no col_" << number;
    }
}

TEST(Palette, ColourNumbersWrapRoundTheSixteenEntries) {
    // Worked cases: -3 + 16 = 13, 32767 = 2047 x 16 + 15 and -32768 = -2048 x 16, so the whole
    // int16_t range lands inside the entries.
    const struct {
        int16_t colour;
        int entry;
    } cases[] = {{0, 0}, {2, 2}, {15, 15}, {16, 0}, {18, 2}, {-1, 15}, {-3, 13}, {-16, 0}, {32767, 15}, {-32768, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(paletteIndexOf(c.colour), c.entry) << c.colour;
    }
    EXPECT_EQ(materialName(2), "col_2");
}

TEST(Palette, LinearIntensitiesBecomeTheBytesOfTheSrgbCurve) {
    // On the curve 0.5 is 187.52 of 255, 0.214 is 127.49 and 0.2159 is 128.01; below
    // 0.0031308 the curve is a line of slope 12.92.
    const struct {
        float linear;
        int byte;
    } cases[] = {{0.0f, 0},   {-1.0f, 0},     {1.0f, 255},    {2.0f, 255},      {0.5f, 188},
                 {0.214f, 127}, {0.2159f, 128}, {0.0031308f, 10}, {0.00015f, 0}, {0.00016f, 1}};
    // Inputs are clamped to 0..1. On the line part, 0.0031308 x 12.92 x 255 = 10.3 gives 10,
    // 0.00016 gives 0.527 and rounds to 1, and 0.00015 gives 0.494 and rounds to 0.
    for (const auto& c : cases) {
        EXPECT_EQ(srgbByte(c.linear), c.byte) << c.linear;
    }
    // A sweep of 1001 steps from 0 to 1 catches any drop where the line joins the curve.
    int previous = 0;
    for (int step = 0; step <= 1000; ++step) {
        const int byte = srgbByte(static_cast<float>(step) / 1000.0f);
        EXPECT_GE(byte, previous);
        previous = byte;
    }
}

}  // namespace
}  // namespace arborist
