/*
 * Checks how the base element, a mesh read from a .vol file, is loaded and then placed along a
 * segment in each output format. Loading runs for the mesh formats only, appends the .vol
 * extension to the name, and fails fatally on a missing file or one with more than 399 vertices.
 * Placing writes one of four things: a scaled and turned POV object, a DXF block insertion, a
 * single blob component, or a stretched copy of the mesh. Each placement adds to
 * outputState.objectCount. The Placement fixture loads the element before opening the session, and
 * its text method flushes the shared output stream before reading back.
 */
#include "output/base_element.h"

#include "driver/run_settings.h"
#include "output/output_files.h"
#include "output/polygon_tables.h"
#include "output_session.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace arborist {
namespace {

using testing::bytesOf;
using testing::fixture;
using testing::framedError;
using testing::OutputSession;
using testing::runCatchingFatal;

// A session with the live thickness of 0.1 and, for the mesh formats, the cube element
// (x and y from -0.5 to 0.5, z from 0 to 1) loaded.
class Placement {
public:
    // The settings are global, and loading rewrites the element name, so every case builds a fresh
    // Placement instead of reusing one.
    explicit Placement(OutputFormat format) : session(format) {
        runSettings.thickness = 0.1f;
        runSettings.baseElementEnabled = true;
        runSettings.baseElementName = fixture("output/cube_element");
        loadBaseElement();
        session.open();
    }
    std::string text(const std::string& name) {
        // Placement writes through outputState.outputStream, which may still hold bytes in its
        // buffer, so without the flush the file read back could be short.
        std::fflush(outputState.outputStream);
        return session.contents(name);
    }
    OutputSession session;
};

// ---- reads correctly ----

TEST(BaseElementLoading, ReadsTheVolFileOfTheName) {
    Placement placement(OutputFormat::Vol);
    EXPECT_EQ(baseElement.baseVertexCount, 8);
    EXPECT_EQ(baseElement.baseFaceCount, 6);
    EXPECT_EQ(baseElement.baseVertices[7].x, 0.5f);
    EXPECT_EQ(baseElement.baseVertices[7].z, 1.0f);
    EXPECT_EQ(baseElement.baseFaces[5].index[0], 4);
    // Loading appends the .vol extension to the stored name.
    EXPECT_EQ(runSettings.baseElementName, fixture("output/cube_element") + ".vol");
}

TEST(BaseElementLoading, SceneFormatsLoadNothing) {
    for (const OutputFormat format : {OutputFormat::PovObjects, OutputFormat::PovBlob,
                                      OutputFormat::PovBlobSet, OutputFormat::BlobSculptor}) {
        OutputSession session(format);
        // The name points at no file, yet no fatal error follows: for these scene formats loading
        // opens nothing and leaves the count at 0 and the name as set.
        runSettings.baseElementName = "no such element";
        loadBaseElement();
        EXPECT_EQ(baseElement.baseVertexCount, 0);
        EXPECT_EQ(runSettings.baseElementName, "no such element");
    }
}

// ---- rejects with this message ----

TEST(BaseElementLoading, RejectsAMissingOrOversizedFile) {
    OutputSession session(OutputFormat::Vol);
    runSettings.baseElementName = "missing";
    auto outcome = runCatchingFatal(loadBaseElement);
    EXPECT_TRUE(outcome.fatal);
    EXPECT_EQ(outcome.output, framedError("Cannot open file [missing.vol]: No such file or directory"));

    // A header followed by one record whose vertex count is 400, one over the limit, with 400
    // zeroed vertices of 12 bytes each after it.
    std::string big = bytesOf("0B 00003442 00003442 0000B442 00003442 00000000 0000 0000 6400 B80B 0000");
    big += bytesOf("1400 9001 0000 0200");  // 400 vertices
    big += std::string(400 * 12, '\0');
    testing::writeFile(session.directory().file("big.vol"), big);
    runSettings.baseElementName = "big";
    outcome = runCatchingFatal(loadBaseElement);
    EXPECT_TRUE(outcome.fatal);
    // The message names the file with its appended extension, as the missing-file message does.
    EXPECT_EQ(outcome.output, framedError("Mesh file [big.vol] holds more than 399 vertices"));
}

// ---- writes correctly: placements ----

TEST(BaseElementPlacement, PovObjectIsScaledTurnedAndMoved) {
    struct Case {
        const char* name;
        Vec3 from;
        Vec3 to;
        int16_t colour;
        const char* line;
    };
    const Case cases[] = {
        {"vertical", {0, 0, 0}, {0, 0, 10}, 2,
         "object{l_base finish{t_base} pigment{color col_2}scale<0.7, 7, 0.7>rotate<0, 0, -0>"
         "rotate<0, -89.5354, 0>translate<0, 0, 0>}\n"},
        // Along +x: tilt of (dir.z, r) = (0, 1) is 1.570796, the turn of (1, 0) is 0.
        {"along x", {1, 2, 3}, {11, 2, 3}, 18,
         "object{l_base finish{t_base} pigment{color col_2}scale<0.7, 7, 0.7>rotate<0, 0, -89.5354>"
         "rotate<0, -0, 0>translate<1, 3, 2>}\n"},
    };
    for (const Case& c : cases) {
        Placement placement(OutputFormat::PovObjects);
        // The third argument is the up direction of the frame; colour 18 prints col_2, the same as
        // colour 2 in the first case.
        placeBaseElement(c.from, c.to, {1, 0, 0}, c.colour);
        // The scale's long axis is 7 for a segment of length 10, and the translation lists the
        // start as x, z, y: (1, 2, 3) becomes <1, 3, 2>.
        EXPECT_EQ(placement.text("output.pov"), c.line) << c.name;
        EXPECT_EQ(outputState.objectCount, 1);
    }
}

TEST(BaseElementPlacement, PolyfaceDxfInsertsTheBlockInObjectCoordinates) {
    struct Case {
        const char* name;
        Vec3 from;
        Vec3 to;
        const char* insertion;
    };
    const Case cases[] = {
        {"vertical", {1, 2, 3}, {1, 2, 13},
         "0\nINSERT\n8\n2\n2\nBLOCK\n10\n1\n20\n2\n30\n3\n41\n1\n42\n1\n43\n10\n210\n0\n220\n0\n230\n1\n"},
        // Ax = (0, 1, 0), Ay = (0, 0, 1), N = (1, 0, 0): P = (y, z, x) of the start.
        {"along +x", {1, 2, 3}, {11, 2, 3},
         "0\nINSERT\n8\n2\n2\nBLOCK\n10\n2\n20\n3\n30\n1\n41\n1\n42\n1\n43\n10\n210\n1\n220\n0\n230\n0\n"},
    };
    for (const Case& c : cases) {
        Placement placement(OutputFormat::DxfPolyface);
        // The header written on opening is measured first, so only the bytes the placement appends
        // are compared.
        const std::size_t headerSize = placement.text("output.dxf").size();
        placeBaseElement(c.from, c.to, {0, 1, 0}, 2);
        EXPECT_EQ(placement.text("output.dxf").substr(headerSize), c.insertion) << c.name;
        EXPECT_EQ(outputState.objectCount, 1);
    }
}

TEST(BaseElementPlacement, BlobFormatsWriteOneComponentAtTheStart) {
    {
        Placement placement(OutputFormat::PovBlob);
        placeBaseElement({1, 2, 3}, {1, 2, 15.5f}, {1, 0, 0}, 2);
        // The second number, 12.5, matches the segment length 15.5 - 3 here, and the centre is the
        // start with y and z swapped.
        EXPECT_EQ(placement.text("output.pov"), "component 1.0 12.5 <1, 3, 2>\n");
    }
    {
        Placement placement(OutputFormat::BlobSculptor);
        placeBaseElement({1, 2, 3}, {1, 2, 15.5f}, {1, 0, 0}, 2);
        // The sculptor file opens with its [blob] section and threshold line, then one Sphere line
        // with the same position and numbers in its own order.
        EXPECT_EQ(placement.text("output.blb"), "[blob]\nThreshold = 0.5\nSphere = 1 3 2 1.0 12.5\n");
        EXPECT_EQ(outputState.objectCount, 1);
    }
    Placement placement(OutputFormat::PovBlobSet);
    // Each pair is a colour and the file it lands in among the eight outputs: 10 goes to file 2
    // and -3 to file 5, as colour modulo 8 wrapped into 0 to 7 gives.
    const std::pair<int16_t, int> cases[] = {{10, 2}, {2, 2}, {7, 7}, {-3, 5}, {-8, 0}};
    for (const auto& [colour, file] : cases) {
        placeBaseElement({1, 2, 3}, {1, 2, 15.5f}, {1, 0, 0}, colour);
    }
    EXPECT_EQ(outputState.objectCount, 5);
    // The reads below need every file of the set closed and flushed.
    placement.session.close();
    const std::string component = "component 1.0 12.5 <1, 3, 2>\n";
    const std::string header = "component 1.0 1.0 <0, 0, 0>\n";
    // Lines per file, counted from the pairs above: file 2 gets colours 10 and 2, files 0, 5 and 7
    // get one each, and the rest hold only their header.
    const int expectedLines[8] = {1, 0, 2, 0, 0, 1, 0, 1};
    for (int i = 0; i < 8; ++i) {
        std::string expected = header;
        for (int n = 0; n < expectedLines[i]; ++n) expected += component;
        EXPECT_EQ(placement.session.contents("output" + std::to_string(i) + ".pov"), expected) << "file " << i;
    }
}

TEST(BaseElementPlacement, MeshFormatsCopyTheStretchedElement) {
    Placement placement(OutputFormat::Vol);
    placeBaseElement({0, 0, 0}, {0, 0, 10}, {1, 0, 0}, 2);
    // Frame: dir (0, 0, 1), up (1, 0, 0), side (0, 1, 0); W = 1, L = 10.
    const Vec3 expected[4] = {{-0.5f, -0.5f, 0}, {-0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}, {0.5f, -0.5f, 0}};
    // The tables are read from index 1: the four base corners keep their cube coordinates at z 0,
    // and the top four move to z 10, the segment's length.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(vertexTable[i + 1].x, expected[i].x) << i;
        EXPECT_EQ(vertexTable[i + 1].y, expected[i].y) << i;
        EXPECT_EQ(vertexTable[i + 1].z, expected[i].z) << i;
        EXPECT_EQ(vertexTable[i + 5].z, 10.0f) << i;
    }
    for (int i = 1; i <= 6; ++i) {
        for (int corner = 0; corner < 4; ++corner) {
            EXPECT_EQ(faceTable[i].index[corner], baseElement.baseFaces[i].index[corner]);
        }
    }
    // The count grows by the element's face count, 6, per placement, so the second placement
    // brings it to 12.
    EXPECT_EQ(outputState.objectCount, 6);
    placeBaseElement({0, 0, 10}, {0, 0, 20}, {1, 0, 0}, 3);
    EXPECT_EQ(outputState.objectCount, 12);
    const std::string file = placement.text("output.vol");
    // Each record is an 8-byte head, 8 vertices of 12 bytes and 6 faces of 8 bytes; the file is a
    // 31-byte header and then one record per placement.
    constexpr std::size_t kRecord = 8 + 8 * 12 + 6 * 8;
    ASSERT_EQ(file.size(), 31 + 2 * kRecord);
    // The head carries the vertex count 8, the face count 6 and the colour, so the two records
    // differ only in the last pair: 2, then 3.
    EXPECT_EQ(file.substr(31, 8), bytesOf("1400 0800 0600 0200"));
    EXPECT_EQ(file.substr(31 + kRecord, 8), bytesOf("1400 0800 0600 0300"));
}

