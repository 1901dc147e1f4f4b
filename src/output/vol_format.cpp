/*
 * Writes and reads the VOL mesh format. A header holds a byte-order marker, five 4-byte values and
 * five 2-byte values. Records follow, each holding a kind, a vertex count, a face count and a
 * colour, then vertices and faces. writeVolRecord takes its data from the shared vertexTable and
 * faceTable, slots 1 up to the counts. readVolMesh sets the read byte order from the first byte,
 * skips the header, and appends each record to the mesh, renumbering face indices into the
 * combined vertex list.
 */
#include "output/vol_format.h"

#include "driver/console.h"
#include "driver/input_file.h"
#include "output/binary_io.h"
#include "output/polygon_tables.h"

#include <bit>

namespace arborist {

void writeVolHeader(std::FILE* stream) {
    writeByte(stream, kVolLittleEndianMarker);
    writeU32(stream, 45.0f);
    writeU32(stream, 45.0f);
    writeU32(stream, 90.0f);
    writeU32(stream, 45.0f);
    writeU32(stream, 0.0f);
    writeU16(stream, 0);
    writeU16(stream, 0);
    writeU16(stream, 100);
    writeU16(stream, 3000);
    writeU16(stream, 0);
}

namespace {

// Sized for a record that fills every usable slot: 8 bytes of record head, 12 per vertex and 8 per
// face, with slot 0 unused. Callers must keep nVertices and nFaces within those slots.
constexpr int kLargestVolRecordBytes = 8 + 12 * (kVertexSlots - 1) + 8 * (kFaceSlots - 1);

}  // namespace

void writeVolRecord(std::FILE* stream, int16_t nVertices, int16_t nFaces, int16_t colour) {
    // The record is assembled in memory and written as one item: the same bytes as writing
    // value by value, without a library call for every two bytes.
    unsigned char record[kLargestVolRecordBytes];
    unsigned char* out = record;
    out = storeU16(out, static_cast<uint16_t>(kVolRecordKind));
    out = storeU16(out, static_cast<uint16_t>(nVertices));
    out = storeU16(out, static_cast<uint16_t>(nFaces));
    out = storeU16(out, static_cast<uint16_t>(colour));
    for (int i = 1; i <= nVertices; ++i) {
        out = storeU32(out, std::bit_cast<uint32_t>(vertexTable[i].x));
        out = storeU32(out, std::bit_cast<uint32_t>(vertexTable[i].y));
        out = storeU32(out, std::bit_cast<uint32_t>(vertexTable[i].z));
    }
    for (int i = 1; i <= nFaces; ++i) {
        for (const int16_t index : faceTable[i].index) {
            out = storeU16(out, static_cast<uint16_t>(index));
        }
    }
    writeChecked(stream, record, static_cast<std::size_t>(out - record));
}

namespace {

int16_t readI16(std::FILE* stream) {
    return static_cast<int16_t>(readU16(stream));
}

float readFloat(std::FILE* stream) {
    return std::bit_cast<float>(readU32(stream));
}

bool endOrError(std::FILE* stream) {
    return std::feof(stream) != 0 || std::ferror(stream) != 0;
}

void skipHeader(std::FILE* stream) {
    for (int i = 0; i < 5; ++i) {
        readU32(stream);
    }
    // The five 2-byte values are skipped as raw bytes, whatever the byte order.
    for (int i = 0; i < 10; ++i) {
        std::getc(stream);
    }
}

}  // namespace

void readVolMesh(std::FILE* stream, BaseElement& mesh, const char* fileName) {
    const int first = std::getc(stream);
    // Any first byte other than the little-endian marker selects the other byte order.
    setReadByteOrder(first == kVolLittleEndianMarker);
    skipHeader(stream);

    int vertexTotal = 0;
    int faceTotal = 0;
    int records = 0;
    mesh.baseVertexCount = 0;
    mesh.baseFaceCount = 0;
    // End of file shows only after a read has failed, so each pass tries one record head and
    // checks again before using it.
    while (!endOrError(stream)) {
        readI16(stream);  // record kind
        const int16_t vertexCount = readI16(stream);
        const int16_t faceCount = readI16(stream);
        readI16(stream);  // colour
        if (endOrError(stream)) {
            break;  // the attempt after the last record
        }
        // Empty records add nothing, but an endless stream of them must still end.
        if (++records > kMaxVolRecords) {
            fatalError("Mesh file [%s] holds more than %d records", fileName, kMaxVolRecords);
        }
        if (vertexCount < 0 || faceCount < 0) {
            fatalError("Mesh file [%s] holds a record with a negative count", fileName);
        }
        // These checks run before any read into the arrays, so this record's vertices land in
        // slots vertexTotal+1 to vertexTotal+vertexCount, inside the table.
        if (vertexTotal + vertexCount > kVertexSlots - 1) {
            fatalError("Mesh file [%s] holds more than %d vertices", fileName, kVertexSlots - 1);
        }
        if (faceTotal + faceCount > kFaceSlots - 1) {
            fatalError("Mesh file [%s] holds more than %d faces", fileName, kFaceSlots - 1);
        }
        for (int i = 1; i <= vertexCount; ++i) {
            Vec3& vertex = mesh.baseVertices[vertexTotal + i];
            vertex.x = readFloat(stream);
            vertex.y = readFloat(stream);
            vertex.z = readFloat(stream);
        }
        for (int i = 1; i <= faceCount; ++i) {
            for (int16_t& index : mesh.baseFaces[faceTotal + i].index) {
                index = readI16(stream);
            }
        }
        if (endOrError(stream)) {
            break;  // cut off by the end of the file: the record is dropped whole
        }
        // Indices are checked against this record's own count and then shifted past the vertices
        // of earlier records: with 4 vertices read before, index 2 becomes 6.
        for (int i = 1; i <= faceCount; ++i) {
            for (int16_t& index : mesh.baseFaces[faceTotal + i].index) {
                if (index < 1 || index > vertexCount) {
                    fatalError("Mesh file [%s] holds a face index outside its record", fileName);
                }
                index = static_cast<int16_t>(index + vertexTotal);
            }
        }
        vertexTotal += vertexCount;
        faceTotal += faceCount;
        // The counts move only after a complete record, so the data a dropped final record wrote
        // into the arrays lies beyond them and is ignored.
        mesh.baseVertexCount = static_cast<int16_t>(vertexTotal);
        mesh.baseFaceCount = static_cast<int16_t>(faceTotal);
    }
    requireReadSucceeded(stream, fileName);
}

}  // namespace arborist
