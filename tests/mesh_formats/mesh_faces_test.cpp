/*
 * Tests the reading of faces from the shared polygon tables into MeshFaces, and the helpers that
 * go with it. Each test fills vertexTable and faceTable, whose slots start at 1, then calls
 * readMeshFaces with the vertex and face counts. It checks the face corner counts, the normals,
 * which faces were dropped and how the used vertices were numbered. The last tests check how
 * quadrilaterals split into triangles, and that the turn to y up keeps the direction of cross
 * products.
 */
#include "mesh_formats/mesh_faces.h"

#include "output/polygon_tables.h"
#include "output/vector_math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace arborist {
namespace {

// Each face has four corner slots; repeating the third corner in the fourth makes the face a
// triangle, as the counts below show.
void setFace(int slot, int a, int b, int c, int d) {
    faceTable[slot].index[0] = static_cast<int16_t>(a);
    faceTable[slot].index[1] = static_cast<int16_t>(b);
    faceTable[slot].index[2] = static_cast<int16_t>(c);
    faceTable[slot].index[3] = static_cast<int16_t>(d);
}

void expectNormal(const Vec3& normal, float x, float y, float z) {
    EXPECT_NEAR(normal.x, x, 1e-6f);
    EXPECT_NEAR(normal.y, y, 1e-6f);
    EXPECT_NEAR(normal.z, z, 1e-6f);
}

// ---- reads correctly ----

TEST(MeshFaces, NormalsFollowTheRightHandRule) {
    const float scales[] = {1.0f, 1e-20f, 1e20f};  // the last two beyond the squares of single precision
    for (const float scale : scales) {
        // The tables are reset for each scale, so leftovers from the previous scale cannot affect
        // the faces read.
        resetPolygonTables();
        vertexTable[1] = {0, 0, 0};
        vertexTable[2] = {scale, 0, 0};
        vertexTable[3] = {scale, scale, 0};
        vertexTable[4] = {0, scale, 0};
        setFace(1, 1, 2, 3, 4);  // counter-clockwise seen from +z
        // Repeating corner 1 makes this a triangle 3, 2, 1, which is clockwise from +z, so its
        // normal must point to -z.
        setFace(2, 3, 2, 1, 1);  // clockwise
        MeshFaces mesh;
        readMeshFaces(4, 2, true, mesh);
        ASSERT_EQ(mesh.faceCount, 2) << scale;
        EXPECT_EQ(mesh.faces[0].count, 4);
        EXPECT_EQ(mesh.faces[1].count, 3);
        expectNormal(mesh.normals[0], 0, 0, 1);
        expectNormal(mesh.normals[1], 0, 0, -1);
    }
}

TEST(MeshFaces, AFaceWithoutAreaFacesUp) {
    resetPolygonTables();
    vertexTable[1] = {1, 2, 3};
    vertexTable[2] = {4, 5, 6};
    // Corners 1, 2, 1 enclose no area, and such a face must still get the normal (0, 0, 1).
    setFace(1, 1, 2, 1, 1);
    MeshFaces mesh;
    readMeshFaces(2, 1, true, mesh);
    ASSERT_EQ(mesh.faceCount, 1);
    expectNormal(mesh.normals[0], 0, 0, 1);
}

TEST(MeshFaces, QuadrilateralsSplitAlongTheirFirstCorner) {
    // Both triangles start at corner 0 and share the diagonal from corner 0 to corner 2.
    EXPECT_EQ(kTriangleCorners[0][0], 0);
    EXPECT_EQ(kTriangleCorners[0][2], 2);
    EXPECT_EQ(kTriangleCorners[1][0], 0);
    EXPECT_EQ(kTriangleCorners[1][1], 2);
    EXPECT_EQ(kTriangleCorners[1][2], 3);
    FaceCorners triangle;
    triangle.count = 3;
    FaceCorners quadrilateral;
    quadrilateral.count = 4;
    EXPECT_EQ(triangleCount(triangle), 1);
    EXPECT_EQ(triangleCount(quadrilateral), 2);
}

TEST(MeshFaces, FacesThatCannotBeDrawnAreLeftOutWithTheVerticesOnlyTheyUse) {
    resetPolygonTables();
    for (int i = 1; i <= 6; ++i) {
        vertexTable[i] = {static_cast<float>(i), static_cast<float>(i * i), 0};
    }
    // Vertex 5 gets a NaN coordinate and vertex 6 an infinite one, so every face that uses either
    // must be dropped.
    vertexTable[5].y = std::numeric_limits<float>::quiet_NaN();
    vertexTable[6].z = std::numeric_limits<float>::infinity();
    setFace(1, 1, 2, 3, 3);
    setFace(2, 1, 5, 3, 3);  // a corner not a number
    setFace(3, 1, 2, 6, 6);  // a corner at infinity
    setFace(4, 1, 2, 7, 7);  // a vertex beyond the mesh's
    setFace(5, 0, 1, 2, 2);  // slot 0, never a vertex
    setFace(6, 4, 3, 2, 2);
    MeshFaces mesh;
    readMeshFaces(6, 6, false, mesh);
    ASSERT_EQ(mesh.faceCount, 2);
    // Kept faces still hold the original table slots: face 1 ends at slot 3, and face 6, kept
    // second, starts at slot 4.
    EXPECT_EQ(mesh.faces[0].slot[2], 3);
    EXPECT_EQ(mesh.faces[1].slot[0], 4);
    EXPECT_EQ(mesh.usedCount, 4);
    // Vertices 1 to 4 are used by the kept faces and numbered 0 to 3. Vertices 5 and 6 are used
    // only by dropped faces and get -1, while slot 0 is not checked.
    const int numbers[7] = {0, 0, 1, 2, 3, -1, -1};
    for (int slot = 1; slot <= 6; ++slot) {
        EXPECT_EQ(mesh.number[slot], numbers[slot]) << "slot " << slot;
    }
}

TEST(MeshFaces, TheTurnToYUpKeepsWindings) {
    const Vec3 a{1, 2, 3};
    const Vec3 b{-4, 0.5f, 2};
    const Vec3 turnedCross = turnedToYUp(cross(a, b));
    const Vec3 crossOfTurned = cross(turnedToYUp(a), turnedToYUp(b));
    // Turning the cross product must give exactly the cross product of the turned vectors, so
    // windings and normals keep their sense after the turn.
    EXPECT_EQ(turnedCross.x, crossOfTurned.x);
    EXPECT_EQ(turnedCross.y, crossOfTurned.y);
    EXPECT_EQ(turnedCross.z, crossOfTurned.z);
    const Vec3 up = turnedToYUp({0, 0, 1});
    EXPECT_EQ(up.y, 1.0f);
}

}  // namespace
}  // namespace arborist
