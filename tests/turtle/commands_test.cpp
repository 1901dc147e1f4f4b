/*
 * Checks how single turtle commands change the shared turtle frame, runSettings and turtleWalk,
 * and what whole strings produce in the output files and on the console. Most tests call
 * startTurtleForCommands to reset those globals and then perform a command string. Every case
 * therefore starts from heading (0,0,1), left (0,-1,0) and up (1,0,0), as the cases that turn
 * nothing show. Output tests run walkString inside a ScratchDirectory and read back output.wrl or
 * the console. The polygon tests parse the VRML point lists, and the meter test rebuilds the
 * expected progress text by stepping the meter itself.
 */
#include "turtle/commands.h"

#include "driver/console.h"
#include "driver/run_settings.h"
#include "output/output_files.h"
#include "support/test_support.h"
#include "turtle/turtle_state.h"
#include "turtle/walk_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace arborist {
namespace {

using testing::countOf;

using testing::perform;
using testing::readFile;
using testing::startTurtleForCommands;
using testing::walkString;

// Compares each component against an absolute tolerance. The default of 1e-6 suits exact quarter
// turns; steps of 100 and degree parameters pass a looser one.
void expectNear(const Vec3& actual, const Vec3& expected, float tolerance = 1e-6f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// --- turning ---

struct TurnCase {
    // The string performed from the start frame, and the three frame vectors expected after it.
    std::string commands;
    Vec3 heading;
    Vec3 left;
    Vec3 up;
};

class Turning : public ::testing::TestWithParam<TurnCase> {};

TEST_P(Turning, FromTheStartFrameByNinetyDegrees) {
    startTurtleForCommands();
    perform(GetParam().commands);
    expectNear(turtle.heading, GetParam().heading);
    expectNear(turtle.left, GetParam().left);
    expectNear(turtle.up, GetParam().up);
}

// '+' and '-' turn about up, '&' and '^' turn about left, and '>' and '<' turn about heading. '|'
// turns heading and left half way round about up. '%%', '||' and '+(30)-(30)' all end where they
// began.
INSTANTIATE_TEST_SUITE_P(
    Cases, Turning,
    ::testing::Values(TurnCase{"+", {0, 1, 0}, {0, 0, 1}, {1, 0, 0}},
                      TurnCase{"-", {0, -1, 0}, {0, 0, -1}, {1, 0, 0}},
                      TurnCase{"&", {-1, 0, 0}, {0, -1, 0}, {0, 0, 1}},
                      TurnCase{"^", {1, 0, 0}, {0, -1, 0}, {0, 0, -1}},
                      TurnCase{">", {0, 0, 1}, {1, 0, 0}, {0, 1, 0}},
                      TurnCase{"<", {0, 0, 1}, {-1, 0, 0}, {0, -1, 0}},
                      TurnCase{"%%", {0, 0, 1}, {0, -1, 0}, {1, 0, 0}},
                      TurnCase{"||", {0, 0, 1}, {0, -1, 0}, {1, 0, 0}},
                      TurnCase{"|", {0, 0, -1}, {0, 1, 0}, {1, 0, 0}},
                      TurnCase{"-3", {0, 0, 1}, {0, -1, 0}, {1, 0, 0}},       // a digit follows: no turn
                      TurnCase{"A(3)Q X", {0, 0, 1}, {0, -1, 0}, {1, 0, 0}},  // not commands
                      TurnCase{"+(30)-(30)", {0, 0, 1}, {0, -1, 0}, {1, 0, 0}}));

TEST(TurningCommands, AParameterTurnsByItsDegreesForThatCommandOnly) {
    startTurtleForCommands();
    const float angle = runSettings.angle;
    perform("-(30)");
    // Thirty degrees from (0,0,1) towards (0,-1,0) gives sin 30 = 0.5 and cos 30 = 0.866.
    expectNear(turtle.heading, Vec3{0, -0.5f, std::sqrt(3.0f) / 2}, 2e-5f);  // 0.017453 per degree
    EXPECT_EQ(runSettings.angle, angle);
    // Given a parameter, ':' multiplies the stored angle by it, and unlike a turn's parameter this
    // change stays.
    perform(":(0.5)");
    EXPECT_EQ(runSettings.angle, angle * 0.5f);
}

// A turn that only symbols the walk ignores separate from the ']' closing its branch is
// left out; the frame and what follows must be as if it were made.
TEST(TurningCommands, ATurnUndoneByItsBranchEndChangesNothingElse) {
    startTurtleForCommands();
    // Nothing inside the branch reads the turned frame before ']' restores it, so the heading
    // afterwards is the start one.
    perform("[+XY(3)]");
    expectNear(turtle.heading, Vec3{0, 0, 1});
    perform("+X]");  // no branch to close: the ']' is ignored and the turn stays
    expectNear(turtle.heading, Vec3{0, 1, 0});
    // A fresh start, because the '+' in "+X]" above left the heading turned.
    startTurtleForCommands();
    perform("[+(90)Xg");  // the step reads the heading: turned before it
    // After 90 degrees about up, the step of the default length 100 along (0,1,0) ends at
    // (0,100,0).
    expectNear(turtle.position, Vec3{0, 100, 0}, 0.01f);  // 0.017453 per degree
    perform("]");
    // The '[' is still open from above, and the inner '[' saves the frame turned by '-', so the
    // heading is (0,-1,0).
    perform("[-AB[");  // an inner branch starts with the turned frame
    expectNear(turtle.heading, Vec3{0, -1, 0});
}

// The walk calls performCommand only for the symbols listed as acting: every other symbol
// must leave the turtle, its settings and the walk as they were.
TEST(TurningCommands, EverySymbolNotListedAsActingDoesNothing) {
    // Every char value except zero; the symbols that actsOnSymbol accepts are skipped.
    for (int code = 1; code < 256; ++code) {
        const char symbol = static_cast<char>(code);
        if (actsOnSymbol(symbol)) {
            continue;
        }
        startTurtleForCommands();
        // A branch, a turn and a step come first, so stack depth, frame and position differ from
        // their start values before the symbol is tried.
        perform("[+g");
        const TurtleState before = turtle;
        const RunSettings settingsBefore = runSettings;
        const int depth = turtleWalk.stackDepth;
        perform(std::string(1, symbol));
        // The floats are compared exactly, because a symbol that does nothing must leave them
        // bit-equal; one component of each vector is checked.
        EXPECT_EQ(turtle.position.x, before.position.x) << code;
        EXPECT_EQ(turtle.heading.y, before.heading.y) << code;
        EXPECT_EQ(turtle.left.z, before.left.z) << code;
        EXPECT_EQ(turtle.up.x, before.up.x) << code;
        EXPECT_EQ(turtle.colour, before.colour) << code;
        EXPECT_EQ(turtle.tropismAmount, before.tropismAmount) << code;
        EXPECT_EQ(runSettings.angle, settingsBefore.angle) << code;
        EXPECT_EQ(runSettings.thickness, settingsBefore.thickness) << code;
        EXPECT_EQ(runSettings.segmentLength, settingsBefore.segmentLength) << code;
        EXPECT_EQ(turtleWalk.stackDepth, depth) << code;
        // A stray symbol may switch on neither fractional mode nor polygon recording.
        EXPECT_FALSE(turtleWalk.fractionalMode) << code;
        EXPECT_FALSE(turtleWalk.inPolygon) << code;
    }
}

// --- scaling ---

TEST(ScalingCommands, ThicknessAngleAndLengths) {
    struct Case {
        std::string commands;
        float thickness;
        float angle;
        float segment;
        float half;
    };
    // The default angle of 90 degrees in radians, computed the same way so that EXPECT_EQ can
    // compare it exactly.
    const float a = static_cast<float>(90 / 180.0 * 3.141592654);
    // The defaults are thickness 0.1, segment 100 and half segment 50. Bare '!' and '?' multiply
    // or divide the thickness by 0.7, ':' and ';' do the same to the angle by 0.9, and ''' and '"'
    // do it to both lengths by 0.9. A parameter replaces the factor, so '!(0.5)' and '?(0.5)' both
    // give 0.05.
    const Case cases[] = {
        {"!(0.5)", 0.05f, a, 100, 50},
        {"?(0.5)", 0.05f, a, 100, 50},
        {"!", 0.1f * 0.7f, a, 100, 50},
        {"?", 0.1f / 0.7f, a, 100, 50},
        {":", 0.1f, a * 0.9f, 100, 50},
        {";", 0.1f, a / 0.9f, 100, 50},
        {"'", 0.1f, a, 100 * 0.9f, 50 * 0.9f},
        {"\"", 0.1f, a, 100 / 0.9f, 50 / 0.9f},
        {"'(2)", 0.1f, a, 200, 100},
        {"[!!'']", 0.1f, a, 100, 50},  // ']' restores what the branch changed
    };
    for (const Case& c : cases) {
        startTurtleForCommands();
        perform(c.commands);
        EXPECT_EQ(runSettings.thickness, c.thickness) << c.commands;
        EXPECT_EQ(runSettings.angle, c.angle) << c.commands;
        EXPECT_EQ(runSettings.segmentLength, c.segment) << c.commands;
        EXPECT_EQ(runSettings.halfSegmentLength, c.half) << c.commands;
    }
}

TEST(ScalingCommands, FractionalModeScalesByTheDepthFraction) {
    startTurtleForCommands([] { runSettings.depthFraction = 0.5f; });
    turtleWalk.fractionalMode = true;
    perform("!(0.8)");  // the parameter becomes 0.4, the factor (0.4 - 1) x 0.5 + 1
    EXPECT_FLOAT_EQ(runSettings.thickness, 0.1f * 0.7f);
    // Bare '!' bends its factor 0.7 the same way: (0.7 - 1) x 0.5 + 1 = 0.85, applied to the 0.07
    // left by the last step.
    perform("!");
    EXPECT_FLOAT_EQ(runSettings.thickness, 0.1f * 0.7f * (1 - 0.3f * 0.5f));
}

// --- moving ---

TEST(MovingCommands, StepsAlongTheHeading) {
    struct Case {
        std::string commands;
        Vec3 position;
    };
    // 'f' moves by the segment length 100, 'z' by the half length 50, and a parameter replaces
    // either. A closed branch returns to where it began, and an unmatched ']' is ignored.
    const Case cases[] = {
        {"f", {0, 0, 100}}, {"g(7)", {0, 0, 7}}, {"z", {0, 0, 50}}, {"z(3)", {0, 0, 3}},
        {"+f", {0, 100, 0}}, {"[[[f]]]", {0, 0, 0}}, {"[+f]f", {0, 0, 100}}, {"]]f", {0, 0, 100}},
    };
    for (const Case& c : cases) {
        startTurtleForCommands();
        perform(c.commands);
        expectNear(turtle.position, c.position, 1e-4f);
    }
}

TEST(MovingCommands, AStepInFractionalModeIsScaledTwice) {
    startTurtleForCommands([] { runSettings.depthFraction = 0.5f; });
    turtleWalk.fractionalMode = true;
    // readParameter halves 10 to 5, and the step halves that again to 2.5; the stored segment
    // length stays 100.
    perform("g(10)");
    expectNear(turtle.position, Vec3{0, 0, 2.5f}, 0);
    EXPECT_EQ(runSettings.segmentLength, 100.0f);
}

TEST(FractionalMode, AtSignsScaleAndRestoreTheFiveValues) {
    startTurtleForCommands([] {
        runSettings.depthFraction = 0.25f;
        runSettings.tAmount = 0.4f;
    });
    // With depthFraction 0.25, '@' scales the segment 100 to 25, the half length 50 to 12.5 and
    // tAmount 0.4 to 0.1.
    perform("@");
    EXPECT_TRUE(turtleWalk.fractionalMode);
    EXPECT_EQ(runSettings.segmentLength, 25.0f);
    EXPECT_EQ(runSettings.halfSegmentLength, 12.5f);
    EXPECT_EQ(runSettings.tAmount, 0.1f);
    perform("!!'@");  // changes made between the marks are lost
    EXPECT_FALSE(turtleWalk.fractionalMode);
    EXPECT_EQ(runSettings.thickness, 0.1f);
    EXPECT_EQ(runSettings.segmentLength, 100.0f);
    EXPECT_EQ(runSettings.tAmount, 0.4f);
    perform("@");  // an unpaired mark leaves the mode on
    EXPECT_TRUE(turtleWalk.fractionalMode);
}

// --- colour ---

TEST(ColourCommand, SetsOrCountsTheColour) {
    struct Case {
        std::string commands;
        int colour;
    };
    // The colour starts at 2, bare 'c' adds one, and a parameter sets the colour truncated, so 3.9
    // becomes 3. 'cc(7)c' sets 7 and then counts to 8, ']' restores the 2, and 1e9 is capped at
    // 32767.
    const Case cases[] = {{"c", 3}, {"c(0)", 0}, {"c(3.9)", 3}, {"cc(7)c", 8}, {"[c(5)]", 2}, {"c(1e9)", 32767}};
    for (const Case& c : cases) {
        startTurtleForCommands();
        perform(c.commands);
        EXPECT_EQ(turtle.colour, c.colour) << c.commands;
    }
}

// --- the branch stack ---

TEST(BranchStack, HoldsExactly1024SavedStates) {
    testing::ScratchDirectory scratch;
    // 1024 nested '[' still fit. One more is fatal, and the console ends with the framed "Ran out
    // of stack" message.
    EXPECT_FALSE(walkString(std::string(1024, '[') + "F", OutputFormat::RawTriangles).fatal);
    const auto overflow = walkString(std::string(1025, '['), OutputFormat::RawTriangles);
    EXPECT_TRUE(overflow.fatal);
    EXPECT_TRUE(overflow.console.ends_with(testing::framedError("Ran out of stack")));
}

// --- polygons, seen through the VRML output, which writes every face as it is ---

// The points of every polygon in a VRML file, as written (x, z, y).
std::vector<std::vector<Vec3>> vrmlPolygons(const std::string& file) {
    std::vector<std::vector<Vec3>> polygons;
    // Each list begins after the eight characters of "point [\n" and runs up to the next ']'.
    for (auto at = file.find("point [\n"); at != std::string::npos; at = file.find("point [\n", at + 1)) {
        std::istringstream points(file.substr(at + 8, file.find(']', at) - at - 8));
        std::vector<Vec3> polygon;
        Vec3 p;
        char comma;
        while (points >> p.x >> p.y >> p.z) {
            polygon.push_back(p);
            // Skips the comma after a point. After the last point none is there, the read fails,
            // and the next point read ends the loop.
            points >> comma;
        }
        polygons.push_back(polygon);
    }
    return polygons;
}

// ASSERT_EQ returns from this helper only, so a shorter list is never indexed past its end, while
// the calling test carries on.
void expectPolygon(const std::vector<Vec3>& actual, const std::vector<Vec3>& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i) {
        expectNear(actual[i], expected[i], 1e-4f);
    }
}

TEST(Polygons, AFanOfTrianglesOverTheRecordedVertices) {
    testing::ScratchDirectory scratch;
    // '{' records the origin, '.' records it again, and each 'f' records where it ends. That gives
    // four vertices, written as x, z, y, fanned into faces 0-1-2 and 0-2-3.
    walkString("{.ff}", OutputFormat::Vrml);
    const std::string file = readFile("output.wrl");
    EXPECT_NE(file.find("\t\t\t\t0.000000 0.000000 0.000000,\n"
                        "\t\t\t\t0.000000 0.000000 0.000000,\n"
                        "\t\t\t\t0.000000 100.000000 0.000000,\n"
                        "\t\t\t\t0.000000 200.000000 0.000000\n"),
              std::string::npos)
        << file;
    EXPECT_NE(file.find("\t\t\t\t0, 1, 2, -1,\n\t\t\t\t0, 2, 3, -1\n"), std::string::npos) << file;
}

TEST(Polygons, ThreePointsMakeOneFaceAndTwoMakeNone) {
    testing::ScratchDirectory scratch;
    walkString("{..}", OutputFormat::Vrml);
    // '{' plus the two '.' make three vertices and so one face. In "{.}}" '{' and '.' make only
    // two, and the extra '}' adds nothing.
    EXPECT_EQ(countOf(readFile("output.wrl"), "-1\n"), 1u);
    walkString("{.}}", OutputFormat::Vrml);
    EXPECT_EQ(countOf(readFile("output.wrl"), "Separator {\n"), 1u);  // only the top level
}

TEST(Polygons, ANestedPolygonIsWrittenFirstAndTheOuterOneContinues) {
    testing::ScratchDirectory scratch;
    // The inner polygon starts where the first 'f' ended and keeps its own vertices. The outer one
    // carries on with the turtle where the inner left it: a heading of (0,1,0) and position 200
    // along it.
    walkString("{f{+f.f}f}", OutputFormat::Vrml);
    const auto polygons = vrmlPolygons(readFile("output.wrl"));
    ASSERT_EQ(polygons.size(), 2u);
    expectPolygon(polygons[0], {{0, 100, 0}, {0, 100, 100}, {0, 100, 100}, {0, 100, 200}});
    expectPolygon(polygons[1], {{0, 0, 0}, {0, 100, 0}, {0, 100, 300}});
}

TEST(Polygons, BlocksDrawnInsideAPolygonDoNotDisturbItsVertices) {
    testing::ScratchDirectory scratch;
    walkString("{.F+f}", OutputFormat::Vrml);
    const auto polygons = vrmlPolygons(readFile("output.wrl"));
    ASSERT_EQ(polygons.size(), 2u);  // the block, then the polygon
    // 'F' draws a block but records no vertex, so the polygon holds the origin twice and then
    // where '+f' ends.
    expectPolygon(polygons[1], {{0, 0, 0}, {0, 0, 0}, {0, 100, 100}});
}

TEST(Polygons, AtMost399VerticesAreKept) {
    testing::ScratchDirectory scratch;
    std::string lString = "{";
    for (int i = 0; i < 500; ++i) {
        lString += i % 2 ? "+f" : "-f";
    }
    walkString(lString + "}", OutputFormat::Vrml);
    // '{' plus 500 steps would give 501 vertices. The last face ends in "-1" with no comma, hence
    // the + 1.
    EXPECT_EQ(countOf(readFile("output.wrl"), "-1,\n") + 1, 397u);  // 399 vertices, 397 faces
}

TEST(Polygons, BracketWithAParameterInsideAPolygon) {
    testing::ScratchDirectory scratch;
    // '[' takes no parameter: "(" and "3" do nothing, "-" is followed by a digit, "." records.
    walkString("{f[(-3.5)]f}", OutputFormat::Vrml);
    EXPECT_EQ(countOf(readFile("output.wrl"), "-1\n"), 1u);
    EXPECT_EQ(countOf(readFile("output.wrl"), "-1,\n"), 1u);  // four vertices, two faces
}

// --- the walk ---

TEST(Walk, StopsOnceTheObjectCountPassesThePolygonLimit) {
    testing::ScratchDirectory scratch;
    // With a limit of 0, the object count stops at 6 instead of growing with each later 'F'.
    const auto result = walkString("FFF", OutputFormat::RawTriangles, [] { runSettings.polygonLimit = 0; });
    EXPECT_NE(result.console.find("Objects        : 6\n"), std::string::npos) << result.console;
}

TEST(Walk, ListsTheStringBeforeOpeningTheOutput) {
    testing::ScratchDirectory scratch;
    const auto result = walkString("F[+F]", OutputFormat::Vol, {}, {"-l"});
    // "-l" prints the string as the very first line, ahead of the data file's name.
    EXPECT_EQ(result.console.find("Production     : F[+F]\nDatafile       : output.vol\n"), 0u)
        << result.console;
}

TEST(Walk, AnEmptyStringOpensAndClosesTheOutput) {
    testing::ScratchDirectory scratch;
    const auto result = walkString("", OutputFormat::Vrml);
    EXPECT_FALSE(result.fatal);
    // The VRML file still ends with its closing braces when nothing is drawn.
    EXPECT_TRUE(readFile("output.wrl").ends_with("\t}\n}\n"));
}

TEST(Walk, AnUnclosedParameterEndsTheWalk) {
    testing::ScratchDirectory scratch;
    // The parameter runs to the end of the string; the walk ends there without a fatal error, and
    // the 'F' still counts.
    const auto result = walkString("F(50", OutputFormat::RawTriangles);
    EXPECT_FALSE(result.fatal);
    EXPECT_NE(result.console.find("Objects        : 6\n"), std::string::npos);
}

// The walk steps the meter only where its percentage can change; what it prints must be
// what stepping it at every symbol the walk visits prints.
TEST(Walk, TheMeterPrintsWhatSteppingItAtEverySymbolPrints) {
    testing::ScratchDirectory scratch;
    struct Case {
        std::string piece;  // repeated; a parameter makes the walk skip to its ")"
        int visitEvery;
    };
    // 'F+F-' is visited symbol by symbol. In 'F(1)' the walk skips to the ')', so only every
    // fourth index is visited.
    for (const Case& c : {Case{"F+F-", 1}, Case{"F(1)", 4}}) {
        // String lengths run from 4 to 120004 characters, with repeat counts on both sides of
        // small and large sizes.
        for (const int repeats : {1, 3, 25, 26, 250, 2500, 30001}) {
            std::string lString;
            for (int i = 0; i < repeats; ++i) {
                lString += c.piece;
            }
            const auto result = walkString(lString, OutputFormat::SouthamptonArchive);
            // Resets the console state so that the reference meter starts as fresh as the walk's
            // did.
            resetConsole();
            const std::string progress = testing::captureOutput([&] {
                progressStart(static_cast<uint32_t>(lString.size()));
                for (std::size_t i = 0; i < lString.size(); i += static_cast<std::size_t>(c.visitEvery)) {
                    progressStep(static_cast<uint32_t>(i));
                }
                progressClear();
            });
            // These strings hold no colour command, so no compartments are written, and the
            // console holds only the header, the meter and an object count of 0.
            EXPECT_EQ(result.console, "Turner Southampton Archive file      : output.swc\n" + progress +
                                          "Objects        : 0\n")
                << c.piece << " x " << repeats;
        }
    }
}

}  // namespace
}  // namespace arborist
