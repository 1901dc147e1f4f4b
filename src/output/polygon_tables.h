// The staging tables through which every mesh reaches the polygon writer. Both are
// 1-based: slot 0 is never used. A triangle repeats its third index as its fourth.
#pragma once

#include "output/vec3.h"

#include <cstdint>

namespace arborist {

constexpr int kVertexSlots = 400;  // at most 399 vertices per mesh
constexpr int kFaceSlots = 401;    // at most 400 faces per mesh

struct Face {
    int16_t index[4] = {0, 0, 0, 0};
};

extern Vec3 vertexTable[kVertexSlots];
extern Face faceTable[kFaceSlots];

// Writes the mesh in slots 1..nVertices and 1..nFaces in the run's format and adds
// nFaces to the object count.
void writePolygons(int16_t nVertices, int16_t nFaces, int16_t colour);

// True for a face that the formats listing faces one by one drop: a corner at infinity or
// at the default NaN, or a triangle a, b, c of (almost) no area.
bool isFaceDegenerate(int faceIndex);

void resetPolygonTables();

}  // namespace arborist
