/*
 * Tests the VOL mesh writer and reader. writeVolHeader writes a fixed header, writeVolRecord
 * writes one record from the current vertex and face tables, and readVolMesh reads every whole
 * record of a file into a BaseElement, renumbering each record's face indices past the vertices
 * read before it. VolBytes builds files by hand in either byte order, so the reader can be fed
 * big-endian data, files cut short, and counts the writer never makes. Reading stops quietly at an
 * end of file inside a record and keeps only whole records. Bad counts, indices outside a record,
 * too many vertices, faces or records, and a failed read are fatal, with the framed messages
 * below.
 */
#include "output/vol_format.h"

#include "driver/run.h"
#include "output/binary_io.h"
#include "output_session.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdio>
#include <string>
#include <vector>

namespace arborist {
namespace {

using testing::bytesOf;
using testing::framedError;
using testing::readFile;
using testing::runCatchingFatal;
using testing::ScratchDirectory;
using testing::setFaces;
using testing::setVertices;
using testing::writeFile;

// Builds the bytes of a VOL file in either byte order.
class VolBytes {
public:
    // The first byte is 11 for little-endian and 0 for big-endian, which is how the reader tells
    // the byte order. Then come five 32-bit and five 16-bit values, making the 31-byte header that
    // the substr(31, 4) below skips.
    explicit VolBytes(bool littleEndian) : little_(littleEndian) {
        bytes_.push_back(static_cast<char>(littleEndian ? 11 : 0));
        for (int i = 0; i < 5; ++i) u32(0x42340000u);
        for (int i = 0; i < 5; ++i) u16(0x0102);
    }
    // Returns *this so that values chain into a record.
    VolBytes& u16(uint16_t value) {
        putBytes(value, 2);
        return *this;
    }
    VolBytes& u32(uint32_t value) {
        putBytes(value, 4);
        return *this;
    }
    // Record header of four 16-bit values: 20, the vertex count, the face count, and a colour, as
    // in the writer test; here the colour is always 5.
    VolBytes& record(int16_t vertices, int16_t faces) {
        return u16(20).u16(static_cast<uint16_t>(vertices)).u16(static_cast<uint16_t>(faces)).u16(5);
    }
    // Floats go in as their bit patterns, in the chosen byte order.
    VolBytes& vertex(float x, float y, float z) {
        return u32(std::bit_cast<uint32_t>(x)).u32(std::bit_cast<uint32_t>(y)).u32(std::bit_cast<uint32_t>(z));
    }
    VolBytes& face(int16_t a, int16_t b, int16_t c, int16_t d) {
        for (const int16_t index : {a, b, c, d}) u16(static_cast<uint16_t>(index));
        return *this;
    }
    std::string text() const { return bytes_; }

private:
    // Little-endian writes the lowest byte first and big-endian the highest, so 0x0102 becomes 02
    // 01 or 01 02.
    void putBytes(uint32_t value, int count) {
        for (int i = 0; i < count; ++i) {
            const int shift = little_ ? 8 * i : 8 * (count - 1 - i);
            bytes_.push_back(static_cast<char>((value >> shift) & 0xFFu));
        }
    }
    bool little_;
    std::string bytes_;
};

// Reads the bytes as a mesh file in a scratch directory.
BaseElement readMesh(const std::string& bytes) {
    ScratchDirectory scratch;
    writeFile(scratch.file("mesh.vol"), bytes);
    std::FILE* stream = std::fopen("mesh.vol", "rb");
    BaseElement mesh;
    mesh.baseVertexCount = 99;  // reading starts the mesh afresh
    readVolMesh(stream, mesh, "mesh.vol");
    std::fclose(stream);
    return mesh;
}

void expectVertex(const BaseElement& mesh, int slot, float x, float y, float z) {
    EXPECT_EQ(mesh.baseVertices[slot].x, x) << "vertex " << slot;
    EXPECT_EQ(mesh.baseVertices[slot].y, y) << "vertex " << slot;
    EXPECT_EQ(mesh.baseVertices[slot].z, z) << "vertex " << slot;
}

// Comparing as a vector makes a failure print all four indices at once.
void expectFace(const BaseElement& mesh, int slot, std::vector<int16_t> indices) {
    const Face& face = mesh.baseFaces[slot];
    EXPECT_EQ(std::vector<int16_t>(face.index, face.index + 4), indices) << "face " << slot;
}

// ---- writes correctly ----

TEST(VolWriter, HeaderIsThe31BytesOfTheFormat) {
    ScratchDirectory scratch;
    std::FILE* stream = std::fopen("out.vol", "wb");
    writeVolHeader(stream);
    std::fclose(stream);
    // The whole header is compared byte for byte; its leading 0B is the 11 that VolBytes writes
    // for little-endian files.
    EXPECT_EQ(readFile(scratch.file("out.vol")),
              bytesOf("0B 00003442 00003442 0000B442 00003442 00000000 0000 0000 6400 B80B 0000"));
}

TEST(VolWriter, RecordHoldsCountsColourVerticesAndEveryFace) {
    resetProcessState();
    // setVertices and setFaces fill the tables that writeVolRecord reads, from slot 1.
    setVertices({{1.0f, 2.0f, 3.0f}, {0.0f, -2.0f, 45.0f}, {0.5f, 0.0f, 0.0f}});
    setFaces({{{1, 2, 3, 3}}, {{1, 1, 2, 3}}});  // a triangle and a degenerate face
    ScratchDirectory scratch;
    std::FILE* stream = std::fopen("out.vol", "wb");
    // Three vertices, two faces and colour -3. The record is its 8-byte header, 12 bytes per
    // vertex and 8 per face, with the degenerate face written as stored.
    writeVolRecord(stream, 3, 2, -3);
    std::fclose(stream);
    EXPECT_EQ(readFile(scratch.file("out.vol")),
              bytesOf("1400 0300 0200 FDFF"
                      " 0000803F 00000040 00004040"
                      " 00000000 000000C0 00003442"
                      " 0000003F 00000000 00000000"
                      " 0100 0200 0300 0300"
                      " 0100 0100 0200 0300"));
}

// ---- reads correctly ----

TEST(VolReader, WrittenFileReadsBackToTheSameMesh) {
    resetProcessState();
    ScratchDirectory scratch;
    std::FILE* stream = std::fopen("round.vol", "wb");
    writeVolHeader(stream);
    setVertices({{1.5f, -2.0f, 3.25f}, {4.0f, 5.0f, 6.0f}, {-7.0f, 8.0f, 1.0e-3f}, {0.0f, 0.0f, 1.0f}});
    setFaces({{{1, 2, 3, 4}}, {{4, 3, 2, 2}}});
    writeVolRecord(stream, 4, 2, 2);
    // The second record replaces the tables, and its indices 3,2,1 refer to its own vertices.
    setVertices({{9.0f, 9.5f, 10.0f}, {11.0f, 12.0f, 13.0f}, {14.0f, 15.0f, 16.0f}});
    setFaces({{{3, 2, 1, 1}}});
    writeVolRecord(stream, 3, 1, 7);
    std::fclose(stream);

    stream = std::fopen("round.vol", "rb");
    BaseElement mesh;
    readVolMesh(stream, mesh, "round.vol");
    std::fclose(stream);
    // ASSERT stops the test before slots past the counts are read.
    ASSERT_EQ(mesh.baseVertexCount, 7);
    ASSERT_EQ(mesh.baseFaceCount, 3);
    expectVertex(mesh, 1, 1.5f, -2.0f, 3.25f);
    expectVertex(mesh, 3, -7.0f, 8.0f, 1.0e-3f);
    expectVertex(mesh, 5, 9.0f, 9.5f, 10.0f);
    expectVertex(mesh, 7, 14.0f, 15.0f, 16.0f);
    expectFace(mesh, 1, {1, 2, 3, 4});
    expectFace(mesh, 2, {4, 3, 2, 2});
    // Local index 3 plus the 4 vertices before it gives 7.
    expectFace(mesh, 3, {7, 6, 5, 5});  // renumbered past the first record's four vertices
}

TEST(VolReader, BigEndianFileReadsToTheSameMesh) {
    // The same records in both byte orders must give the same mesh.
    for (const bool little : {true, false}) {
        VolBytes file(little);
        file.record(4, 1)
            .vertex(0.0f, 0.0f, 0.0f).vertex(1.0f, 0.0f, 0.0f).vertex(1.0f, 1.0f, 0.0f).vertex(0.0f, 1.0f, 2.5f)
            .face(1, 2, 3, 4);
        file.record(4, 1)
            .vertex(5.0f, 5.0f, 5.0f).vertex(6.0f, 5.0f, 5.0f).vertex(6.0f, 6.0f, 5.0f).vertex(5.0f, 6.0f, -5.0f)
            .face(1, 2, 3, 4);
        const BaseElement mesh = readMesh(file.text());
        ASSERT_EQ(mesh.baseVertexCount, 8) << (little ? "little" : "big");
        ASSERT_EQ(mesh.baseFaceCount, 2);
        expectVertex(mesh, 4, 0.0f, 1.0f, 2.5f);
        expectVertex(mesh, 8, 5.0f, 6.0f, -5.0f);
        expectFace(mesh, 1, {1, 2, 3, 4});
        // The second record's local 1 to 4 become 5 to 8.
        expectFace(mesh, 2, {5, 6, 7, 8});
    }
    // The 20 and the count 4 follow the header with the high byte first.
    EXPECT_EQ(VolBytes(false).record(4, 0).text().substr(31, 4), bytesOf("00 14 00 04"));
}

TEST(VolReader, ShortFilesGiveTheRecordsTheyHoldWhole) {
    const std::string header = VolBytes(true).text();
    const std::string oneRecord =
        VolBytes(true).record(3, 1).vertex(1, 2, 3).vertex(4, 5, 6).vertex(7, 8, 9).face(1, 2, 3, 3).text();
    const std::string twoRecords =
        VolBytes(true).record(3, 1).vertex(1, 2, 3).vertex(4, 5, 6).vertex(7, 8, 9).face(1, 2, 3, 3)
            .record(3, 1).vertex(1, 2, 3).vertex(4, 5, 6).vertex(7, 8, 9).face(3, 2, 1, 1).text();
    struct Case {
        const char* name;
        std::string bytes;
        int16_t vertices;
        int16_t faces;
    };
    // The header is cut after 12 of its 31 bytes, and the record header after two of its four
    // values. oneRecord.size() + 20 keeps the second record's 8-byte header and one 12-byte vertex
    // out of three, so that record is dropped.
    const Case cases[] = {
        {"empty file", "", 0, 0},
        {"header cut short", header.substr(0, 12), 0, 0},
        {"header only", header, 0, 0},
        {"record header cut short", header + bytesOf("1400 0300"), 0, 0},
        {"one record", oneRecord, 3, 1},
        {"second record cut in its faces", twoRecords.substr(0, twoRecords.size() - 1), 3, 1},
        {"second record cut in its vertices", twoRecords.substr(0, oneRecord.size() + 20), 3, 1},
        {"two records", twoRecords, 6, 2},
        {"empty records", VolBytes(true).record(0, 0).record(0, 0).text(), 0, 0},
    };
    for (const Case& c : cases) {
        // Each case reads its own file in a fresh scratch directory.
        const BaseElement mesh = readMesh(c.bytes);
        EXPECT_EQ(mesh.baseVertexCount, c.vertices) << c.name;
        EXPECT_EQ(mesh.baseFaceCount, c.faces) << c.name;
    }
}

// ---- rejects with this message ----

TEST(VolReader, RejectsMeshesThatDoNotFitOrPointOutsideTheirRecord) {
    // Each record fits on its own, but the second brings the total to 400, so the limit applies to
    // the sum over records.
    VolBytes tooManyVertices(true);
    tooManyVertices.record(200, 0);
    for (int i = 0; i < 200; ++i) tooManyVertices.vertex(0, 0, 0);
    tooManyVertices.record(200, 0);
    VolBytes tooManyFaces(true);
    // The file holds no face data, yet the error is about the count, so the count is checked
    // before any face is read.
    tooManyFaces.record(3, 401).vertex(0, 0, 0).vertex(1, 0, 0).vertex(0, 1, 0);
    struct Case {
        const char* name;
        std::string bytes;
        const char* message;
    };
    const Case cases[] = {
        {"negative vertex count", VolBytes(true).record(-1, 0).text(),
         "Mesh file [mesh.vol] holds a record with a negative count"},
        {"negative face count", VolBytes(true).record(0, -4).text(),
         "Mesh file [mesh.vol] holds a record with a negative count"},
        {"more than 399 vertices", tooManyVertices.text(), "Mesh file [mesh.vol] holds more than 399 vertices"},
        {"more than 400 faces", tooManyFaces.text(), "Mesh file [mesh.vol] holds more than 400 faces"},
        {"index 0", VolBytes(true).record(3, 1).vertex(0, 0, 0).vertex(1, 0, 0).vertex(0, 1, 0).face(0, 1, 2, 2).text(),
         "Mesh file [mesh.vol] holds a face index outside its record"},
        {"index past the record",
         VolBytes(true).record(3, 1).vertex(0, 0, 0).vertex(1, 0, 0).vertex(0, 1, 0).face(1, 2, 4, 4).text(),
         "Mesh file [mesh.vol] holds a face index outside its record"},
    };
    for (const Case& c : cases) {
        // runCatchingFatal reports whether the run ended fatally and what it printed.
        const auto outcome = runCatchingFatal([&] { readMesh(c.bytes); });
        EXPECT_TRUE(outcome.fatal) << c.name;
        EXPECT_EQ(outcome.output, framedError(c.message)) << c.name;
    }
}

TEST(VolReader, RejectsMoreRecordsThanTheTablesHoldAndAFailedRead) {
    VolBytes records(true);
    for (int i = 0; i < 400; ++i) {
        records.record(0, 0);
    }
    // The record limit counts records themselves, even ones with no vertices or faces.
    EXPECT_EQ(readMesh(records.text()).baseVertexCount, 0);  // 400 empty records still fit
    records.record(0, 0);
    auto outcome = runCatchingFatal([&] { readMesh(records.text()); });
    EXPECT_TRUE(outcome.fatal);
    EXPECT_EQ(outcome.output, framedError("Mesh file [mesh.vol] holds more than 400 records"));

    // A folder opens for reading, but every read fails: that is no end of the file.
    ScratchDirectory scratch;
    std::FILE* folder = std::fopen(".", "rb");
    ASSERT_NE(folder, nullptr);
    outcome = runCatchingFatal([&] {
        BaseElement mesh;
        readVolMesh(folder, mesh, "folder.vol");
    });
    std::fclose(folder);
    EXPECT_TRUE(outcome.fatal);
    // The message names the file as passed to readVolMesh, not the path opened, and adds the
    // system's error text.
    EXPECT_EQ(outcome.output, framedError("Cannot read file [folder.vol]: Is a directory"));
}

}  // namespace
}  // namespace arborist
