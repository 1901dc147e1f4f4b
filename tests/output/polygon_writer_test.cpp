/*
 * Checks writePolygons and isFaceDegenerate, which read the shared vertex and face tables from
 * slot 1. Arguments are the vertex count, the face count and a colour. Each format writes a call's
 * faces as its own text, and each face adds to objectCount even when a format leaves it out, while
 * blob formats write and count nothing. POV and VRML swap the second and third coordinates, and
 * DXF uses the colour as the layer. The face check drops faces with too small an area, a corner
 * that is infinite or NaN, or an index outside the vertex table. Meshes that do not fit the tables
 * end the run with a fatal message.
 */
#include "output/polygon_tables.h"

#include "output/output_files.h"
#include "output_session.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <bit>
#include <limits>
#include <string>

namespace arborist {
namespace {

using testing::bytesOf;
using testing::framedError;
using testing::OutputSession;
using testing::runCatchingFatal;
using testing::setFaces;
using testing::setVertices;

// A quad, a triangle and a face with two equal corners, on four vertices.
void fillSampleMesh() {
    // Slot 4's z of 0.5 makes it easy to see which output coordinate carries z.
    setVertices({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0.5f}});
    // The third face repeats corner 1, so its first three corners give no area and every format
    // but VRML and Vol drops it. It is still counted.
    setFaces({{{1, 2, 3, 4}}, {{1, 2, 3, 3}}, {{1, 1, 2, 3}}});
}

// Opens the format's file, writes the sample mesh and returns what the writer added
// (the header and trailer are cut off), with the object count after the call.
struct Written {
    // What the writer appended after the header, read from the flushed temporary file.
    std::string text;
    // Read before the session is destroyed, since its destructor resets the output state.
    int32_t objectCount = 0;
};

// The session lives only inside this call, so every sample starts from a fresh process state.
Written writeSample(OutputFormat format, const char* fileName, int16_t colour) {
    OutputSession session(format);
    session.open();
    // The header text is taken before drawing so it can be cut off the result.
    const std::string header = session.contents(fileName);
    fillSampleMesh();
    writePolygons(4, 3, colour);
    Written written;
    written.objectCount = outputState.objectCount;
    std::fflush(outputState.outputStream);
    written.text = session.contents(fileName).substr(header.size());
    return written;
}

// Three faces with indices counted from 0 and ended by -1. The degenerate third face is kept, and
// the Material line shows colour 2's diffuse colour.
const char* const kVrmlSample =
    "\tSeparator {\n\t\tMaterial {\n\t\t\tdiffuseColor 0.800000 0.400000 0.400000\n\t\t}\n"
    "\t\tCoordinate3 {\n\t\t\tpoint [\n"
    "\t\t\t\t0.000000 0.000000 0.000000,\n"
    "\t\t\t\t1.000000 0.000000 0.000000,\n"
    "\t\t\t\t1.000000 0.000000 1.000000,\n"
    "\t\t\t\t0.000000 0.500000 1.000000\n"
    "\t\t\t]\n\t\t}\n\t\tMaterialBinding {\n\t\t\tvalue OVERALL\n\t\t}\n"
    "\t\tIndexedFaceSet {\n\t\t\tcoordIndex [\n"
    "\t\t\t\t0, 1, 2, 3, -1,\n"
    "\t\t\t\t0, 1, 2, -1,\n"
    "\t\t\t\t0, 0, 1, 2, -1\n"
    "\t\t\t]\n\t\t}\n\t}\n";

// ---- writes correctly ----

TEST(PolygonWriter, EachFormatWritesTheMeshAsItsOwnText) {
    struct Case {
        OutputFormat format;
        const char* fileName;
        int16_t colour;
        std::string text;
        int32_t objectCount;
    };
    // POV splits a quad into triangles a,b,c and c,d,a, where raw uses a,b,c and a,c,d. The
    // polyface form writes two face records and the 3DFACE form two entities, so both leave out
    // the third face. Vol is checked as bytes, and the archive writes no text here, though it
    // counts all three faces.
    const Case cases[] = {
        {OutputFormat::PovObjects, "output.pov", 17,
         "object{triangle{<0, 0, 0><1, 0, 0><1, 0, 1>}finish{t_leaf} pigment{color col_1}}\n"
         "object{triangle{<1, 0, 1><0, 0.5, 1><0, 0, 0>}finish{t_leaf} pigment{color col_1}}\n"
         "object{triangle{<0, 0, 0><1, 0, 0><1, 0, 1>}finish{t_leaf} pigment{color col_1}}\n",
         3},
        {OutputFormat::DxfPolyface, "output.dxf", 2,
         "0\nPOLYLINE\n66\n1\n8\n2\n70\n64\n"
         "0\nVERTEX\n8\n2\n10\n0\n20\n0\n30\n0\n70\n192\n"
         "0\nVERTEX\n8\n2\n10\n1\n20\n0\n30\n0\n70\n192\n"
         "0\nVERTEX\n8\n2\n10\n1\n20\n1\n30\n0\n70\n192\n"
         "0\nVERTEX\n8\n2\n10\n0\n20\n1\n30\n0.5\n70\n192\n"
         "0\nVERTEX\n8\n2\n10\n0\n20\n0\n30\n0\n70\n128\n71\n1\n72\n2\n73\n3\n74\n4\n"
         "0\nVERTEX\n8\n2\n10\n0\n20\n0\n30\n0\n70\n128\n71\n1\n72\n2\n73\n3\n74\n3\n"
         "0\nSEQEND\n8\n2\n",
         3},
        {OutputFormat::Dxf3dFace, "output.dxf", -4,
         "0\n3DFACE\n8\n-4\n10\n0\n20\n0\n30\n0\n11\n1\n21\n0\n31\n0\n"
         "12\n1\n22\n1\n32\n0\n13\n0\n23\n1\n33\n0.5\n"
         "0\n3DFACE\n8\n-4\n10\n0\n20\n0\n30\n0\n11\n1\n21\n0\n31\n0\n"
         "12\n1\n22\n1\n32\n0\n13\n1\n23\n1\n33\n0\n",
         3},
        {OutputFormat::Vrml, "output.wrl", 2, kVrmlSample, 3},
        {OutputFormat::RawTriangles, "output.raw", 2,
         "0 0 0 1 0 0 1 1 0\n0 0 0 1 1 0 0 1 0.5\n0 0 0 1 0 0 1 1 0\n", 3},
        {OutputFormat::Vol, "output.vol", 2,
         bytesOf("1400 0400 0300 0200"
                 " 00000000 00000000 00000000  0000803F 00000000 00000000"
                 " 0000803F 0000803F 00000000  00000000 0000803F 0000003F"
                 " 0100 0200 0300 0400  0100 0200 0300 0300  0100 0100 0200 0300"),
         3},
        {OutputFormat::SouthamptonArchive, "output.swc", 2, "", 3},
        {OutputFormat::PovBlob, "output.pov", 2, "", 0},
        {OutputFormat::BlobSculptor, "output.blb", 2, "", 0},
        {OutputFormat::PovBlobSet, "output2.pov", 2, "", 0},
    };
    for (const Case& c : cases) {
        const Written written = writeSample(c.format, c.fileName, c.colour);
        EXPECT_EQ(written.text, c.text) << c.fileName;
        EXPECT_EQ(written.objectCount, c.objectCount) << c.fileName;
    }
}

// Every corner is written with the coordinates its slot holds at the call, whether or not
// the slot lies among the mesh's own vertices, and a second mesh in the same slots is
// written with its own.
TEST(PolygonWriter, CornersAreTheVertexTableAsItStandsAtEachCall) {
    // Raw output shows each corner's coordinates directly, one triangle per line.
    OutputSession session(OutputFormat::RawTriangles);
    session.open();
    setVertices({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 3, 4}});
    setFaces({{{1, 2, 5, 5}}});
    // Vertex count 4, yet the face names slot 5 and slot 5's coordinates are written anyway.
    writePolygons(4, 1, 2);  // the face names slot 5, beyond the four vertices
    // The same slots are refilled, so the second call must use the new values, including slot 5's
    // z of 5.
    setVertices({{0, 0, 0.25f}, {1, 0, 0.25f}, {1, 1, 0.25f}, {0, 1, 0.25f}, {2, 3, 5}});
    setFaces({{{1, 2, 5, 5}}, {{1, 2, 3, 4}}});
    // The first face gives one triangle because of its repeated corner, and the quad gives two.
    writePolygons(4, 2, 2);
    std::fflush(outputState.outputStream);
    EXPECT_EQ(session.contents("output.raw"),
              "0 0 0 1 0 0 2 3 4\n"
              "0 0 0.25 1 0 0.25 2 3 5\n0 0 0.25 1 0 0.25 1 1 0.25\n0 0 0.25 1 1 0.25 0 1 0.25\n");
}

