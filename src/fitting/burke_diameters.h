// The Burke-Marks model's own diameters, read back from a cell it grew. The model draws each
// bin as "?(d/L)F(L)?(L/d)", both factors printed with two decimals, so the turtle's
// thickness drifts from the model's diameter bin by bin, and the written radii with it. But
// the radii hold those printed factors exactly: from a tree's first bin (thickness 1), each
// next bin's radius gives the product of the previous bin's L/d and its own d/L, two
// numbers of two decimals, of which the previous bin's d/L allows only a few. Followed bin
// by bin, they give each bin's diameter within the rounding of both factors.
#pragma once

#include "morphometry/morphology.h"

#include <vector>

namespace arborist {

// Where a diameter lies: from low to high.
struct DiameterRange {
    double low = 0.0;
    double high = 0.0;
    double middle() const { return (low + high) / 2.0; }
    double width() const { return high - low; }
};

// Per sample, the range in which the model's diameter lies: within both printed factors,
// or for a tip, whose L/d no following bin tells, within its d/L. Not a number where the
// radii do not follow the model's factors (cells from elsewhere).
std::vector<DiameterRange> burkeModelDiameters(const Morphology& cell, double binLength);

}  // namespace arborist
