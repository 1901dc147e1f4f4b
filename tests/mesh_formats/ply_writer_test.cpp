/*
 * Checks the binary PLY writer by parsing its bytes back. parse takes the ASCII header through
 * end_header, then as many 15-byte vertex records as the header counts, each with three floats and
 * three colour bytes. It then reads the counted faces, each a corner-count byte followed by that
 * many 32-bit indices, and expects nothing after them. written runs a session with a chosen
 * directFromBytes, so one test can compare the default threshold with a threshold of zero. Other
 * tests cover an empty run, a mesh whose faces are all left out, and the fatal error past the
 * vertex limit.
 */
#include "mesh_formats/ply_writer.h"

#include "mesh_formats/palette.h"
#include "triangle_session.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

namespace arborist {
namespace {

using testing::TriangleSession;

// One vertex record as parse fills it: 12 bytes of position, then 3 bytes of colour.
struct PlyVertex {
    Vec3 point;
    unsigned char rgb[3];
};

struct PlyFile {
    std::string header;
    std::vector<PlyVertex> vertices;
    std::vector<std::vector<uint32_t>> faces;
};

// The number starts after "element NAME ", which is name size + 9 characters; for "element vertex
// 11", stoul reads from at + 15 and stops at the newline. An element the header lacks counts as 0.
std::size_t countIn(const std::string& header, const std::string& element) {
    const std::size_t at = header.find("element " + element + " ");
    return at == std::string::npos ? 0 : std::stoul(header.substr(at + element.size() + 9));
}

PlyFile parse(const std::string& bytes) {
    PlyFile file;
    const std::size_t end = bytes.find("end_header\n");
    EXPECT_NE(end, std::string::npos);
    // 11 is the length of "end_header\n", so the header keeps its last line and the body starts
    // right after it.
    file.header = bytes.substr(0, end + 11);
    std::size_t at = file.header.size();
    for (std::size_t i = countIn(file.header, "vertex"); i > 0; --i, at += 15) {
        PlyVertex vertex;
        std::memcpy(&vertex.point, bytes.data() + at, 12);
        std::memcpy(vertex.rgb, bytes.data() + at + 12, 3);
        file.vertices.push_back(vertex);
    }
    for (std::size_t i = countIn(file.header, "face"); i > 0; --i) {
        // The face's first byte, read as unsigned, is its corner count and sizes the index vector
        // before the indices are copied in.
        std::vector<uint32_t> face(static_cast<unsigned char>(bytes[at]));
        std::memcpy(face.data(), bytes.data() + at + 1, 4 * face.size());
        at += 1 + 4 * face.size();
        file.faces.push_back(face);
    }
    // Leftover or missing bytes mean the header counts and the body disagree.
    EXPECT_EQ(at, bytes.size()) << "bytes after the faces";
    return file;
}

// The default threshold is 16u << 20 = 16777216 bytes; a test passes 0 for comparison.
PlyFile written(void (*draw)(), uint64_t directFromBytes = 16u << 20) {
    TriangleSession session("mesh.ply");
    session.open();
    triangleOutput.ply.directFromBytes = directFromBytes;
    draw();
    session.close();
    return parse(session.contents());
}

// ---- writes correctly ----

TEST(PlyWriter, SharedVerticesWithTheirColourAndTrianglesWoundAsTheFaces) {
    const PlyFile file = written(testing::drawTestStructure);
    EXPECT_TRUE(file.header.starts_with("ply\nformat binary_little_endian 1.0\ncomment arborist 1.08: z up"));
    EXPECT_NE(file.header.find("\nproperty list uchar int vertex_indices\nend_header\n"), std::string::npos);
    // The three leaf corners are shared by both colour-4 triangles, so the coinciding one adds no
    // vertex.
    ASSERT_EQ(file.vertices.size(), 8u + 3u);
    ASSERT_EQ(file.faces.size(), 12u + 2u);
    const PaletteColour& green = kPalette[2];
    EXPECT_EQ(file.vertices[0].rgb[0], srgbByte(green.red));
    EXPECT_EQ(file.vertices[0].rgb[1], srgbByte(green.green));
    EXPECT_EQ(file.vertices[0].rgb[2], srgbByte(green.blue));
    // Index 8 is the first leaf vertex, so it carries colour 4 rather than 2.
    EXPECT_EQ(file.vertices[8].rgb[2], srgbByte(kPalette[4].blue));
    // In the structure's own axes: the block's corner 5 is its corner 1 raised by 10.
    EXPECT_EQ(file.vertices[4].point.z, 10.0f);
    EXPECT_EQ(file.vertices[4].point.x, file.vertices[0].point.x);
    // The block's first side (1, 5, 6, 2) is the triangles (1, 5, 6) and (1, 6, 2); the leaf
    // triangle follows the block's vertices.
    EXPECT_EQ(file.faces[0], (std::vector<uint32_t>{0, 4, 5}));
    EXPECT_EQ(file.faces[1], (std::vector<uint32_t>{0, 5, 1}));
    EXPECT_EQ(file.faces[12], (std::vector<uint32_t>{8, 9, 10}));
    // The coinciding triangle stays as a face whose three indices all point at the leaf's first
    // vertex.
    EXPECT_EQ(file.faces[13], (std::vector<uint32_t>{8, 8, 8}));
}

TEST(PlyWriter, VerticesWrittenStraightIntoTheFileGiveTheSameContents) {
    const PlyFile spilled = written(testing::drawTestStructure);
    const PlyFile direct = written(testing::drawTestStructure, 0);
    // With threshold 0 the header is exactly 512 bytes long.
    EXPECT_EQ(direct.header.size(), 512u);  // the room kept, filled by the comment line
    EXPECT_EQ(direct.faces, spilled.faces);
    ASSERT_EQ(direct.vertices.size(), spilled.vertices.size());
    EXPECT_EQ(std::memcmp(direct.vertices.data(), spilled.vertices.data(), direct.vertices.size() * sizeof(PlyVertex)),
              0);
}

TEST(PlyWriter, NothingDrawnHasNoVerticesAndNoFaces) {
    const PlyFile file = written([] {});
    EXPECT_NE(file.header.find("element vertex 0\n"), std::string::npos);
    EXPECT_NE(file.header.find("element face 0\n"), std::string::npos);
}

// A first mesh whose faces are all left out (a corner at infinity) adds no vertex and no
// face, and starts no stream with an empty piece.
TEST(PlyWriter, AMeshWithEveryFaceLeftOutAddsNothing) {
    const PlyFile file = written([] {
        const float infinity = std::numeric_limits<float>::infinity();
        // The infinite x coordinate makes the one face of colour 1 be left out; the block drawn
        // after it must then give exactly its own 8 vertices and 12 faces.
        vertexTable[1] = {infinity, 0, 0};
        vertexTable[2] = {1, 0, 0};
        vertexTable[3] = {0, 1, 0};
        faceTable[1] = Face{{1, 2, 3, 3}};
        writePolygons(3, 1, 2);
        testing::drawTestBlock();
    });
    EXPECT_EQ(file.vertices.size(), 8u);
    EXPECT_EQ(file.faces.size(), 12u);
}

// ---- rejects with this message ----

TEST(PlyWriter, VerticesBeyondThirtyOneBitNumbersStopTheRunAndLeaveNoFile) {
    TriangleSession session("mesh.ply");
    session.open();
    // The count starts 7 short of the limit, so the block's 8 vertices pass it by one.
    triangleOutput.ply.vertexCount = kLargestPlyVertexCount - 7;
    const testing::FatalOutcome outcome = testing::runCatchingFatal(testing::drawTestBlock);
    EXPECT_TRUE(outcome.fatal);
    EXPECT_EQ(outcome.output, testing::framedError(
                                  "The mesh is too large for a PLY file: it would hold more than 2147483647 vertices"));
    resetOutputState();
    EXPECT_TRUE(std::filesystem::is_empty(session.directory().path()));
}

}  // namespace
}  // namespace arborist
