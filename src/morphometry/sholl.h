// Sholl analysis: how many times the neurites cross spheres of growing radius around the
// soma's centre.
#pragma once

#include "morphometry/morphology.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace arborist {

// More spheres than any profile needs; a smaller step is refused.
constexpr int64_t kMostShollSpheres = 1000000;

struct ShollPoint {
    double radius = 0.0;
    int64_t intersections = 0;
};

// The spheres of radius step, 2 step, ... up to the first that encloses every neurite
// sample (of the type, when one is given). A compartment crosses the sphere of radius R
// when one of its ends lies closer than R to the centre and the other at R or beyond;
// the compartments start at the soma's surface, as the measures count them.
// std::invalid_argument when the step is not a positive number or would make more than
// kMostShollSpheres spheres.
std::vector<ShollPoint> shollProfile(const Morphology& morphology, double step,
                                     std::optional<int32_t> type = std::nullopt);

}  // namespace arborist
