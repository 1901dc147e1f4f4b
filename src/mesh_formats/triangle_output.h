// The triangle formats of a run, chosen by the name given to -o: glTF (.glb, .gltf), OBJ
// (with its .mtl), PLY, STL and the PNG picture. Every mesh that reaches the polygon writer
// (blocks, linked tubes, base-element copies, the turtle's polygons, the ground plane)
// comes here whole, with the winding and colour it has in the VOL output.
//
// STL and OBJ go straight into their file; glTF, PLY and the picture keep what they need
// in a scratch file beside the output and write their file at the end. Each file is
// written without a name and named once complete (complete_file.h).
#pragma once

#include "mesh_formats/complete_file.h"
#include "mesh_formats/file_writer.h"
#include "mesh_formats/gltf_writer.h"
#include "mesh_formats/obj_writer.h"
#include "mesh_formats/ply_writer.h"
#include "mesh_formats/png_preview.h"
#include "mesh_formats/spill_stream.h"
#include "mesh_formats/stl_writer.h"
#include "output/output_format.h"

#include <cstdint>
#include <string>

namespace arborist {

struct TriangleOutput {
    OutputFormat format = OutputFormat::Vol;
    PendingFile file;
    PendingFile materialLibrary;  // the .mtl of an OBJ file
    FileWriter writer;
    ScratchFile scratch;
    GltfOutput gltf;
    ObjOutput obj;
    PlyOutput ply;
    StlOutput stl;
    PreviewOutput preview;
};
extern TriangleOutput triangleOutput;

// Opens the output at path in outputState.format and echoes its name (and the .mtl's).
void openTriangleOutput(const std::string& path);

// Takes the mesh in slots 1..nVertices and 1..nFaces of the polygon tables.
void addTrianglePolygons(int16_t nVertices, int16_t nFaces, int16_t colour);

// Writes what is kept, and gives the complete file(s) their names.
void closeTriangleOutput();

// Discards whatever is unfinished and returns to the start state.
void resetTriangleOutput();

}  // namespace arborist