TEST(PolygonWriter, PovPigmentIsTheColourModulo16WithTheSignOfTheColour) {
    // The index is the colour under C++ remainder, which keeps the sign: 18 % 16 = 2, -19 % 16 =
    // -3, 16 % 16 = 0.
    const std::pair<int16_t, const char*> cases[] = {{2, "col_2"}, {18, "col_2"}, {17, "col_1"},
                                                     {-3, "col_-3"}, {-19, "col_-3"}, {16, "col_0"}};
    for (const auto& [colour, pigment] : cases) {
        const std::string text = writeSample(OutputFormat::PovObjects, "output.pov", colour).text;
        EXPECT_NE(text.find(std::string("pigment{color ") + pigment + "}}\n"), std::string::npos) << colour;
    }
}

// POV-Ray reads what was written; a triangle whose corners coincide there is degenerate to
// it, whatever the corners were before writing.
TEST(PolygonWriter, PovLeavesOutTrianglesWhoseCornersCoincideOnceWrittenButCountsThem) {
    struct Case {
        const char* name;
        Vec3 corners[4];
        std::string text;
    };
    // The suffix every colour-2 POV triangle ends with.
    const std::string pigment = "}finish{t_leaf} pigment{color col_2}}\n";
    // Coordinates print with six significant digits, so 100000.25 prints as 100000. The printed
    // text, not the stored float, decides whether corners coincide. In the zero row, corners c, d
    // and a print as <-0, 0, 1>, <-0, -0, 0> and <0, 0, 0>; d and a are the same point to POV-Ray,
    // so only triangle a,b,c is written. In the last row 1e-7 still prints as a distinct number,
    // so both triangles stay.
    const Case cases[] = {
        {"three corners that all print as <100000, 0, 100000>",
         {{100000, 100000, 0}, {100000.25f, 100000, 0}, {100000, 100000.25f, 0}, {100000, 100000.25f, 0}},
         ""},
        {"a quad whose second triangle has two corners that print alike",
         {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {1.0000001f, 1, 0}},
         "object{triangle{<0, 0, 0><1, 0, 0><1, 0, 1>" + pigment},
        {"zero and minus zero are one number to POV-Ray",
         {{0, 0, 0}, {1, 0, 0}, {-0.0f, 1, 0}, {-0.0f, 0, -0.0f}},
         "object{triangle{<0, 0, 0><1, 0, 0><-0, 0, 1>" + pigment},
        {"corners a little apart stay apart",
         {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {1, 1, 1e-7f}},
         "object{triangle{<0, 0, 0><1, 0, 0><1, 0, 1>" + pigment +
             "object{triangle{<1, 0, 1><1, 1e-07, 1><0, 0, 0>" + pigment},
    };
    for (const Case& c : cases) {
        OutputSession session(OutputFormat::PovObjects);
        session.open();
        setVertices({c.corners[0], c.corners[1], c.corners[2], c.corners[3]});
        setFaces({{{1, 2, 3, 4}}});
        // Each face first passes the area check, so any dropped triangle is dropped only at
        // printing.
        ASSERT_FALSE(isFaceDegenerate(1)) << c.name;
        writePolygons(4, 1, 2);
        std::fflush(outputState.outputStream);
        EXPECT_EQ(session.contents("output.pov"), c.text) << c.name;
        // The face counts once whether it gave two triangles, one or none.
        EXPECT_EQ(outputState.objectCount, 1) << c.name;
    }
}

