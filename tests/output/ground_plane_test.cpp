/*
 * Checks that adding the ground plane writes one square, spanning -100000 to 100000 on both
 * horizontal axes at the run's lowest height, in the current format's own syntax, and counts it as
 * one object. The three blob formats write nothing and count nothing. Each case opens a fresh
 * session and records how long the header already in the file is. It then sets the lowest height,
 * adds the plane, flushes the shared stream and compares only the text written after the header.
 */
#include "output/ground_plane.h"

#include "output/output_files.h"
#include "output_session.h"

#include <gtest/gtest.h>

#include <string>

namespace arborist {
namespace {

using testing::OutputSession;

// One row per format: the file the plane lands in, the height it is placed at, the exact text
// after the header and the object count afterwards.
struct Case {
    OutputFormat format;
    const char* fileName;
    float lowestZ;
    std::string plane;
    int32_t objectCount;
};

TEST(GroundPlane, IsOneSquareAtTheLowestHeightInTheRunsFormat) {
    // The 1e30 row shows the height is written as it stands even when nothing was drawn. The POV
    // and VRML rows put the height in the middle coordinate, where raw and DXF put it last. The
    // blob rows expect empty text and a zero count, and the blob set row reads its second file.
    const Case cases[] = {
        {OutputFormat::RawTriangles, "output.raw", -2.5f,
         "-100000 -100000 -2.5 100000 -100000 -2.5 100000 100000 -2.5\n"
         "-100000 -100000 -2.5 100000 100000 -2.5 -100000 100000 -2.5\n",
         1},
        {OutputFormat::RawTriangles, "output.raw", 1.0e30f,  // nothing drawn
         "-100000 -100000 1e+30 100000 -100000 1e+30 100000 100000 1e+30\n"
         "-100000 -100000 1e+30 100000 100000 1e+30 -100000 100000 1e+30\n",
         1},
        {OutputFormat::PovObjects, "output.pov", -2.5f,
         "object{triangle{<-100000, -2.5, -100000><100000, -2.5, -100000><100000, -2.5, 100000>}"
         "finish{t_leaf} pigment{color col_1}}\n"
         "object{triangle{<100000, -2.5, 100000><-100000, -2.5, 100000><-100000, -2.5, -100000>}"
         "finish{t_leaf} pigment{color col_1}}\n",
         1},
        {OutputFormat::DxfPolyface, "output.dxf", 0.0f,
         "0\nPOLYLINE\n66\n1\n8\n1\n70\n64\n"
         "0\nVERTEX\n8\n1\n10\n-100000\n20\n100000\n30\n0\n70\n192\n"
         "0\nVERTEX\n8\n1\n10\n100000\n20\n100000\n30\n0\n70\n192\n"
         "0\nVERTEX\n8\n1\n10\n100000\n20\n-100000\n30\n0\n70\n192\n"
         "0\nVERTEX\n8\n1\n10\n-100000\n20\n-100000\n30\n0\n70\n192\n"
         "0\nVERTEX\n8\n1\n10\n0\n20\n0\n30\n0\n70\n128\n71\n4\n72\n3\n73\n2\n74\n1\n"
         "0\nSEQEND\n8\n1\n",
         1},
        {OutputFormat::Vrml, "output.wrl", -2.5f,
         "\tSeparator {\n\t\tMaterial {\n\t\t\tdiffuseColor 0.300000 0.300000 0.300000\n\t\t}\n"
         "\t\tCoordinate3 {\n\t\t\tpoint [\n"
         "\t\t\t\t-100000.000000 -2.500000 100000.000000,\n"
         "\t\t\t\t100000.000000 -2.500000 100000.000000,\n"
         "\t\t\t\t100000.000000 -2.500000 -100000.000000,\n"
         "\t\t\t\t-100000.000000 -2.500000 -100000.000000\n"
         "\t\t\t]\n\t\t}\n\t\tMaterialBinding {\n\t\t\tvalue OVERALL\n\t\t}\n"
         "\t\tIndexedFaceSet {\n\t\t\tcoordIndex [\n\t\t\t\t3, 2, 1, 0, -1\n\t\t\t]\n\t\t}\n\t}\n",
         1},
        {OutputFormat::PovBlob, "output.pov", -2.5f, "", 0},
        {OutputFormat::BlobSculptor, "output.blb", -2.5f, "", 0},
        {OutputFormat::PovBlobSet, "output1.pov", -2.5f, "", 0},
    };
    for (const Case& c : cases) {
        OutputSession session(c.format);
        session.open();
        // The header written on open stays in the file, so its length is taken first and only what
        // addGroundPlane appends is compared.
        const std::size_t headerSize = session.contents(c.fileName).size();
        outputState.lowestZ = c.lowestZ;
        addGroundPlane();
        // Blob formats may have no single stream, and fflush on a null pointer would flush every
        // open stream instead, so the flush is skipped then.
        if (outputState.outputStream != nullptr) {
            std::fflush(outputState.outputStream);
        }
        // contents reads the temporary file while the output is still open, so the flushed text is
        // visible before any close.
        EXPECT_EQ(session.contents(c.fileName).substr(headerSize), c.plane) << c.fileName;
        EXPECT_EQ(outputState.objectCount, c.objectCount) << c.fileName;
    }
}

}  // namespace
}  // namespace arborist
