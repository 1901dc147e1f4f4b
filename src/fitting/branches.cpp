/*
 * Splits a cell into its unbranched branches and measures them: branchesOf starts a branch at each
 * tree start and at each child of a branch point and follows single children to the next branch
 * point or tip, and pathLengthOf and diameterAlong then walk that branch's compartment lengths.
 */
#include "fitting/branches.h"

namespace arborist {

std::vector<Branch> branchesOf(const Morphology& m, const CompartmentGeometry& g) {
    std::vector<Branch> branches;
    for (int32_t i = 0; i < m.size(); ++i) {
        if (m.isSoma(i)) {
            continue;
        }
        const int32_t p = m.parent[i];
        // The parent always has i as a child, so a count other than one means a branch point: a
        // parent with two children starts two branches here.
        const bool starts = g.stemStart[i] || m.childCount(p) != 1;
        if (!starts) {
            continue;
        }
        Branch branch;
        branch.type = m.type[i];
        branch.fromSoma = g.stemStart[i] != 0;
        int32_t at = i;
        branch.compartments.push_back(at);
        // The walk stops at a tip, at a branch point, or at a single child that is a soma sample,
        // so a branch never runs into the soma.
        while (m.childCount(at) == 1 && !m.isSoma(m.children[m.childBegin[at]])) {
            at = m.children[m.childBegin[at]];
            branch.compartments.push_back(at);
        }
        branch.endChildren = m.childCount(at);
        branches.push_back(std::move(branch));
    }
    return branches;
}

double pathLengthOf(const Branch& branch, const CompartmentGeometry& g) {
    double length = 0.0;
    for (const int32_t c : branch.compartments) {
        length += g.length[c];
    }
    return length;
}

double diameterAlong(const Morphology& m, const CompartmentGeometry& g, const Branch& branch, double share) {
    const double goal = share * pathLengthOf(branch, g);
    double walked = 0.0;
    for (const int32_t c : branch.compartments) {
        walked += g.length[c];
        // Gives the first compartment whose running length reaches the goal: share 0.5 over
        // lengths 2, 2 and 4 gives a goal of 4, reached at the second.
        if (walked >= goal) {
            return 2.0 * m.radius[c];
        }
    }
    // Reached only when the running sum stays below the goal, as for a share above 1; the last
    // compartment's diameter is used then.
    return 2.0 * m.radius[branch.compartments.back()];
}

}  // namespace arborist
