#include "output/polygon_tables.h"

#include <bit>
#include <cstdint>

namespace arborist {

Vec3 vertexTable[kVertexSlots];
Face faceTable[kFaceSlots];

void resetPolygonTables() {
    for (Vec3& vertex : vertexTable) {
        vertex = Vec3{};
    }
    for (Face& face : faceTable) {
        face = Face{};
    }
}

namespace {

// Infinities and the default quiet NaNs (either sign) mark a corner that cannot be drawn:
// 0x7F800000, 0x7FC00000 and both with the sign bit, the patterns that differ only in the
// sign bit and the quiet bit (bit 22).
bool hasSpecialPattern(float value) {
    return (std::bit_cast<uint32_t>(value) & 0x7FBFFFFFu) == 0x7F800000u;
}

bool isUsableIndex(int index) {
    return index >= 0 && index < kVertexSlots;
}

}  // namespace

bool isFaceDegenerate(int faceIndex) {
    if (faceIndex < 0 || faceIndex >= kFaceSlots) {
        return true;
    }
    const Face& face = faceTable[faceIndex];
    for (const int16_t index : face.index) {
        if (!isUsableIndex(index)) {
            return true;  // names no vertex of the table
        }
        const Vec3& corner = vertexTable[index];
        if (hasSpecialPattern(corner.x) || hasSpecialPattern(corner.y) || hasSpecialPattern(corner.z)) {
            return true;
        }
    }
    // Twice the area of the triangle a, b, c, all in single precision.
    const Vec3& p0 = vertexTable[face.index[0]];
    const Vec3& p1 = vertexTable[face.index[1]];
    const Vec3& p2 = vertexTable[face.index[2]];
    const float nx = p0.y * (p1.z - p2.z) + p1.y * (p2.z - p0.z) + p2.y * (p0.z - p1.z);
    const float ny = -(p0.x * (p1.z - p2.z) + p1.x * (p2.z - p0.z) + p2.x * (p0.z - p1.z));
    const float nz = p0.x * (p1.y - p2.y) + p1.x * (p2.y - p0.y) + p2.x * (p0.y - p1.y);
    const float squaredLength = nx * nx + ny * ny + nz * nz;
    return !(squaredLength > 0.0001f);  // a NaN sum is degenerate too
}

}  // namespace arborist
