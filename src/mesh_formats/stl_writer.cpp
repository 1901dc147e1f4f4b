/*
 * Writes a binary STL file in one pass. startStlFile writes the padded header and a zero triangle
 * count, addStlPolygons writes each face's triangles straight into the writer's buffer while
 * keeping a running total, and finishStlFile patches that total into the four bytes after the
 * header. The calls must come in that order, once each for start and finish.
 */
#include "mesh_formats/stl_writer.h"

#include "driver/console.h"
#include "driver/help.h"
#include "mesh_formats/mesh_faces.h"
#include "output/binary_io.h"

#include <bit>
#include <cstring>
#include <string>

namespace arborist {

namespace {

constexpr std::size_t kHeaderBytes = 80;
// The count sits right after the 80-byte header, at offset 80.
constexpr uint64_t kCountOffset = kHeaderBytes;
// 12 bytes of normal, 36 of corners and 2 of attribute.
constexpr std::size_t kTriangleBytes = 50;

// The floats' bytes in memory order, which STL's little-endian order is.
static_assert(std::endian::native == std::endian::little);

// Stores the three coordinates as floats, 12 bytes, and returns the position just past them.
unsigned char* putPoint(unsigned char* out, const Vec3& p) {
    const float coordinates[3] = {p.x, p.y, p.z};
    std::memcpy(out, coordinates, sizeof coordinates);
    return out + sizeof coordinates;
}

}  // namespace

void startStlFile(StlOutput& output, FileWriter& writer) {
    // The header must not begin with "solid", which would make readers take the file for text.
    std::string header = std::string("binary STL by ") + kProgramName + " " + kProgramVersion + ", z up";
    // Pads with spaces, or cuts, to exactly 80 bytes.
    header.resize(kHeaderBytes, ' ');
    putText(writer, header);
    // A placeholder count; finishStlFile overwrites it.
    const unsigned char count[4] = {0, 0, 0, 0};
    putBytes(writer, count, sizeof count);
    output.triangleCount = 0;
}

void addStlPolygons(StlOutput& output, FileWriter& writer, const MeshFaces& mesh) {
    for (int i = 0; i < mesh.faceCount; ++i) {
        const FaceCorners& corners = mesh.faces[i];
        // The limit is checked before any of the face is written, so the total always fits the
        // 32-bit count.
        if (output.triangleCount + static_cast<uint64_t>(triangleCount(corners)) > kLargestStlTriangleCount) {
            fatalError("The mesh is too large for an STL file: it would hold more than %llu triangles",
                       static_cast<unsigned long long>(kLargestStlTriangleCount));
        }
        // Room for two triangles, 100 bytes; commitRoom keeps only the bytes actually written.
        unsigned char* out = roomFor(writer, 2 * kTriangleBytes);
        for (int t = 0; t < triangleCount(corners); ++t) {
            // Every triangle of a face gets the face's normal.
            out = putPoint(out, mesh.normals[i]);
            for (const int corner : kTriangleCorners[t]) {
                out = putPoint(out, vertexTable[corners.slot[corner]]);
            }
            out = storeU16(out, 0);
        }
        commitRoom(writer, out);
        output.triangleCount += static_cast<uint64_t>(triangleCount(corners));
    }
}

void finishStlFile(const StlOutput& output, FileWriter& writer) {
    unsigned char count[4];
    // The cast loses nothing, because addStlPolygons never lets the total pass 0xFFFFFFFF.
    storeU32(count, static_cast<uint32_t>(output.triangleCount));
    patchBytes(writer, kCountOffset, count, sizeof count);
}

}  // namespace arborist
