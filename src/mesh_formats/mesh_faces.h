// The faces of one mesh in the polygon tables, as the triangle formats take them: each
// face that can be drawn, split into triangles with its own winding, with its normal, and
// the vertices that those faces use.
#pragma once

#include "output/polygon_tables.h"
#include "output/vec3.h"

namespace arborist {

// A face's corners as slots of the vertex table: a triangle has three, a quadrilateral
// four, and splits into the triangles (0, 1, 2) and (0, 2, 3) of them.
struct FaceCorners {
    int slot[4] = {0, 0, 0, 0};
    int count = 0;
};

constexpr int kTriangleCorners[2][3] = {{0, 1, 2}, {0, 2, 3}};

inline int triangleCount(const FaceCorners& corners) {
    return corners.count - 2;
}

struct MeshFaces {
    int vertexCount = 0;  // the mesh's vertices are slots 1..vertexCount
    int faceCount = 0;
    FaceCorners faces[kFaceSlots];
    Vec3 normals[kFaceSlots];  // unit, by the right-hand rule; +z for a face without area (when asked for)
    int usedCount = 0;
    int number[kVertexSlots];  // by table slot, from 0 in slot order; -1 for a vertex no face uses
};

// The faces of slots 1..nFaces that can be drawn: every index names one of the mesh's
// vertices 1..nVertices and every corner is a finite point (the others are left out); and
// their normals, for the formats that need them.
void readMeshFaces(int nVertices, int nFaces, bool withNormals, MeshFaces& mesh);

// The face's unit normal by the right-hand rule over its corners (for a quadrilateral the
// cross product of its diagonals, so that one a little out of plane gets its mean), or +z
// for a face without area.
Vec3 faceNormal(const FaceCorners& corners);

// The structure has z up; a format with y up gets (x, z, -y): a quarter turn about x,
// which keeps the handedness and so every face's winding and normal. (0 - y rather than
// -y, so that 0 stays 0 rather than becoming -0.)
inline Vec3 turnedToYUp(const Vec3& p) {
    return {p.x, p.z, 0.0f - p.y};
}

}  // namespace arborist
