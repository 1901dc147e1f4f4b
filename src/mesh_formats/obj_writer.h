// Wavefront OBJ with its material library: "v" lines for the vertices of every mesh, a
// "vn" line for every face's normal, "usemtl col_N" when the colour changes and "f" lines
// for the triangles (counter-clockwise), y up. The .mtl file beside it (the same name with
// ".mtl") defines the palette colours used. The text goes straight into the file.
#pragma once

#include "mesh_formats/file_writer.h"
#include "mesh_formats/mesh_faces.h"
#include "mesh_formats/palette.h"

#include <cstdint>
#include <string>

namespace arborist {

struct ObjOutput {
    uint64_t vertexCount = 0;
    uint64_t normalCount = 0;
    int material = -1;  // the palette entry of the last "usemtl"
    bool used[kPaletteSize] = {};
};

// "plant.obj" gives "plant.mtl"; the name keeps its folder.
std::string materialLibraryPath(const std::string& objPath);

void startObjFile(const std::string& materialLibrary, FileWriter& writer);
void addObjPolygons(ObjOutput& output, FileWriter& writer, const MeshFaces& mesh, int16_t colour);
void writeMaterialLibrary(const ObjOutput& output, FileWriter& writer);

}  // namespace arborist
