/*
 * Checks the binary STL writer by reading fixed offsets: an 80-byte header, a 32-bit triangle
 * count at byte 80, then 50-byte records from byte 84, each holding a normal, three corners and a
 * 2-byte attribute. The tests check the structure's 14 triangles with their normals, the bare 84
 * bytes of an empty run, and the fatal error when the count passes the 32-bit limit.
 */
#include "mesh_formats/stl_writer.h"

#include "triangle_session.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

namespace arborist {
namespace {

using testing::TriangleSession;

struct StlTriangle {
    Vec3 normal;
    Vec3 corner[3];
    uint16_t attribute = 0;
};

// Record i starts at 84 + 50 x i; the leaf, record 12, starts at byte 684.
StlTriangle triangleAt(const std::string& bytes, std::size_t index) {
    StlTriangle triangle;
    const char* at = bytes.data() + 84 + 50 * index;
    std::memcpy(&triangle.normal, at, 12);
    std::memcpy(triangle.corner, at + 12, 36);
    std::memcpy(&triangle.attribute, at + 48, 2);
    return triangle;
}

uint32_t countOf(const std::string& bytes) {
    uint32_t count = 0;
    std::memcpy(&count, bytes.data() + 80, 4);
    return count;
}

// ---- writes correctly ----

TEST(StlWriter, EveryTriangleWithItsFacesNormalInTheStructuresAxes) {
    TriangleSession session("mesh.stl");
    session.open();
    testing::drawTestStructure();
    session.close();
    const std::string bytes = session.contents();
    EXPECT_TRUE(bytes.starts_with("binary STL by arborist 1.08, z up"));
    // A header starting with "solid" would look like ASCII STL.
    EXPECT_EQ(bytes.substr(0, 5) == "solid", false);
    ASSERT_EQ(countOf(bytes), 14u);
    // 84 + 14 x 50 = 784 bytes, with nothing after the last record.
    ASSERT_EQ(bytes.size(), 84u + 14u * 50u);
    const StlTriangle leaf = triangleAt(bytes, 12);
    EXPECT_EQ(leaf.normal.z, 1.0f);
    // The corners keep the drawn z-up coordinates (1, 0, 0), (2, 0, 0) and (1, 1, 0).
    EXPECT_EQ(leaf.corner[1].x, 2.0f);
    EXPECT_EQ(leaf.corner[2].y, 1.0f);
    EXPECT_EQ(leaf.attribute, 0);
    // The bottom cap (1, 2, 3, 4) faces down the segment.
    const StlTriangle bottom = triangleAt(bytes, 8);
    EXPECT_EQ(bottom.normal.z, -1.0f);
    EXPECT_EQ(bottom.corner[0].z, 0.0f);
    const StlTriangle coinciding = triangleAt(bytes, 13);
    EXPECT_EQ(coinciding.normal.z, 1.0f);  // no area: facing up
}

TEST(StlWriter, NothingDrawnIsTheHeaderAndACountOfZero) {
    // The upper-case ".STL" extension still selects STL output.
    TriangleSession session("mesh.STL");
    session.open();
    session.close();
    const std::string bytes = session.contents();
    EXPECT_EQ(bytes.size(), 84u);
    EXPECT_EQ(countOf(bytes), 0u);
}

// ---- rejects with this message ----

TEST(StlWriter, TrianglesBeyondThirtyTwoBitsStopTheRunAndLeaveNoFile) {
    TriangleSession session("mesh.stl");
    session.open();
    // One short of the limit, so the block's 12 triangles pass it.
    triangleOutput.stl.triangleCount = kLargestStlTriangleCount - 1;
    const testing::FatalOutcome outcome = testing::runCatchingFatal(testing::drawTestBlock);
    EXPECT_TRUE(outcome.fatal);
    EXPECT_EQ(outcome.output, testing::framedError(
                                  "The mesh is too large for an STL file: it would hold more than 4294967295 triangles"));
    resetOutputState();
    EXPECT_TRUE(std::filesystem::is_empty(session.directory().path()));
}

}  // namespace
}  // namespace arborist