TEST(PolygonWriter, VrmlDiffuseColourComesFromTheTableAndGreyOutsideIt) {
    // Colours 1 to 15 come from a table. Colour 0, 16 and negatives all get grey 0.5; colour 0
    // simply shares that value.
    const std::pair<int16_t, const char*> cases[] = {
        {0, "0.500000 0.500000 0.500000"},  {1, "0.300000 0.300000 0.300000"},
        {8, "0.200000 0.500000 0.200000"},  {12, "0.600000 0.200000 0.200000"},
        {15, "0.900000 0.900000 0.900000"}, {16, "0.500000 0.500000 0.500000"},
        {-1, "0.500000 0.500000 0.500000"},
    };
    for (const auto& [colour, diffuse] : cases) {
        const std::string text = writeSample(OutputFormat::Vrml, "output.wrl", colour).text;
        EXPECT_NE(text.find(std::string("diffuseColor ") + diffuse + "\n"), std::string::npos) << colour;
    }
}

TEST(PolygonWriter, EmptyMeshesWriteTheEmptyFormOrNothing) {
    struct Case {
        OutputFormat format;
        const char* fileName;
        std::string text;
    };
    // VRML and raw write nothing for an empty mesh. Polyface writes an empty POLYLINE and SEQEND
    // on layer 5, and Vol writes a short byte record.
    const Case cases[] = {
        {OutputFormat::Vrml, "output.wrl", ""},
        {OutputFormat::DxfPolyface, "output.dxf", "0\nPOLYLINE\n66\n1\n8\n5\n70\n64\n0\nSEQEND\n8\n5\n"},
        {OutputFormat::Vol, "output.vol", bytesOf("1400 0000 0000 0500")},
        {OutputFormat::RawTriangles, "output.raw", ""},
    };
    for (const Case& c : cases) {
        OutputSession session(c.format);
        session.open();
        const std::size_t headerSize = session.contents(c.fileName).size();
        // No vertices and no faces, with colour 5.
        writePolygons(0, 0, 5);
        std::fflush(outputState.outputStream);
        EXPECT_EQ(session.contents(c.fileName).substr(headerSize), c.text) << c.fileName;
    }
    OutputSession session(OutputFormat::Vrml);
    session.open();
    setVertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    // Three vertices without a face still give no VRML Separator block.
    writePolygons(3, 0, 5);  // vertices but no face: nothing either
    std::fflush(outputState.outputStream);
    // The pattern is the start of a mesh block; the header alone does not contain it.
    EXPECT_EQ(session.contents("output.wrl").find("Separator {\n\t\tMaterial"), std::string::npos);
}