TEST(BaseElementPlacement, ZeroLengthSegmentWritesNothing) {
    const std::pair<OutputFormat, const char*> cases[] = {
        {OutputFormat::PovObjects, "output.pov"}, {OutputFormat::PovBlob, "output.pov"},
        {OutputFormat::DxfPolyface, "output.dxf"}, {OutputFormat::RawTriangles, "output.raw"},
        {OutputFormat::Vol, "output.vol"}};
    for (const auto& [format, name] : cases) {
        Placement placement(format);
        // The size is taken before placing, so an equal size afterwards means nothing was
        // appended.
        const std::size_t headerSize = placement.text(name).size();
        placeBaseElement({1, 2, -3}, {1, 2, -3}, {1, 0, 0}, 2);
        EXPECT_EQ(placement.text(name).size(), headerSize) << name;
        EXPECT_EQ(outputState.objectCount, 0) << name;
        // Even a segment of zero length updates lowestZ from its start at z -3.
        EXPECT_EQ(outputState.lowestZ, -3.0f) << name;
    }
}

TEST(BaseElementPlacement, EmptyElementWritesAnEmptyRecordOrNothing) {
    const std::string headerOnly =
        bytesOf("0B 00003442 00003442 0000B442 00003442 00000000 0000 0000 6400 B80B 0000");
    const std::pair<OutputFormat, std::string> cases[] = {
        {OutputFormat::Vol, headerOnly + bytesOf("1400 0000 0000 0200")},
        {OutputFormat::Vrml, ""},
    };
    for (const auto& [format, added] : cases) {
        OutputSession session(format);
        resetBaseElement();  // loading refuses an element without faces; placing one writes nothing
        runSettings.thickness = 0.1f;
        session.open();
        const std::string name = format == OutputFormat::Vol ? "output.vol" : "output.wrl";
        // For Vol the whole file is compared, its header included; for VRML only what follows its
        // header is compared.
        const std::size_t headerSize = format == OutputFormat::Vol ? 0 : session.contents(name).size();
        // With no faces, Vol still writes a record with vertex and face counts 0 and colour 2,
        // while VRML writes nothing; neither counts an object.
        placeBaseElement({0, 0, 0}, {0, 0, 1}, {1, 0, 0}, 2);
        std::fflush(outputState.outputStream);
        EXPECT_EQ(session.contents(name).substr(headerSize), added);
        EXPECT_EQ(outputState.objectCount, 0);
    }
}

