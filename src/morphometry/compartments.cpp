/*
 * Finds, for each sample, the piece of line that the measures count as its neurite, cutting away
 * what lies inside the soma's sphere for compartments that leave the soma. compartmentGeometry
 * reads each sample's parent index and calls clipOutsideSphere only where that parent is soma.
 */
#include "morphometry/compartments.h"

#include <algorithm>
#include <cmath>

namespace arborist {

ClippedSegment clipOutsideSphere(const Point3& a, const Point3& b, const Point3& centre, double radius) {
    const Point3 along = b - a;
    const double total = norm(along);
    if (total == 0.0 || radius <= 0.0) {
        return ClippedSegment{a, total};
    }
    // |a + t (b - a) - centre|^2 = radius^2, for t in [0, 1].
    const Point3 offset = a - centre;
    const double qa = dot(along, along);
    const double qb = 2.0 * dot(offset, along);
    const double qc = dot(offset, offset) - radius * radius;
    const double discriminant = qb * qb - 4.0 * qa * qc;
    if (discriminant <= 0.0) {
        return ClippedSegment{a, total};  // the line misses the sphere or touches it
    }
    const double root = std::sqrt(discriminant);
    // Example: a at the centre, b 10 away and radius 4 give qa 100, qb 0, qc -16; the roots -0.4
    // and 0.4 clamp to 0 and 0.4, so 6 lies outside.
    const double enter = std::clamp((-qb - root) / (2.0 * qa), 0.0, 1.0);
    const double leave = std::clamp((-qb + root) / (2.0 * qa), 0.0, 1.0);
    const double outside = total * (1.0 - (leave - enter));
    // qc below zero puts a inside the sphere, so the counted piece begins where the segment leaves
    // it.
    const bool startsInside = qc < 0.0;
    return ClippedSegment{startsInside ? a + leave * along : a, outside};
}

CompartmentGeometry compartmentGeometry(const Morphology& m) {
    const int32_t n = m.size();
    CompartmentGeometry g;
    g.start.resize(n);
    g.length.assign(n, 0.0);
    g.stemStart.assign(n, 0);
    const Soma& soma = m.soma;
    for (int32_t i = 0; i < n; ++i) {
        const int32_t p = m.parent[i];
        g.start[i] = m.position[i];
        if (m.isSoma(i)) {
            continue;
        }
        // Tested before isSoma(p), which would index type with -1.
        if (p < 0) {
            g.stemStart[i] = 1;
            continue;
        }
        if (m.isSoma(p)) {
            g.stemStart[i] = 1;
            const ClippedSegment piece = clipOutsideSphere(m.position[p], m.position[i], soma.centre, soma.radius);
            g.start[i] = piece.start;
            g.length[i] = piece.length;
            continue;
        }
        g.start[i] = m.position[p];
        g.length[i] = distance(m.position[p], m.position[i]);
    }
    return g;
}

}  // namespace arborist
