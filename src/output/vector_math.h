// The vector arithmetic of all geometry: single precision, operation by operation, with
// lengths taking their square root in double precision.
#pragma once

#include "output/vec3.h"

namespace arborist {

float vectorLength(const Vec3& v);
Vec3 cross(const Vec3& a, const Vec3& b);
float dot(const Vec3& a, const Vec3& b);

// Scales v to unit length in place: the factor 1/length is rounded to single precision
// and each coordinate multiplied by it. False, and v unchanged, when v has no direction
// to keep (length 0, or not a number).
bool normalize(Vec3& v);

}  // namespace arborist
