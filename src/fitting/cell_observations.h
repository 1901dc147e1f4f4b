// What the cells show of the parameters of a growth model, for one neurite type: for each
// parameter the values the model would have drawn to grow these cells (one per soma, tree,
// bin, segment, half segment or bifurcation, as the model draws it), and for the rates the
// events from which they follow.
//
// The geometry the models make: a tree starts 0.924 soma radii from the soma's centre, along
// its first heading. Burke-Marks: every compartment is one bin; the bin continues (one
// child), branches (two) or ends (none). Hillman and Tamori: a branch between branch points
// is one segment, and a branch that ends is a segment followed by a last segment; each
// segment is two halves of equal length, each one compartment or, with CONTRACTION, the
// same number of zigzag pieces. Cells grown by these models show that structure exactly;
// cells from elsewhere are taken branch by branch.
#pragma once

#include "fitting/burke_diameters.h"
#include "fitting/tropism_fit.h"
#include "models/growth_model.h"
#include "morphometry/morphology.h"
#include "validation/tropism_undo.h"

#include <cstdint>
#include <vector>

namespace arborist {

// Where a tree starts, in soma radii from the centre: the models move D * 0.924 / 2.
constexpr double kTreeStartInSomaRadii = 0.924;

// Consecutive compartments of the type, for the tropisms: those of each branch together.
std::vector<std::vector<CompartmentPair>> compartmentRuns(const std::vector<Morphology>& cells, int32_t type);

// The Hillman and Tamori segment structure the cells show: the compartments of each half
// segment (1 when each half is straight, more for a zigzag), or 0 when the branches do not
// fall into halves as the models make them (cells not grown by these models).
int32_t compartmentsPerHalf(const std::vector<Morphology>& cells, int32_t type);

struct BinRecord {
    double diameter = 0.0;  // the model's, read back from the file, or else as written
    double length = 0.0;    // of the bin: a tree's first from where the model starts it
    int32_t children = 0;   // 0 ends, 1 continues, 2 branches
};

struct BurkeBifurcation {
    DiameterRange parent;  // of the parent's last bin
    double parentLength = 0.0;
    DiameterRange first;   // of the daughters' first bins
    DiameterRange second;
};

struct TypeObservations {
    int32_t type = 0;
    // Per cell and per tree.
    std::vector<double> stemCounts;  // of the cells that have trees of the type
    int64_t cellsWithoutTrees = 0;
    std::vector<double> stemDiameters;
    std::vector<double> treeElevations;  // angle from +z, tropisms undone
    std::vector<double> treeRolls;       // the roll that turns the tree to its azimuth: azimuth - 90
    std::vector<double> amplitudes;      // angle between daughters, tropisms undone
    int64_t multifurcations = 0;         // branch points of three or more children
    // Burke-Marks.
    std::vector<double> binLengths;
    std::vector<double> turns;        // between consecutive bins, tropisms undone
    std::vector<double> taperSteps;   // change of diameter per micrometre from bin to bin (not into tips)
    std::vector<double> taperDiameters;  // of the bin each step starts from
    int64_t binsReadBack = 0;         // bins whose diameters are the model's own, read back
    std::vector<BinRecord> bins;
    std::vector<BurkeBifurcation> bifurcations;
    // Hillman and Tamori.
    int32_t compartmentsPerHalf = 0;
    std::vector<double> intermediatePaths;  // segments that bifurcate (IBF_BRANCH_PATHLENGTH)
    std::vector<double> lastSegmentPaths;   // last segments of a branch (TERM_BRANCH_PATHLENGTH)
    std::vector<double> terminalPaths;      // whole branches that end, when the halves do not show
    std::vector<double> stemPaths;          // trees that end unbranched, from the soma's surface
    std::vector<double> tapers;             // 1 - the second half's diameter over the first's
    std::vector<double> contractions;       // straight length over path length, per half or per branch
    struct Decision {
        double diameter = 0.0;
        bool bifurcated = false;
    };
    std::vector<Decision> decisions;        // where a segment chose to bifurcate or not
    std::vector<double> rallPowers;
    int64_t rallPowersImpossible = 0;       // a daughter as thick as its parent
    std::vector<double> daughterRatios;
    int64_t singleCompartmentBranches = 0;  // too coarse to show taper and contraction
    int64_t branches = 0;
};

// Everything above for the type, with the tropisms undone as given.
TypeObservations observeType(const std::vector<Morphology>& cells, GrowthModel model, int32_t type,
                             const TropismUndo& tropisms, int32_t compartmentsPerHalf);

// The exponent r of d^r = a^r + b^r for a parent d and daughters a and b; not a number
// when a daughter is not thinner than the parent.
double rallPowerOf(double parent, double first, double second);

}  // namespace arborist
