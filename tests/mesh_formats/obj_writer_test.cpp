/*
 * Checks the OBJ writer through a TriangleSession. Opening names the OBJ file and its material
 * library. Drawing the test structure and closing gives y-up vertices, normals, one usemtl group
 * per colour, 1-based faces and a .mtl file in the same folder. Other tests check how the library
 * path is derived from the OBJ path, and that a run reset before closing leaves the scratch
 * directory empty.
 */
#include "mesh_formats/obj_writer.h"

#include "triangle_session.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace arborist {
namespace {

using testing::TriangleSession;

// Keeps, in order, each line that begins with the prefix; the trailing space in "v " keeps "vn "
// lines out.
std::vector<std::string> linesStartingWith(const std::string& text, const std::string& start) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) {
        if (line.starts_with(start)) {
            lines.push_back(line);
        }
    }
    return lines;
}

// ---- writes correctly ----

TEST(ObjWriter, VerticesNormalsColoursAndTrianglesWithTheMaterialLibraryBeside) {
    TriangleSession session("mesh.obj");
    EXPECT_EQ(session.open(), "OBJ file       : mesh.obj\nMaterials      : mesh.mtl\n");
    testing::drawTestStructure();
    session.close();
    const std::string obj = session.contents();
    EXPECT_TRUE(obj.starts_with("# arborist 1.08: y up\nmtllib mesh.mtl\no arborist\n"));
    const std::vector<std::string> vertices = linesStartingWith(obj, "v ");
    // 11 vertices: the block's 8 corners and the leaf's 3, which the coinciding triangle reuses.
    ASSERT_EQ(vertices.size(), 11u);
    EXPECT_EQ(vertices[8], "v 1 0 0");  // the structure's (1, 0, 0), turned to y up
    EXPECT_EQ(vertices[10], "v 1 0 -1");
    // 6 normals for the block's sides and one each for the two colour-4 triangles.
    EXPECT_EQ(linesStartingWith(obj, "vn ").size(), 6u + 2u);
    EXPECT_EQ(linesStartingWith(obj, "usemtl "), (std::vector<std::string>{"usemtl col_2", "usemtl col_4"}));
    const std::vector<std::string> faces = linesStartingWith(obj, "f ");
    ASSERT_EQ(faces.size(), 14u);
    EXPECT_EQ(faces[0], "f 1//1 5//1 6//1");
    EXPECT_EQ(faces[1], "f 1//1 6//1 2//1");
    // The 13th face is the leaf: its vertices follow the block's 8 and its normal, 7, follows the
    // block's 6.
    EXPECT_EQ(faces[12], "f 9//7 10//7 11//7");
    EXPECT_EQ(linesStartingWith(obj, "vn ")[6], "vn 0 1 0");  // the leaf faced +z: now +y
    const std::string library = testing::readFile(session.directory().file("mesh.mtl"));
    EXPECT_EQ(library,
              "# arborist 1.08: the colours of the OBJ file\n"
              "\nnewmtl col_2\nKd 0.1 0.28 0.05\nKs 0 0 0\nillum 1\n"
              "\nnewmtl col_4\nKd 0.25 0.45 0.8\nKs 0 0 0\nillum 1\n");
}

TEST(ObjWriter, TheLibraryIsNamedAfterTheFileInItsFolder) {
    // The folder is kept and the upper-case ".OBJ" extension still becomes ".mtl".
    EXPECT_EQ(materialLibraryPath("out/Plant.OBJ"), "out/Plant.mtl");
}

// ---- rejects with this message ----

TEST(ObjWriter, ARunThatStopsLeavesNeitherFile) {
    TriangleSession session("mesh.obj");
    session.open();
    testing::drawTestStructure();
    // Resetting instead of closing stands for a stopped run; an empty directory means neither
    // mesh.obj nor mesh.mtl remains.
    resetOutputState();
    EXPECT_TRUE(std::filesystem::is_empty(session.directory().path()));
}

}  // namespace
}  // namespace arborist
