// Binary STL: an 80-byte header, the count of triangles, then per triangle its unit normal,
// its three corners (in the structure's own axes, z up) and a zero attribute. No colour:
// binary STL has no standard one. The triangles go straight into the file; the count is
// written in place at the end.
#pragma once

#include "mesh_formats/file_writer.h"
#include "mesh_formats/mesh_faces.h"

#include <cstdint>

namespace arborist {

struct StlOutput {
    uint64_t triangleCount = 0;
};

constexpr uint64_t kLargestStlTriangleCount = 0xFFFFFFFFull;

void startStlFile(StlOutput& output, FileWriter& writer);
void addStlPolygons(StlOutput& output, FileWriter& writer, const MeshFaces& mesh);
void finishStlFile(const StlOutput& output, FileWriter& writer);

}  // namespace arborist
