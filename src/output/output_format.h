// The one output format of a run, chosen from the format options or from the name given
// to -o.
#pragma once

#include <optional>
#include <string>

namespace arborist {

struct RunSettings;

enum class OutputFormat {
    PovObjects,
    PovBlob,
    PovBlobSet,
    BlobSculptor,
    DxfPolyface,
    Dxf3dFace,
    RawTriangles,
    Vrml,
    SouthamptonArchive,
    Vol,
    // Chosen by the name given to -o, written from the triangles of every mesh.
    GltfBinary,  // .glb
    GltfText,    // .gltf
    WavefrontObj,
    Ply,
    Stl,
    PngPreview,
};

// The first format option given, in this precedence: -v, -b, -B, -O, -d, -3, -R, -V, -T;
// else the format that the name given to -o ends with (.glb, .gltf, .obj, .ply, .stl, .png,
// in any letter case); else Vol.
OutputFormat resolveOutputFormat(const RunSettings& settings);

// The format that a file name's extension asks for, if it is one of the triangle formats.
std::optional<OutputFormat> formatNamedBy(const std::string& path);

// Stops the run when a format option and the name given to -o ask for two formats.
void requireOneOutputFormat(const RunSettings& settings);

// The POV and blob formats, where every segment is one scene element line rather than a mesh.
bool writesSceneElements(OutputFormat format);

// The blob formats, which carry no polygons at all.
bool isBlobFormat(OutputFormat format);

// The formats that the triangles of every mesh go to whole: glTF, OBJ, PLY, STL, PNG.
bool isTriangleFormat(OutputFormat format);

}  // namespace arborist
