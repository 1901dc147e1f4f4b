#include "turtle/orientation.h"

#include <cmath>

namespace arborist {

Matrix3 rotationMatrix(float theta, const Vec3& k) {
    const auto c = static_cast<float>(std::cos(static_cast<double>(theta)));
    const auto s = static_cast<float>(std::sin(static_cast<double>(theta)));
    const float x = k.x, y = k.y, z = k.z;
    const float xx = x * x, yy = y * y, zz = z * z;
    const float xy = x * y, xz = x * z, yz = y * z;
    const float oneMinusC = 1.0f - c;
    return Matrix3{{
        {(1.0f - xx) * c + xx, oneMinusC * xy - s * z, oneMinusC * xz + s * y},
        {oneMinusC * xy + s * z, (1.0f - yy) * c + yy, oneMinusC * yz - s * x},
        {oneMinusC * xz - s * y, oneMinusC * yz + s * x, (1.0f - zz) * c + zz},
    }};
}

Vec3 multiply(const Matrix3& matrix, const Vec3& v) {
    auto row = [&](int i) { return matrix.m[i][0] * v.x + matrix.m[i][1] * v.y + matrix.m[i][2] * v.z; };
    return Vec3{row(0), row(1), row(2)};
}

void rotatePair(Vec3& a, Vec3& b, const Vec3& k, float theta) {
    const Matrix3 matrix = rotationMatrix(theta, k);
    a = multiply(matrix, a);
    b = multiply(matrix, b);
    normalize(a);
    normalize(b);
}

}  // namespace arborist
