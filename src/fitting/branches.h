// A neuron's branches: the unbranched runs of compartments from a tree's start or a branch
// point to the next branch point or tip, in the order the file gives them.
#pragma once

#include "morphometry/compartments.h"
#include "morphometry/morphology.h"

#include <cstdint>
#include <vector>

namespace arborist {

struct Branch {
    int32_t type = 0;                   // of its first compartment
    std::vector<int32_t> compartments;  // samples, from the branch's start to its end
    bool fromSoma = false;              // the tree's first branch
    int32_t endChildren = 0;            // children of the last sample: 0 a tip, 2 or more a branch point
    bool terminal() const { return endChildren == 0; }
};

std::vector<Branch> branchesOf(const Morphology& cell, const CompartmentGeometry& geometry);

// The branch's path length: the sum of its compartments' lengths (a tree's first
// compartment counted from the soma's surface).
double pathLengthOf(const Branch& branch, const CompartmentGeometry& geometry);

// The diameter of the compartment that holds the point the given share of the way along.
double diameterAlong(const Morphology& cell, const CompartmentGeometry& geometry, const Branch& branch, double share);

}  // namespace arborist
