// The vector arithmetic of all geometry: single precision, operation by operation, with
// lengths taking their square root in double precision.
#pragma once

#include "output/vec3.h"

#include <bit>
#include <cmath>
#include <cstdint>

namespace arborist {

// The sum of the squared coordinates, in double precision (each square is exact there).
inline double squaredLength(const Vec3& v) {
    const double x = v.x;
    const double y = v.y;
    const double z = v.z;
    return x * x + y * y + z * z;
}

inline float vectorLength(const Vec3& v) {
    return static_cast<float>(std::sqrt(squaredLength(v)));
}

inline Vec3 cross(const Vec3& a, const Vec3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

inline float dot(const Vec3& a, const Vec3& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// Scales v to unit length by the factor 1/length, rounded to single precision, each
// coordinate multiplied by it. False, and v unchanged, when v has no direction to keep
// (length 0, or not a number). The plain form, which normalize gives bit for bit.
bool normalizeReference(Vec3& v);

// The same, given the vector's length in double precision (as its measure computed it).
bool normalizeByLength(Vec3& v, double length);

namespace detail {

// An approximation of 1/sqrt(s) in double precision, within 6 units in the last place of
// the plain 1/fl(sqrt(s)), rounded to float: both round to the same float unless they lie
// within that distance of a point halfway between two floats. The 29 bits that single
// precision drops tell, and those rare cases take the plain route.
inline bool roundsAsPlainInverse(double inverse, float& factor) {
    constexpr uint64_t kDropped = (uint64_t{1} << 29) - 1;
    constexpr uint64_t kHalfway = uint64_t{1} << 28;
    constexpr uint64_t kMargin = 16;
    const uint64_t dropped = std::bit_cast<uint64_t>(inverse) & kDropped;
    if (dropped - (kHalfway - kMargin) <= 2 * kMargin) {
        return false;
    }
    factor = static_cast<float>(inverse);
    return true;
}

// 1/sqrt(1 + e) for |e| < 2^-18 as 1 - e/2 + 3e^2/8, by multiplications and additions
// only. The terms left out are below 2^-55 and the roundings (e itself is exact) add less
// than 1.1 units, so the result is within 2 units of the exact value, as the plain one is
// (two roundings): within 4 of each other.
constexpr double kNearUnit = 0x1p-18;

// Also for vectors of doubles (two lengths at once), lane by lane the same operations.
template <typename Doubles>
inline Doubles nearUnitInverseLength(Doubles squared) {
    const Doubles e = squared - 1.0;
    return 1.0 + e * (0.375 * e - 0.5);
}

// 1/sqrt(s): near 1, which is where turned unit vectors lie, by the series above; elsewhere
// as (1/s) sqrt(s), the division and the square root running side by side instead of one
// after the other (three roundings against two: within 6 units of the plain one).
inline bool quickInverseLength(double squared, float& factor) {
    if (std::fabs(squared - 1.0) < kNearUnit) {
        return roundsAsPlainInverse(nearUnitInverseLength(squared), factor);
    }
    if (!(squared >= 0x1p-200 && squared <= 0x1p200)) {
        return false;  // 0, tiny, huge, infinite or not a number: the plain route decides
    }
    return roundsAsPlainInverse((1.0 / squared) * std::sqrt(squared), factor);
}

}  // namespace detail

inline bool normalize(Vec3& v) {
    float factor = 0.0f;
    if (!detail::quickInverseLength(squaredLength(v), factor)) {
        return normalizeReference(v);
    }
    v = {v.x * factor, v.y * factor, v.z * factor};
    return true;
}

}  // namespace arborist
