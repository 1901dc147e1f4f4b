/*
 * Counts, for spheres of growing radius around the soma centre, how many compartments cross each
 * one. Each compartment from compartmentGeometry adds a run of sphere numbers to a difference
 * array, and one running sum at the end turns the runs into counts.
 */
#include "morphometry/sholl.h"

#include "morphometry/compartments.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

namespace arborist {

namespace {

double farthestSample(const Morphology& m, std::optional<int32_t> type) {
    double farthest = 0.0;
    for (int32_t i = 0; i < m.size(); ++i) {
        if (!m.isSoma(i) && (!type || m.type[i] == *type)) {
            farthest = std::max(farthest, distance(m.position[i], m.soma.centre));
        }
    }
    return farthest;
}

}  // namespace

std::vector<ShollPoint> shollProfile(const Morphology& m, double step, std::optional<int32_t> type) {
    const double farthest = farthestSample(m, type);
    // !(step > 0.0) also catches not a number; the sphere limit caps the size of the arrays below.
    if (!(step > 0.0) || !std::isfinite(step) || farthest / step >= static_cast<double>(kMostShollSpheres)) {
        throw std::invalid_argument("a Sholl step of " + std::to_string(step) + " makes more than " +
                                    std::to_string(kMostShollSpheres) + " spheres for " + m.name);
    }
    const CompartmentGeometry g = compartmentGeometry(m);
    const Point3& centre = m.soma.centre;
    // Example: farthest 25 and step 10 give spheres at 10, 20 and 30.
    const auto spheres = static_cast<int64_t>(std::floor(farthest / step)) + 1;
    // The crossings of each compartment as a run of sphere numbers, summed by differences.
    std::vector<int64_t> changes;
    for (int32_t i = 0; i < m.size(); ++i) {
        if (m.isSoma(i) || (type && m.type[i] != *type)) {
            continue;
        }
        const double far = distance(m.position[i], centre);
        // Roots and compartments wholly inside the soma have no length and cross nothing.
        if (g.length[i] == 0.0) {
            continue;
        }
        const double near = distance(g.start[i], centre);
        const double inner = std::min(near, far);
        // Crossings follow from the distances of the two ends alone.
        const double outer = std::max(near, far);
        // Spheres k with inner < k step <= outer, as far as the profile goes: a compartment
        // may start further out than any sample (on a huge soma's surface, say).
        const double innerSpheres = std::floor(inner / step);
        if (!(innerSpheres < static_cast<double>(spheres))) {
            continue;
        }
        const auto first = static_cast<int64_t>(innerSpheres) + 1;
        // Example: ends 12 and 27 away with step 10 give first 2 and last 2, one crossing at 20;
        // an inner end exactly at 10 leaves that sphere out.
        const auto last = static_cast<int64_t>(std::fmin(std::floor(outer / step), static_cast<double>(spheres)));
        if (last < first) {
            continue;
        }
        if (static_cast<int64_t>(changes.size()) < last + 2) {
            changes.resize(last + 2, 0);
        }
        ++changes[first];
        --changes[last + 1];
    }
    // Padding keeps changes[k] valid up to the last sphere even when no compartment reaches it.
    changes.resize(std::max<int64_t>(static_cast<int64_t>(changes.size()), spheres + 1), 0);
    std::vector<ShollPoint> profile;
    int64_t crossing = 0;
    for (int64_t k = 1; k <= spheres; ++k) {
        crossing += changes[k];
        profile.push_back(ShollPoint{static_cast<double>(k) * step, crossing});
    }
    return profile;
}

}  // namespace arborist