TEST(FaceTest, DropsFacesWithoutAreaOrWithCornersAtInfinity) {
    const float infinity = std::numeric_limits<float>::infinity();
    // Three quiet NaNs that differ in sign or payload bits. Each must be caught whatever its bit
    // pattern.
    const float defaultNaN = std::bit_cast<float>(0x7FC00000u);
    const float negativeNaN = std::bit_cast<float>(0xFFC00000u);
    const float payloadNaN = std::bit_cast<float>(0x7FC00001u);
    struct Case {
        const char* name;
        Vec3 corners[4];
        bool degenerate;
    };
    // A right triangle with legs 0.1 passes and one with legs 0.09 fails, so the area bound lies
    // between them. Quads are judged by corners a, b and c alone, but a fourth corner that is
    // infinite or NaN still drops the face. Finite corners whose cross product overflows to
    // infinity are kept.
    const Case cases[] = {
        {"unit triangle", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 1, 0}}, false},
        {"two equal corners", {{0, 0, 0}, {0, 0, 0}, {0, 1, 0}, {0, 1, 0}}, true},
        {"collinear", {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {2, 2, 2}}, true},
        {"sides 0.1: just above the bound", {{0, 0, 0}, {0.1f, 0, 0}, {0, 0.1f, 0}, {0, 0.1f, 0}}, false},
        {"sides 0.09: below the bound", {{0, 0, 0}, {0.09f, 0, 0}, {0, 0.09f, 0}, {0, 0.09f, 0}}, true},
        {"upright triangle", {{0, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 1}}, false},
        {"fourth corner at infinity", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {infinity, 0, 0}}, true},
        {"corner at minus infinity", {{0, 0, -infinity}, {1, 0, 0}, {0, 1, 0}, {0, 1, 0}}, true},
        {"default NaN", {{0, defaultNaN, 0}, {1, 0, 0}, {0, 1, 0}, {0, 1, 0}}, true},
        {"negative default NaN", {{0, 0, 0}, {1, 0, negativeNaN}, {0, 1, 0}, {0, 1, 0}}, true},
        {"NaN with a payload", {{0, 0, payloadNaN}, {1, 0, 0}, {0, 1, 0}, {0, 1, 0}}, true},
        {"quad judged by a, b, c", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {5, 5, 5}}, true},
        {"quad folding back to a", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 0}}, false},
        {"huge coordinates overflow to a non-degenerate infinity", {{0, 0, 0}, {3e38f, 0, 0}, {0, 3e38f, 0}, {0, 3e38f, 0}}, false},
    };
    for (const Case& c : cases) {
        setVertices({c.corners[0], c.corners[1], c.corners[2], c.corners[3]});
        setFaces({{{1, 2, 3, 4}}});
        EXPECT_EQ(isFaceDegenerate(1), c.degenerate) << c.name;
    }
    // Face 1 names slot 400 and face 2 names slot -1; both are out of range for the vertex table.
    setFaces({{{1, 2, 3, 400}}, {{1, -1, 2, 3}}});
    EXPECT_TRUE(isFaceDegenerate(1)) << "an index past the table";
    EXPECT_TRUE(isFaceDegenerate(2)) << "a negative index";
}

// ---- rejects with this message ----

TEST(PolygonWriter, RejectsAMeshBeyondTheTables) {
    OutputSession session(OutputFormat::RawTriangles);
    session.open();
    // Four hundred vertices exceed what the tables hold, so the call ends the run.
    const auto outcome = runCatchingFatal([] { writePolygons(400, 1, 2); });
    EXPECT_TRUE(outcome.fatal);
    EXPECT_EQ(outcome.output,
              framedError("A mesh of 400 vertices and 1 faces does not fit the polygon tables (399, 400)"));
    // Nothing is counted, because the check happens before any face is written.
    EXPECT_EQ(outputState.objectCount, 0);
}

}  // namespace
}  // namespace arborist
