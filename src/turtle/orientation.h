// Rotations of the turtle's frame. Every stored value (matrix element, vector component,
// angle) is single precision; the sums and products in between are evaluated in double.
#pragma once

#include "output/vec3.h"

namespace arborist {

struct Matrix3 {
    float m[3][3];
};

// The rotation by theta radians about k (used as given, not normalised): right-handed,
// a positive angle turns counter-clockwise seen from the tip of k.
Matrix3 rotationMatrix(float theta, const Vec3& k);

Vec3 multiply(const Matrix3& matrix, const Vec3& v);

// Scales v to unit length in place; a vector of length 0 is left as it is.
void normalize(Vec3& v);

// Turns a and b about k by theta and renormalises them.
void rotatePair(Vec3& a, Vec3& b, const Vec3& k, float theta);

Vec3 cross(const Vec3& a, const Vec3& b);
double dot(const Vec3& a, const Vec3& b);

}  // namespace arborist
