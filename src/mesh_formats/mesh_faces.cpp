/*
 * Turns the faces of the polygon tables into the drawable faces of a MeshFaces. Each face is
 * checked against the mesh's vertex range and for finite corners, and gets a normal when asked.
 * The vertices the kept faces use are numbered from 0 in slot order. faceNormal takes a
 * single-precision cross product and redoes it in double precision when its squared length is not
 * a normal float.
 */
#include "mesh_formats/mesh_faces.h"

#include <cmath>

namespace arborist {

namespace {

bool isFinitePoint(const Vec3& p) {
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

Vec3 between(const Vec3& from, const Vec3& to) {
    return {to.x - from.x, to.y - from.y, to.z - from.z};
}

// For faces so small or so large that single precision loses the normal's length.
Vec3 normalInDoublePrecision(const Vec3& u, const Vec3& v) {
    const double nx = static_cast<double>(u.y) * v.z - static_cast<double>(u.z) * v.y;
    const double ny = static_cast<double>(u.z) * v.x - static_cast<double>(u.x) * v.z;
    const double nz = static_cast<double>(u.x) * v.y - static_cast<double>(u.y) * v.x;
    const double length = std::sqrt(nx * nx + ny * ny + nz * nz);
    // The negated test also catches a NaN length, so a face without area, or one whose normal
    // still overflows, gets +z.
    if (!(length > 0.0) || !std::isfinite(length)) {
        return {0.0f, 0.0f, 1.0f};
    }
    return {static_cast<float>(nx / length), static_cast<float>(ny / length), static_cast<float>(nz / length)};
}

}  // namespace

Vec3 faceNormal(const FaceCorners& corners) {
    const Vec3& a = vertexTable[corners.slot[0]];
    const Vec3& b = vertexTable[corners.slot[1]];
    const Vec3& c = vertexTable[corners.slot[2]];
    // A quadrilateral takes its diagonals a to c and b to d, a triangle its edges a to b and a to
    // c; both give the right-hand normal of the winding.
    const Vec3 u = corners.count == 4 ? between(a, c) : between(a, b);
    const Vec3 v = corners.count == 4 ? between(b, vertexTable[corners.slot[3]]) : between(a, c);
    const float nx = u.y * v.z - u.z * v.y;
    const float ny = u.z * v.x - u.x * v.z;
    const float nz = u.x * v.y - u.y * v.x;
    const float squaredLength = nx * nx + ny * ny + nz * nz;
    // isnormal rejects a zero, subnormal, infinite or NaN square, as when tiny components
    // underflow or huge ones overflow; only then is the work redone in double.
    if (std::isnormal(squaredLength)) {
        const float inverse = 1.0f / std::sqrt(squaredLength);
        return {nx * inverse, ny * inverse, nz * inverse};
    }
    return normalInDoublePrecision(u, v);
}

void readMeshFaces(int nVertices, int nFaces, bool withNormals, MeshFaces& mesh) {
    bool finite[kVertexSlots];
    mesh.vertexCount = nVertices;
    for (int slot = 1; slot <= nVertices; ++slot) {
        finite[slot] = isFinitePoint(vertexTable[slot]);
        mesh.number[slot] = -1;
    }
    mesh.faceCount = 0;
    for (int i = 1; i <= nFaces; ++i) {
        const Face& face = faceTable[i];
        FaceCorners& corners = mesh.faces[mesh.faceCount];
        // Equal third and fourth indices mark a triangle.
        corners.count = face.index[2] == face.index[3] ? 3 : 4;
        bool drawable = true;
        for (int c = 0; c < corners.count; ++c) {
            const int slot = face.index[c];
            // The range test comes first, so finite is only read for slots 1..nVertices.
            drawable = drawable && slot >= 1 && slot <= nVertices && finite[slot];
            corners.slot[c] = slot;
        }
        if (!drawable) {
            // A skipped face's corners stay in faces[faceCount] and are overwritten by the next
            // face, since faceCount is not raised.
            continue;
        }
        for (int c = 0; c < corners.count; ++c) {
            mesh.number[corners.slot[c]] = 0;
        }
        if (withNormals) {
            mesh.normals[mesh.faceCount] = faceNormal(corners);
        }
        ++mesh.faceCount;
    }
    mesh.usedCount = 0;
    for (int slot = 1; slot <= nVertices; ++slot) {
        if (mesh.number[slot] == 0) {
            // Example: with four vertices of which the faces use slots 2 and 4, number becomes -1,
            // 0, -1, 1 and usedCount 2.
            mesh.number[slot] = mesh.usedCount++;
        }
    }
}

}  // namespace arborist
