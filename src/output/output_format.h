// The one output format of a run, chosen from the format options.
#pragma once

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
};

// The first format option given, in this precedence: -v, -b, -B, -O, -d, -3, -R, -V, -T; else Vol.
OutputFormat resolveOutputFormat(const RunSettings& settings);

// The POV and blob formats, where every segment is one scene element line rather than a mesh.
bool writesSceneElements(OutputFormat format);

// The blob formats, which carry no polygons at all.
bool isBlobFormat(OutputFormat format);

}  // namespace arborist
