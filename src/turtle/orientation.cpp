#include "turtle/orientation.h"

#include <bit>
#include <cmath>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>  // the lanes' loads, conversion and sign mask
#endif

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

namespace {

// The turned pair normalised one vector at a time: for vectors far from unit length (or
// with none) and near-halfway cases, which are rare, and where vector lanes are missing.
[[gnu::noinline]] void normalizePair(Vec3& a, Vec3& b, Vec3 turnedA, Vec3 turnedB) {
    normalize(turnedA);
    normalize(turnedB);
    a = turnedA;
    b = turnedB;
}

}  // namespace

#if defined(__has_builtin)
#if __has_builtin(__builtin_shufflevector) && __has_builtin(__builtin_convertvector)
#define ARBORIST_ROTATE_IN_LANES 1
#endif
#endif

#if defined(ARBORIST_ROTATE_IN_LANES)

namespace {

// The same arithmetic as the matrix above, operation by operation, in the lanes of vector
// registers: each lane rounds as the scalar operation would, so the result is the same
// bit for bit (a test compares the two on many random turns). The fourth lane is unused.
using FloatLanes = float __attribute__((vector_size(16)));
using DoubleLanes = double __attribute__((vector_size(16)));

[[gnu::always_inline]] inline FloatLanes lanesOf(const Vec3& v) {
#if defined(__SSE2__)
    return _mm_movelh_ps(_mm_loadl_pi(_mm_setzero_ps(), reinterpret_cast<const __m64*>(&v.x)), _mm_load_ss(&v.z));
#else
    return FloatLanes{v.x, v.y, v.z, 0.0f};
#endif
}

[[gnu::always_inline]] inline void store(Vec3& v, const FloatLanes& lanes) {
    v = {lanes[0], lanes[1], lanes[2]};
}

// The first two lanes in double precision (exact).
[[gnu::always_inline]] inline DoubleLanes lowerPairInDouble(const FloatLanes& lanes) {
#if defined(__SSE2__)
    return _mm_cvtps_pd(lanes);
#else
    return __builtin_convertvector(__builtin_shufflevector(lanes, lanes, 0, 1), DoubleLanes);
#endif
}

// The factors that scale two turned vectors to unit length, both at once, by the routes of
// detail::quickInverseLength: the series where both squared lengths are near 1 (turned unit
// vectors), else (1/s) sqrt(s) where both are in its range. The squared lengths are summed
// x, y, z in double precision, as squaredLength does.
[[gnu::always_inline]] inline bool quickFactors(const FloatLanes& a, const FloatLanes& b, FloatLanes& factors) {
    const FloatLanes low = __builtin_shufflevector(a, b, 0, 4, 1, 5);   // ax bx ay by
    const FloatLanes high = __builtin_shufflevector(a, b, 2, 6, 3, 7);  // az bz
    const DoubleLanes x = lowerPairInDouble(low);
    const DoubleLanes y = lowerPairInDouble(__builtin_shufflevector(low, low, 2, 3, 2, 3));
    const DoubleLanes z = lowerPairInDouble(high);
    const DoubleLanes squared = x * x + y * y + z * z;
    DoubleLanes inverse;
#if defined(__SSE2__)
    const __m128d size = _mm_andnot_pd(_mm_set1_pd(-0.0), squared - 1.0);  // |e|
    if (_mm_movemask_pd(_mm_cmplt_pd(size, _mm_set1_pd(detail::kNearUnit))) == 3) {
        inverse = detail::nearUnitInverseLength(squared);
    } else {
        const __m128d inRange = _mm_and_pd(_mm_cmpge_pd(squared, _mm_set1_pd(0x1p-200)),
                                           _mm_cmple_pd(squared, _mm_set1_pd(0x1p200)));
        if (_mm_movemask_pd(inRange) != 3) {
            return false;  // 0, tiny, huge, infinite or not a number: the plain route decides
        }
        inverse = (1.0 / squared) * _mm_sqrt_pd(squared);
    }
#else
    if (!(std::fabs(squared[0] - 1.0) < detail::kNearUnit && std::fabs(squared[1] - 1.0) < detail::kNearUnit)) {
        return false;
    }
    inverse = detail::nearUnitInverseLength(squared);
#endif
    float factorA = 0.0f;
    float factorB = 0.0f;
    if (!detail::roundsAsPlainInverse(inverse[0], factorA) || !detail::roundsAsPlainInverse(inverse[1], factorB)) {
        return false;
    }
    factors = FloatLanes{factorA, factorB, 0.0f, 0.0f};
    return true;
}

[[gnu::noinline]] void rotatePairAfterRemembering(Vec3& a, Vec3& b, const Vec3& k, float theta);

}  // namespace

void rotatePair(Vec3& a, Vec3& b, const Vec3& k, float theta) {
    const auto bits = std::bit_cast<uint32_t>(theta);
    const TurnMemo& turn = turnMemos[bits >> 31];
    if (!turn.known || turn.angleBits != bits) {
        return rotatePairAfterRemembering(a, b, k, theta);  // a jump: no registers kept here
    }
    const float c = turn.cosine;
    const float s = turn.sine;
    const FloatLanes axis = lanesOf(k);
    const FloatLanes squares = axis * axis;                                                // xx yy zz
    const FloatLanes diagonal = (1.0f - squares) * c + squares;                             // m00 m11 m22
    const FloatLanes products = (1.0f - c) * (axis * __builtin_shufflevector(axis, axis, 1, 2, 0, 3));  // xy yz zx
    const FloatLanes sines = s * __builtin_shufflevector(axis, axis, 2, 0, 1, 3);         // sz sx sy
    const FloatLanes plus = products + sines;                                               // m10 m21 m02
    const FloatLanes minus = products - sines;                                              // m01 m12 m20
    const FloatLanes firstPairs = __builtin_shufflevector(diagonal, plus, 0, 4, 1, 5);      // m00 m10 m11 m21
    const FloatLanes column0 = __builtin_shufflevector(firstPairs, minus, 0, 1, 6, 7);     // m00 m10 m20
    const FloatLanes column1 = __builtin_shufflevector(minus, firstPairs, 0, 6, 7, 3);     // m01 m11 m21
    const FloatLanes lastPair = __builtin_shufflevector(plus, minus, 2, 5, 2, 5);          // m02 m12
    const FloatLanes column2 = __builtin_shufflevector(lastPair, diagonal, 0, 1, 6, 7);    // m02 m12 m22
    const FloatLanes turnedA = column0 * a.x + column1 * a.y + column2 * a.z;
    const FloatLanes turnedB = column0 * b.x + column1 * b.y + column2 * b.z;
    FloatLanes factors;
    if (!quickFactors(turnedA, turnedB, factors)) {
        normalizePair(a, b, {turnedA[0], turnedA[1], turnedA[2]}, {turnedB[0], turnedB[1], turnedB[2]});
        return;
    }
    store(a, turnedA * __builtin_shufflevector(factors, factors, 0, 0, 0, 0));
    store(b, turnedB * __builtin_shufflevector(factors, factors, 1, 1, 1, 1));
}

namespace {

void rotatePairAfterRemembering(Vec3& a, Vec3& b, const Vec3& k, float theta) {
    cosineAndSine(theta);
    rotatePair(a, b, k, theta);
}

}  // namespace

#else

void rotatePair(Vec3& a, Vec3& b, const Vec3& k, float theta) {
    const Matrix3 matrix = buildRotation(theta, k);
    normalizePair(a, b, applyRotation(matrix, a), applyRotation(matrix, b));
}

#endif

}  // namespace arborist
