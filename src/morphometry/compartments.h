// The compartment of each neurite sample: the piece of line from its parent's point to its
// own. What lies inside the soma's sphere is soma, not neurite, and is left out, so a tree
// hanging from the soma's centre starts at the soma's surface.
#pragma once

#include "morphometry/morphology.h"

#include <vector>

namespace arborist {

struct CompartmentGeometry {
    std::vector<Point3> start;    // where the counted piece begins (the sample's own point for a root)
    std::vector<double> length;   // 0 for soma samples and roots
    std::vector<char> stemStart;  // first compartment of a tree: a neurite sample whose parent is soma or none
};

CompartmentGeometry compartmentGeometry(const Morphology& morphology);

// The part of the segment from a to b that lies outside the sphere: its length, and the
// point where it begins (a, when a is outside).
struct ClippedSegment {
    Point3 start;
    double length = 0.0;
};
ClippedSegment clipOutsideSphere(const Point3& a, const Point3& b, const Point3& centre, double radius);

}  // namespace arborist
