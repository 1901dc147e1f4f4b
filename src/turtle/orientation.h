// Rotations of the turtle's frame, in single precision like all geometry (the vector
// arithmetic itself is in output/vector_math.h).
#pragma once

#include "output/vec3.h"
#include "output/vector_math.h"

namespace arborist {

struct Matrix3 {
    float m[3][3];
};

// The rotation by theta radians about k (used as given, not normalised): right-handed,
// a positive angle turns counter-clockwise seen from the tip of k.
Matrix3 rotationMatrix(float theta, const Vec3& k);

Vec3 multiply(const Matrix3& matrix, const Vec3& v);

// Turns a and b (two different vectors) about k by theta and renormalises them.
void rotatePair(Vec3& a, Vec3& b, const Vec3& k, float theta);

}  // namespace arborist
