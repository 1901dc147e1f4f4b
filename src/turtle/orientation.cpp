#include "turtle/orientation.h"

#include <cmath>

namespace arborist {

Matrix3 rotationMatrix(float theta, const Vec3& k) {
    const auto c = static_cast<float>(std::cos(static_cast<double>(theta)));
    const auto s = static_cast<float>(std::sin(static_cast<double>(theta)));
    const float x = k.x, y = k.y, z = k.z;
    const float xx = x * x, yy = y * y, zz = z * z;
    const float xy = x * y, xz = x * z, yz = y * z;
    const double oneMinusC = 1.0 - c;
    auto element = [](double value) { return static_cast<float>(value); };
    return Matrix3{{
        {element((1.0 - xx) * c + xx), element(oneMinusC * xy - double{s} * z),
         element(oneMinusC * xz + double{s} * y)},
        {element(oneMinusC * xy + double{s} * z), element((1.0 - yy) * c + yy),
         element(oneMinusC * yz - double{s} * x)},
        {element(oneMinusC * xz - double{s} * y), element(oneMinusC * yz + double{s} * x),
         element((1.0 - zz) * c + zz)},
    }};
}

Vec3 multiply(const Matrix3& matrix, const Vec3& v) {
    auto row = [&](int i) {
        return static_cast<float>(double{matrix.m[i][0]} * v.x + double{matrix.m[i][1]} * v.y +
                                  double{matrix.m[i][2]} * v.z);
    };
    return Vec3{row(0), row(1), row(2)};
}

void normalize(Vec3& v) {
    const double length = std::sqrt(double{v.x} * v.x + double{v.y} * v.y + double{v.z} * v.z);
    if (!(length > 0.0)) {
        return;
    }
    const auto factor = static_cast<float>(1.0 / length);
    v.x *= factor;
    v.y *= factor;
    v.z *= factor;
}

void rotatePair(Vec3& a, Vec3& b, const Vec3& k, float theta) {
    const Matrix3 matrix = rotationMatrix(theta, k);
    a = multiply(matrix, a);
    b = multiply(matrix, b);
    normalize(a);
    normalize(b);
}

Vec3 cross(const Vec3& a, const Vec3& b) {
    auto component = [](float p, float q, float r, float s) {
        return static_cast<float>(double{p} * q - double{r} * s);
    };
    return Vec3{component(a.y, b.z, a.z, b.y), component(a.z, b.x, a.x, b.z),
                component(a.x, b.y, a.y, b.x)};
}

double dot(const Vec3& a, const Vec3& b) {
    return double{a.x} * b.x + double{a.y} * b.y + double{a.z} * b.z;
}

}  // namespace arborist
