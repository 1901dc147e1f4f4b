// glTF 2.0: the binary container (.glb: a JSON chunk and a BIN chunk) or the JSON with the
// buffer inside as a base64 data URI (.gltf). One mesh with one primitive per palette
// colour used, each with its own material, float positions (with their bounds) and unit
// normals, one vertex per face corner so that every face is flat, y up; indices of 16 bits
// where a colour has fewer than 65535 vertices, else of 32.
//
// Each colour's vertices are kept in a spilled stream while the structure is drawn and
// copied, colour after colour, behind the JSON once it is known. Its indices are not kept
// at all: a face's corners are consecutive vertices, so they follow from the runs of
// triangles and quadrilaterals, which are. In a .glb the vertices of the first colour, once
// they grow large, go straight into the file behind room kept for the JSON (which is padded
// with spaces to fill it): most structures have one colour, whose vertices are then
// written once only.
#pragma once

#include "mesh_formats/mesh_faces.h"
#include "mesh_formats/palette.h"
#include "mesh_formats/spill_stream.h"

#include <cstdint>
#include <limits>

namespace arborist {

constexpr float kNoLow = std::numeric_limits<float>::infinity();
constexpr float kNoHigh = -std::numeric_limits<float>::infinity();

// Consecutive faces of one kind: corners 3 or 4, and how many.
struct FaceRun {
    uint32_t corners = 0;
    uint32_t faces = 0;
};

struct GltfMaterial {
    SpillStream vertices;  // per vertex: position and normal, three 32-bit floats each
    SpillStream runs;      // the finished runs of faces, as FaceRun records
    FaceRun run;           // the run going on
    uint64_t vertexCount = 0;
    uint64_t indexCount = 0;
    float low[3] = {kNoLow, kNoLow, kNoLow};  // the bounds of the positions
    float high[3] = {kNoHigh, kNoHigh, kNoHigh};
};

struct GltfOutput {
    GltfMaterial materials[kPaletteSize];
    int order[kPaletteSize] = {};  // the palette entries in the order of first use: the buffer's order
    int materialCount = 0;
    uint64_t bufferBytes = 0;  // the buffer so far, counting 4 bytes an index
    bool binary = false;
    bool leadInFile = false;               // the first colour's vertices are in the .glb file
    uint64_t directFromBytes = 16u << 20;  // the first colour's vertex bytes that send them there
};

// The largest buffer: a .glb file's lengths are 32-bit, and the JSON needs its room too.
constexpr uint64_t kLargestGltfBuffer = 0xFFFFFFFFull - 0x100000ull;

// Adds the mesh; stops the run when the buffer would grow too large. The writer is the
// output file's, which nothing else writes to before writeGltfFile.
void addGltfPolygons(GltfOutput& output, ScratchFile& scratch, FileWriter& writer, const MeshFaces& mesh,
                     int16_t colour);

// Writes the whole file: binary for .glb (output.binary), else JSON with the buffer embedded.
void writeGltfFile(const GltfOutput& output, const ScratchFile& scratch, FileWriter& writer);

}  // namespace arborist
