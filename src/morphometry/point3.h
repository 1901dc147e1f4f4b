// Points and directions of the measures, in double precision.
#pragma once

#include <cmath>
#include <numbers>

namespace arborist {

struct Point3 {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};

inline Point3 operator-(const Point3& a, const Point3& b) {
    return Point3{a.x - b.x, a.y - b.y, a.z - b.z};
}

inline Point3 operator+(const Point3& a, const Point3& b) {
    return Point3{a.x + b.x, a.y + b.y, a.z + b.z};
}

inline Point3 operator*(double s, const Point3& a) {
    return Point3{s * a.x, s * a.y, s * a.z};
}

inline double dot(const Point3& a, const Point3& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

inline double norm(const Point3& a) {
    return std::sqrt(dot(a, a));
}

inline Point3 cross(const Point3& a, const Point3& b) {
    return Point3{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// The direction of a, or a itself when it has no length.
inline Point3 unit(const Point3& a) {
    const double length = norm(a);
    return length > 0.0 ? (1.0 / length) * a : a;
}

inline double distance(const Point3& a, const Point3& b) {
    return norm(a - b);
}

// The angle between two directions in degrees, 0 to 180; 0 when either has no length.
inline double angleDegrees(const Point3& a, const Point3& b) {
    const double lengths = norm(a) * norm(b);
    if (lengths == 0.0) {
        return 0.0;
    }
    const double cosine = dot(a, b) / lengths;
    return std::acos(cosine > 1.0 ? 1.0 : (cosine < -1.0 ? -1.0 : cosine)) * (180.0 / std::numbers::pi);
}

}  // namespace arborist
