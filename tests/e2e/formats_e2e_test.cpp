// Every output format from the command line, on one small plant: two stems, a side
// branch and a leaf polygon of five points whose first face is degenerate.
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace arborist {
namespace {

using testing::countOf;

using testing::fixture;
using testing::readFile;
using testing::runArborist;

struct FormatCase {
    std::string name;
    std::vector<std::string> options;
    std::string file;   // the output file to look into
    std::string part;   // text that the file holds once per item
    std::size_t items;  // how many times
    long objects;       // the object count of the run
};

void PrintTo(const FormatCase& c, std::ostream* out) {
    *out << c.name;
}

class EveryFormat : public ::testing::TestWithParam<FormatCase> {};

TEST_P(EveryFormat, WritesTheSmallPlant) {
    const FormatCase& c = GetParam();
    testing::ScratchDirectory scratch;
    std::vector<std::string> arguments = c.options;
    arguments.push_back(fixture("ls/small_plant"));
    const auto result = runArborist(arguments, scratch.path());
    ASSERT_EQ(result.exitStatus, 0) << result.standardOutput;
    EXPECT_TRUE(result.standardOutput.ends_with("Objects        : " + std::to_string(c.objects) + "\n\n"))
        << result.standardOutput;
    ASSERT_TRUE(std::filesystem::exists(scratch.file(c.file))) << c.file;
    EXPECT_EQ(countOf(readFile(scratch.file(c.file)), c.part), c.items);
}

// Blocks have 6 faces; the polygon has 3 faces of which the first is degenerate: it is
// counted everywhere but dropped where faces are listed one by one.
INSTANTIATE_TEST_SUITE_P(
    Cases, EveryFormat,
    ::testing::Values(
        FormatCase{"raw", {"-R"}, "output.raw", "\n", 3 * 12 + 2, 21},
        FormatCase{"dxf_3dfaces", {"-3"}, "output.dxf", "0\n3DFACE\n", 3 * 6 + 2, 21},
        FormatCase{"dxf_polyface", {"-d"}, "output.dxf", "0\nPOLYLINE\n", 4, 21},
        FormatCase{"vrml", {"-V"}, "output.wrl", "\tSeparator {\n", 4, 21},
        FormatCase{"pov_objects", {"-v"}, "output.pov", "object{l_base ", 3, 6},
        FormatCase{"pov_triangles", {"-v"}, "output.pov", "object{triangle{", 2, 6},
        FormatCase{"pov_include", {"-c", "-v"}, "output.inc", "object{l_base ", 3, 6},
        FormatCase{"pov_blob", {"-b"}, "output.pov", "component 1.0 ", 3, 3},
        FormatCase{"pov_blob_set", {"-B"}, "output2.pov", "component 1.0 ", 4, 3},
        FormatCase{"pov_blob_set_empty_file", {"-B"}, "output5.pov", "component 1.0 1.0 <0, 0, 0>\n", 1, 3},
        FormatCase{"pov_blob_set_include", {"-cB"}, "output7.inc", "component 1.0 1.0 <0, 0, 0>\n", 1, 3},
        FormatCase{"blob_sculptor", {"-O"}, "output.blb", "Sphere = ", 3, 3},
        FormatCase{"neuron_morphology", {"-T"}, "output.swc", "1 1 0.000000 0.000000 200.000000 0.000000 -1\n", 1, 3},
        FormatCase{"ground_plane", {"-R", "-g"}, "output.raw",
                   "-100000 -100000 0 100000 -100000 0 100000 100000 0\n"
                   "-100000 -100000 0 100000 100000 0 -100000 100000 0\n",
                   1, 22}),
    [](const ::testing::TestParamInfo<FormatCase>& param) { return param.param.name; });

TEST(FormatsEndToEnd, VolIsTheDefault) {
    testing::ScratchDirectory scratch;
    const auto result = runArborist({fixture("ls/small_plant")}, scratch.path());
    ASSERT_EQ(result.exitStatus, 0);
    EXPECT_NE(result.standardOutput.find("Datafile       : output.vol\n"), std::string::npos);
    const std::string vol = readFile(scratch.file("output.vol"));
    // The header, three blocks of 8 points and 6 faces, the polygon of 5 points and 3 faces.
    EXPECT_EQ(vol.size(), 31u + 3 * (8 + 8 * 12 + 6 * 8) + (8 + 5 * 12 + 3 * 8));
    EXPECT_EQ(vol[0], '\x0b');
}

TEST(FormatsEndToEnd, LinkedTubesAreOpenOctagons) {
    testing::ScratchDirectory scratch;
    const auto result = runArborist({"-i", fixture("ls/small_plant")}, scratch.path());
    ASSERT_EQ(result.exitStatus, 0);
    EXPECT_TRUE(result.standardOutput.ends_with("Objects        : 27\n\n"));  // three tubes of 8 faces
    EXPECT_EQ(readFile(scratch.file("output.vol")).size(), 31u + 3 * (8 + 16 * 12 + 8 * 8) + (8 + 5 * 12 + 3 * 8));
}

// A block drawn by the program itself serves as the base element.
void makeBaseElement(const testing::ScratchDirectory& scratch) {
    ASSERT_EQ(runArborist({fixture("ls/single_segment")}, scratch.path()).exitStatus, 0);
    std::filesystem::rename(scratch.file("output.vol"), scratch.file("block.vol"));
}

TEST(FormatsEndToEnd, PolyfaceDxfWithABaseElementInsertsItsBlock) {
    testing::ScratchDirectory scratch;
    makeBaseElement(scratch);
    const auto result = runArborist({"-d", "-X", "block", fixture("ls/small_plant")}, scratch.path());
    ASSERT_EQ(result.exitStatus, 0) << result.standardOutput;
    EXPECT_TRUE(result.standardOutput.ends_with("Objects        : 6\n\n"));
    const std::string dxf = readFile(scratch.file("output.dxf"));
    EXPECT_EQ(countOf(dxf, "0\nSECTION\n2\nBLOCKS\n"), 1u);
    EXPECT_EQ(countOf(dxf, "0\nINSERT\n8\n2\n2\nBLOCK\n"), 3u);
    EXPECT_EQ(countOf(dxf, "0\nVERTEX\n8\n0\n62\n0\n"), 8u + 6u);  // the block's points and faces
    EXPECT_TRUE(dxf.ends_with("0\nENDSEC\n0\nEOF\n"));
}

TEST(FormatsEndToEnd, BaseElementCopiesInVol) {
    testing::ScratchDirectory scratch;
    makeBaseElement(scratch);
    const auto result = runArborist({"-X", "block", fixture("ls/small_plant")}, scratch.path());
    ASSERT_EQ(result.exitStatus, 0);
    EXPECT_TRUE(result.standardOutput.ends_with("Objects        : 21\n\n"));
}

TEST(FormatsEndToEnd, AMissingBaseElementStopsBeforeAnyOutput) {
    testing::ScratchDirectory scratch;
    const auto result = runArborist({"-X", "nothing", fixture("ls/small_plant")}, scratch.path());
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_TRUE(result.standardOutput.ends_with(testing::framedError("Cannot open file [nothing.vol]: No such file or directory")));
    EXPECT_FALSE(std::filesystem::exists(scratch.file("output.vol")));
}

}  // namespace
}  // namespace arborist
