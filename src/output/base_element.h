// The base element: a small mesh (option -X name, the file "name.vol") placed along
// every segment instead of a block; in the POV and blob formats one scene element per segment.
#pragma once

#include "output/polygon_tables.h"
#include "output/vec3.h"

#include <cstdint>

namespace arborist {

// The loaded mesh, in its own coordinates: x and y across the segment, z along it.
// Both lists are 1-based like the polygon tables, so a placement copies them slot for slot.
struct BaseElement {
    Vec3 baseVertices[kVertexSlots] = {};
    Face baseFaces[kFaceSlots] = {};
    int16_t baseVertexCount = 0;
    int16_t baseFaceCount = 0;
};
extern BaseElement baseElement;

// Loads runSettings.baseElementName + ".vol" (nothing in the POV and blob formats).
void loadBaseElement();

void placeBaseElement(const Vec3& from, const Vec3& to, const Vec3& up, int16_t colour);

float planarAngle(float x1, float y1, float x2, float y2);

void resetBaseElement();

}  // namespace arborist
