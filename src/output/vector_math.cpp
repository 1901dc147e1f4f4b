/*
 * The slower normalization that normalize falls back on, turning down a zero length or a
 * non-finite factor.
 */
#include "output/vector_math.h"

namespace arborist {

bool normalizeByLength(Vec3& v, double length) {
    const auto factor = static_cast<float>(1.0 / length);
    if (length == 0.0 || !std::isfinite(factor)) {
        return false;
    }
    v = {v.x * factor, v.y * factor, v.z * factor};
    return true;
}

bool normalizeReference(Vec3& v) {
    return normalizeByLength(v, std::sqrt(squaredLength(v)));
}

}  // namespace arborist
