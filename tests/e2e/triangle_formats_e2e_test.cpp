// The triangle formats from the command line: the name given to -o chooses them, on the
// small plant of the fixtures (three blocks and a leaf polygon of three faces) and on a
// neuron drawn as blocks.
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace arborist {
namespace {

using testing::example;
using testing::fixture;
using testing::framedError;
using testing::readFile;
using testing::runArborist;

// One case per output name: the name passed to -o, a line the console must contain, and a prefix
// the written file must start with.
struct NamedFormatCase {
    std::string name;  // given to -o
    std::string echo;  // the console line that names it
    std::string start;  // the file's first bytes
};

// gtest prints a parameter through this overload, so failure messages show only the name and not
// the binary bytes held in start.
void PrintTo(const NamedFormatCase& c, std::ostream* out) {
    *out << c.name;
}

class EveryTriangleFormat : public ::testing::TestWithParam<NamedFormatCase> {};

TEST_P(EveryTriangleFormat, IsChosenByTheNameAndWritesTheSmallPlant) {
    const NamedFormatCase& c = GetParam();
    testing::ScratchDirectory scratch;
    const auto result = runArborist({"-o", c.name, fixture("ls/small_plant")}, scratch.path());
    // ASSERT rather than EXPECT: a failed run stops the test before any file is read, and the
    // console is printed to show why.
    ASSERT_EQ(result.exitStatus, 0) << result.standardOutput;
    EXPECT_NE(result.standardOutput.find(c.echo), std::string::npos) << result.standardOutput;
    // The console must close with this summary line followed by a blank line.
    EXPECT_TRUE(result.standardOutput.ends_with("Objects        : 21\n\n"));
    EXPECT_EQ(result.standardError, "");
    // The file is looked up under the exact spelling given to -o, upper or lower case, in the
    // directory the run worked in.
    EXPECT_TRUE(readFile(scratch.file(c.name)).starts_with(c.start));
}

// The last two cases spell the extension in upper and mixed case and expect the same formats, so
// the choice ignores case; their expected starts are shorter prefixes of the lower-case cases'
// starts.
INSTANTIATE_TEST_SUITE_P(
    Names, EveryTriangleFormat,
    ::testing::Values(NamedFormatCase{"plant.glb", "glTF file      : plant.glb\n", "glTF\x02"},
                      NamedFormatCase{"plant.gltf", "glTF file      : plant.gltf\n", "{\"asset\":{\"version\":\"2.0\""},
                      NamedFormatCase{"plant.obj", "OBJ file       : plant.obj\nMaterials      : plant.mtl\n", "# arborist"},
                      NamedFormatCase{"plant.ply", "PLY file       : plant.ply\n", "ply\nformat binary_little_endian"},
                      NamedFormatCase{"plant.stl", "STL file       : plant.stl\n", "binary STL by arborist"},
                      NamedFormatCase{"plant.png", "PNG file       : plant.png\n", "\x89PNG\r\n\x1a\n"},
                      NamedFormatCase{"PLANT.GLB", "glTF file      : PLANT.GLB\n", "glTF"},
                      NamedFormatCase{"Plant.Stl", "STL file       : Plant.Stl\n", "binary STL"}),
    [](const ::testing::TestParamInfo<NamedFormatCase>& param) {
        std::string name = param.param.name;
        // gtest parameter names allow only letters, digits and underscores, so the dot becomes an
        // underscore: plant.glb gives plant_glb and PLANT.GLB gives PLANT_GLB, still distinct.
        // Every name listed here has a dot for find to locate.
        name[name.find('.')] = '_';
        return name;
    });

// Names whose last extension is not a triangle format leave the choice to the options:
// plant.glb.vol gets the format used with no option, and -R with plant.txt gets RAW text.
TEST(TriangleFormatsEndToEnd, OtherNamesKeepTheFormatTheOptionsChoose) {
    testing::ScratchDirectory scratch;
    EXPECT_EQ(runArborist({"-o", "plant.glb.vol", fixture("ls/small_plant")}, scratch.path()).exitStatus, 0);
    // Only the first byte of that file is compared.
    EXPECT_EQ(readFile(scratch.file("plant.glb.vol"))[0], '\x0b');
    EXPECT_EQ(runArborist({"-R", "-o", "plant.txt", fixture("ls/small_plant")}, scratch.path()).exitStatus, 0);
    // Counting newlines checks how many lines the RAW file holds: 3 × 12 + 2 = 38.
    EXPECT_EQ(testing::countOf(readFile(scratch.file("plant.txt")), "\n"), 3u * 12u + 2u);  // RAW triangles
}

TEST(TriangleFormatsEndToEnd, ANeuronIsDrawnAsBlocks) {
    testing::ScratchDirectory scratch;
    // -M with a model file rather than an L-system, written to a .glb name.
    const auto result = runArborist({"-M", "-o", "cell.glb", fixture("models/burke_constant_tree.prm")}, scratch.path());
    ASSERT_EQ(result.exitStatus, 0) << result.standardOutput;
    EXPECT_TRUE(readFile(scratch.file("cell.glb")).starts_with("glTF"));
    // The binary glTF is searched as bytes for a node name beginning with col_.
    EXPECT_NE(readFile(scratch.file("cell.glb")).find("\"name\":\"col_"), std::string::npos);
}

TEST(TriangleFormatsEndToEnd, TheSameRunWritesTheSameBytes) {
    testing::ScratchDirectory scratch;
    // Two PNGs and two glTF binaries come from identical arguments and must match byte for byte.
    for (const char* name : {"first.png", "second.png", "first.glb", "second.glb"}) {
        // -W sizes the PNGs; the glb runs still exit 0, since a size without a picture only warns.
        ASSERT_EQ(runArborist({"-W", "96x64", "-o", name, example("hilbert")}, scratch.path()).exitStatus, 0);
    }
    EXPECT_EQ(readFile(scratch.file("first.png")), readFile(scratch.file("second.png")));
    EXPECT_EQ(readFile(scratch.file("first.glb")), readFile(scratch.file("second.glb")));
}

TEST(TriangleFormatsEndToEnd, TheSizeOfThePictureIsGivenWithW) {
    testing::ScratchDirectory scratch;
    // 64x32 gives width 0x40 and height 0x20 in the IHDR bytes checked below.
    ASSERT_EQ(runArborist({"-W", "64x32", "-o", "p.png", fixture("ls/small_plant")}, scratch.path()).exitStatus, 0);
    const std::string png = readFile(scratch.file("p.png"));
    // IHDR: width and height, big-endian, from byte 16.
    EXPECT_EQ(png.substr(16, 8), std::string("\0\0\0\x40\0\0\0\x20", 8));
    // Written as -W100, joined to the option and with one number: the picture comes out 100 by
    // 100, 0x64 each way.
    ASSERT_EQ(runArborist({"-W100", "-o", "q.png", fixture("ls/small_plant")}, scratch.path()).exitStatus, 0);
    EXPECT_EQ(readFile(scratch.file("q.png")).substr(16, 8), std::string("\0\0\0\x64\0\0\0\x64", 8));
}

// ---- rejects with this message ----

TEST(TriangleFormatsEndToEnd, AFormatOptionAndATriangleFormatsNameAreTwoFormats) {
    // Each case pairs an option that chooses a format with an -o name whose extension chooses
    // another; the message names both.
    const struct {
        std::vector<std::string> options;
        std::string message;
    } cases[] = {
        {{"-v", "-o", "plant.glb"}, "Option -v asks for POV-Ray objects and the name plant.glb for binary glTF: give one output format"},
        {{"-T", "-o", "cell.PNG"}, "Option -T asks for a neuron morphology and the name cell.PNG for a PNG picture: give one output format"},
        {{"-R", "-B", "-o", "x.stl"}, "Option -B asks for POV-Ray blob files and the name x.stl for STL: give one output format"},
    };
    // A fresh scratch directory per case, so the is_empty check sees only this case's run.
    for (const auto& c : cases) {
        testing::ScratchDirectory scratch;
        std::vector<std::string> arguments = c.options;
        arguments.push_back(fixture("ls/small_plant"));
        const auto result = runArborist(arguments, scratch.path());
        EXPECT_EQ(result.exitStatus, 1);
        EXPECT_TRUE(result.standardOutput.ends_with(framedError(c.message))) << result.standardOutput;
        // The rejection comes before any output file is created.
        EXPECT_TRUE(std::filesystem::is_empty(scratch.path()));
    }
}

TEST(TriangleFormatsEndToEnd, APictureSizeOutOfRangeStopsTheRun) {
    // Each is rejected: 10x10 is below 16, 9000 is above 8192, 800*600 has the wrong separator,
    // wide has no number, and 800x has no height.
    for (const char* size : {"10x10", "800x9000", "800*600", "wide", "800x"}) {
        testing::ScratchDirectory scratch;
        const auto result = runArborist({"-W", size, "-o", "p.png", fixture("ls/small_plant")}, scratch.path());
        EXPECT_EQ(result.exitStatus, 1) << size;
        // The message quotes the size exactly as given, in brackets.
        EXPECT_TRUE(result.standardOutput.ends_with(framedError(
            std::string("Picture size [") + size +
            "] of option -W is not a size such as 800x600, from 16 to 8192 pixels each way")))
            << result.standardOutput;
    }
}

// A size given with a non-PNG name is not an error: the run succeeds and the warning goes to
// standard error only.
TEST(TriangleFormatsEndToEnd, APictureSizeWithoutAPictureIsWarnedAbout) {
    testing::ScratchDirectory scratch;
    const auto result = runArborist({"-W", "100", "-o", "p.glb", fixture("ls/small_plant")}, scratch.path());
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.standardError,
              "Warning: option -W: the size counts only for a picture (-o NAME.png); nothing else changes\n");
}

// A full disk: every file stops growing at 64 Kbytes. Both a file written as the run goes
// (STL) and one written at the end (glTF) are absent afterwards, with no scratch file left.
TEST(TriangleFormatsEndToEnd, AWriteThatFailsLeavesNoFile) {
    for (const char* name : {"plant.stl", "plant.glb", "plant.ply", "plant.obj"}) {
        testing::ScratchDirectory scratch;
        // The third argument caps each file at 64 Kbytes; -r 5 on the plant example writes more
        // than that in every format listed.
        const auto result = runArborist({"-r", "5", "-o", name, example("plant")}, scratch.path(), 64 * 1024);
        EXPECT_EQ(result.exitStatus, 1) << name;
        EXPECT_TRUE(result.standardOutput.ends_with(
            framedError(std::string("Can't continue writing outputfile [") + name + "]: File too large")))
            << result.standardOutput;
        // Holds for PLY and OBJ as well: not even a partial file survives.
        EXPECT_TRUE(std::filesystem::is_empty(scratch.path())) << name;
    }
}

}  // namespace
}  // namespace arborist
