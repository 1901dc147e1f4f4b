// The tropisms of a neurite type, from the bends between consecutive compartments. Before
// each compartment the models bend the heading towards +x, +y, +z and away from the soma
// by constant amounts; whatever the model turned the heading by before that is as likely
// to go one way as another about the old heading. So with the right amounts, undoing the
// bends leaves headings that lean towards no tropism's direction on average: the amounts
// solve those mean equations (a method of moments), and the spread of the terms gives their
// standard errors (a sandwich estimate). A tropism is kept when it is clearly positive.
#pragma once

#include "distributions/parameter_table.h"
#include "morphometry/point3.h"

#include <cstdint>
#include <vector>

namespace arborist {

// Two consecutive compartments of one branch.
struct CompartmentPair {
    Point3 previous;  // direction of the first
    Point3 next;      // direction of the second
    Point3 fromSoma;  // where the second starts, from the soma's centre
};

struct TropismEstimate {
    Parameter parameter = Parameter::SomaTropism;  // XTROPISM, YTROPISM, ZTROPISM or SOMATROPISM
    double amount = 0.0;
    double standardError = 0.0;
    bool kept = false;  // clearly positive: written to the file
};

struct TropismFit {
    // The four: a kept one as fitted with the others kept; one left out as fitted when it
    // was last tried next to them.
    std::vector<TropismEstimate> estimates;
    int64_t pairs = 0;
};

// Fewer pairs than this fit no tropism.
constexpr int64_t kFewestPairsForTropisms = 100;

TropismFit fitTropisms(const std::vector<CompartmentPair>& pairs);

// For branches drawn as zigzags, whose turns go back and forth about their axis and so
// lean towards wherever the axis points: every turn of an unbranched run is made about the
// turtle's one "up" direction, so with the right amounts the turns of each run, their
// tropisms undone, lie in one plane. The amounts are those that bring the turn planes of
// every run closest to one (least squares over the runs), each tropism joining when it
// takes away at least half of what is left; standard errors from the curvature.
TropismFit fitZigzagTropisms(const std::vector<std::vector<CompartmentPair>>& runs);

}  // namespace arborist
