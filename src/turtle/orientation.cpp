#include "turtle/orientation.h"

#include <bit>
#include <cmath>
#include <cstdint>

namespace arborist {

namespace {

// The cosine and sine of the last angle of each sign. Most turns of a walk are by the run's
// angle or its negative, so the two library calls mostly give way to a comparison. A memo
// of a pure function: it changes no result.
struct TurnMemo {
    uint32_t angleBits = 0;
    bool known = false;
    float cosine = 0.0f;
    float sine = 0.0f;
};
TurnMemo turnMemos[2];

const TurnMemo& cosineAndSine(float theta) {
    const auto bits = std::bit_cast<uint32_t>(theta);
    TurnMemo& memo = turnMemos[bits >> 31];
    if (!memo.known || memo.angleBits != bits) {
        memo.angleBits = bits;
        memo.known = true;
        memo.cosine = static_cast<float>(std::cos(static_cast<double>(theta)));
        memo.sine = static_cast<float>(std::sin(static_cast<double>(theta)));
    }
    return memo;
}

}  // namespace

namespace {

// Both built inline into rotatePair, the turtle's most frequent step.
[[gnu::always_inline]] inline Matrix3 buildRotation(float theta, const Vec3& k) {
    const TurnMemo& turn = cosineAndSine(theta);
    const float c = turn.cosine;
    const float s = turn.sine;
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

[[gnu::always_inline]] inline Vec3 applyRotation(const Matrix3& matrix, const Vec3& v) {
    auto row = [&](int i) { return matrix.m[i][0] * v.x + matrix.m[i][1] * v.y + matrix.m[i][2] * v.z; };
    return Vec3{row(0), row(1), row(2)};
}

}  // namespace

Matrix3 rotationMatrix(float theta, const Vec3& k) {
    return buildRotation(theta, k);
}

Vec3 multiply(const Matrix3& matrix, const Vec3& v) {
    return applyRotation(matrix, v);
}

void rotatePair(Vec3& a, Vec3& b, const Vec3& k, float theta) {
    // Worked on in locals and stored once: the frame's vectors stay in registers.
    const Matrix3 matrix = buildRotation(theta, k);
    Vec3 turnedA = applyRotation(matrix, a);
    Vec3 turnedB = applyRotation(matrix, b);
    normalize(turnedA);
    normalize(turnedB);
    a = turnedA;
    b = turnedB;
}

}  // namespace arborist
