// The base element: a small mesh (option -X name, the file "name.vol") placed along
// every segment instead of a block; in the POV and blob formats one scene element per segment.
#pragma once

#include "output/vec3.h"

#include <cstdint>

namespace arborist {

struct BaseElement;  // the loaded mesh, defined with the loader

// Loads runSettings.baseElementName + ".vol" (nothing in the POV and blob formats).
void loadBaseElement();

void placeBaseElement(const Vec3& from, const Vec3& to, const Vec3& up, int16_t colour);

float planarAngle(float x1, float y1, float x2, float y2);

}  // namespace arborist
