/*
 * Walks strings into the Southampton Archive output and checks the morphology lines it writes: the
 * soma line, compartment indices, parents, types and radii. walkSwc runs walkString in the current
 * scratch directory, with growthModelSettings or the given settings, and reads output.swc back.
 * parseSwc splits that file into SwcLine records. In these cases the compartment type is the
 * colour less one, and colour 2 draws no lines.
 */
#include "turtle/compartments.h"

#include "driver/run_settings.h"
#include "support/test_support.h"
#include "turtle/walk_support.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace arborist {
namespace {

using testing::readFile;
using testing::parseSwc;
using testing::walkString;

// The settings of the growth-model road: 45 degrees, steps of 1, thickness 1.
void growthModelSettings() {
    runSettings.angle = 0.7853982f;
    runSettings.segmentLength = 1.0f;
    // Z steps by the half segment length, as RadiiOfFAndZ shows when it sets 7.
    runSettings.halfSegmentLength = 0.0f;
    runSettings.thickness = 1.0f;
    // The soma line's radius is half of this diameter: 6.
    runSettings.somaDiameter = 12.0f;
}

std::string walkSwc(const std::string& lString, const std::function<void()>& configure = growthModelSettings) {
    walkString(lString, OutputFormat::SouthamptonArchive, configure);
    return readFile("output.swc");
}

TEST(Compartments, TheSomaLineComesAtTheFirstColourOtherThanTheSomas) {
    testing::ScratchDirectory scratch;
    const std::string file = walkSwc("c(2)[FFF]c(3)[>(45)+(30)z(5)F(10)F(10)]");
    // The soma line comes first, at the origin, with radius 6 and parent -1. The three F's in
    // colour 2 write no lines.
    EXPECT_EQ(file.substr(0, file.find('\n') + 1), "1 1 0.000000 0.000000 0.000000 6.000000 -1\n");
    const auto lines = parseSwc(file);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1].index, 2);
    EXPECT_EQ(lines[1].type, 2);
    EXPECT_EQ(lines[1].parent, 1);
    EXPECT_EQ(lines[2].index, 3);
    EXPECT_EQ(lines[2].type, 2);
    EXPECT_EQ(lines[2].parent, 2);
    EXPECT_DOUBLE_EQ(lines[1].radius, 5.0);  // F(10) at thickness 1
    // z(5) then F(10): the first compartment ends 15 from the soma's centre.
    const testing::SwcLine& first = lines[1];
    EXPECT_NEAR(first.x * first.x + first.y * first.y + first.z * first.z, 225.0, 1e-3);
}

TEST(Compartments, ParentsFollowTheBranches) {
    struct Case {
        std::string lString;
        std::vector<int> parents;
        std::vector<int> types;
    };
    const Case cases[] = {
        {"c(4)FF[F]F", {-1, 1, 2, 3, 3}, {1, 3, 3, 3, 3}},
        {"c(4)F[c(5)F]F", {-1, 1, 1, 2}, {1, 3, 4, 4}},       // ']' restores the parent, not the type
        {"c(3)[c(4)F]F", {-1, 1, 1}, {1, 3, 3}},
        {"c(3)FFc(4)F", {-1, 1, 2, 1}, {1, 2, 2, 3}},         // a second tree hangs from the soma
        {"[c(3)]F", {-1, 1}, {1, 2}},                          // a parent saved before the soma line
    };
    for (const Case& c : cases) {
        testing::ScratchDirectory scratch;
        const auto lines = parseSwc(walkSwc(c.lString));
        ASSERT_EQ(lines.size(), c.parents.size()) << c.lString;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            EXPECT_EQ(lines[i].index, static_cast<int>(i) + 1) << c.lString;
            EXPECT_EQ(lines[i].parent, c.parents[i]) << c.lString << " line " << i;
            EXPECT_EQ(lines[i].type, c.types[i]) << c.lString << " line " << i;
        }
    }
}

TEST(Compartments, RadiiOfFAndZ) {
    testing::ScratchDirectory scratch;
    const std::string file = walkSwc("c(3)F(10)ZF(0)", [] {
        growthModelSettings();
        runSettings.thickness = 0.3f;
        runSettings.halfSegmentLength = 7.0f;
    });
    std::istringstream lines(file);
    std::string soma, f, z, zero;
    std::getline(lines, soma);
    std::getline(lines, f);
    std::getline(lines, z);
    std::getline(lines, zero);
    // An F's radius is length x thickness / 2, so 10 x 0.3 / 2 = 1.5. Z steps the half segment 7,
    // to z = 17, with radius 0.15, half the thickness.
    EXPECT_EQ(f, "2 2 0.000000 0.000000 10.000000 1.500000 1");
    EXPECT_EQ(z, "3 2 0.000000 0.000000 17.000000 0.150000 2");
    EXPECT_EQ(zero, "4 2 0.000000 0.000000 17.000000 0.000000 3");  // a zero-length F
}

TEST(Compartments, NothingWithoutAColourCommand) {
    testing::ScratchDirectory scratch;
    EXPECT_EQ(walkSwc("F[+F]F"), "");
}

TEST(Compartments, AnLsRunHasASomaOfRadiusZero) {
    testing::ScratchDirectory scratch;
    const std::string file = walkSwc("c(3)F", [] {});
    // Left at the defaults, the soma has radius 0, and 'F' steps 100 at thickness 0.1, giving
    // radius 5.
    EXPECT_EQ(file, "1 1 0.000000 0.000000 0.000000 0.000000 -1\n2 2 0.000000 0.000000 100.000000 5.000000 1\n");
}

TEST(Compartments, IndicesAndParentsGoPast32767) {
    testing::ScratchDirectory scratch;
    // 40000 compartments plus the soma line, so indices and parents must go beyond the 16-bit
    // range.
    const auto lines = parseSwc(walkSwc("c(3)" + std::string(40000, 'F')));
    ASSERT_EQ(lines.size(), 40001u);
    EXPECT_EQ(lines.back().index, 40001);
    EXPECT_EQ(lines.back().parent, 40000);
}

}  // namespace
}  // namespace arborist
