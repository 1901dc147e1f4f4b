// PLY, binary little-endian: the vertices of every mesh with its colour (8-bit sRGB, the
// palette's), then its faces as triangles of 32-bit vertex numbers, in the structure's own
// axes (z up). A mesh's vertices are shared by its faces; a face's normal follows from its
// winding, counter-clockwise seen from outside.
//
// The header counts both lists, so both are kept in spilled streams until the end; once
// the vertices grow large they go straight into the file behind room kept for the header
// (whose comment line is padded with spaces to fill it), and only the faces are kept.
#pragma once

#include "mesh_formats/mesh_faces.h"
#include "mesh_formats/spill_stream.h"

#include <cstdint>

namespace arborist {

struct PlyOutput {
    SpillStream vertices;  // x, y, z as floats, then red, green, blue: 15 bytes
    SpillStream faces;     // the count 3, then three 32-bit vertex numbers: 13 bytes
    uint64_t vertexCount = 0;
    uint64_t faceCount = 0;
    bool verticesInFile = false;
    uint64_t directFromBytes = 16u << 20;  // the vertex bytes that send the vertices into the file
};

// The vertices are numbered by signed 32-bit integers.
constexpr uint64_t kLargestPlyVertexCount = 0x7FFFFFFFull;

// Adds the mesh; the writer is the output file's, which nothing else writes to before
// writePlyFile.
void addPlyPolygons(PlyOutput& output, ScratchFile& scratch, FileWriter& writer, const MeshFaces& mesh,
                    int16_t colour);

void writePlyFile(const PlyOutput& output, const ScratchFile& scratch, FileWriter& writer);

}  // namespace arborist
