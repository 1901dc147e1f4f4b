#include "output/vector_math.h"

#include <cmath>

namespace arborist {

namespace {

double lengthOf(const Vec3& v) {
    const double x = v.x;
    const double y = v.y;
    const double z = v.z;
    return std::sqrt(x * x + y * y + z * z);
}

}  // namespace

float vectorLength(const Vec3& v) {
    return static_cast<float>(lengthOf(v));
}

Vec3 cross(const Vec3& a, const Vec3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

float dot(const Vec3& a, const Vec3& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

bool normalize(Vec3& v) {
    const double length = lengthOf(v);
    const auto factor = static_cast<float>(1.0 / length);
    if (length == 0.0 || !std::isfinite(factor)) {
        return false;
    }
    v = {v.x * factor, v.y * factor, v.z * factor};
    return true;
}

}  // namespace arborist