TEST(PlanarAngle, GivesTheDirectionFrom0To2Pi) {
    struct Case {
        float x2;
        float y2;
        float angle;
    };
    const Case cases[] = {
        {1, 0, 0.0f},
        {0, 0, 1.570796f},   // no direction at all counts as straight up
        {0, 3, 1.570796f},
        {0, -3, -1.570796f + 6.283185f},
        {-1, 0, -0.0f + 3.141592f},
        {1, 1, static_cast<float>(std::atan(1.0))},
        {-1, -1, (static_cast<float>(std::atan(1.0)) - 3.141592f) + 6.283185f},
        {1, -1, static_cast<float>(std::atan(-1.0)) + 6.283185f},
        {1, 0.00005f, 0.0f},   // below 0.0001 the angle is 0
        {1, -0.00005f, 0.0f},  // and so not moved up by 2 pi
    };
    for (const Case& c : cases) {
        // Compared exactly, so a negative angle must equal its float sum with 6.283185, as in the
        // (1, -1) case.
        EXPECT_EQ(planarAngle(0, 0, c.x2, c.y2), c.angle) << c.x2 << ", " << c.y2;
        // The same offsets from (5, -2) must give the same angles, so only the difference of the
        // two points counts.
        EXPECT_EQ(planarAngle(5, -2, 5 + c.x2, -2 + c.y2), c.angle) << "moved " << c.x2 << ", " << c.y2;
    }
}

}  // namespace
}  // namespace arborist
