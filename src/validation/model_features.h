// The features of grown cells that show a parameter of the growth model directly: for each,
// the values measured on the cells, one per soma, per cell, per tree, per compartment, per
// branch or per bifurcation, as the model draws the parameter.
#pragma once

#include "models/growth_model.h"
#include "morphometry/morphology.h"
#include "validation/tropism_undo.h"

#include <cstdint>
#include <string>
#include <vector>

namespace arborist {

enum class Feature : int32_t {
    SomaDiameter,            // SOMADIAM: the soma's diameter, per cell
    StemCount,               // N_STEMS: the trees of the type, per cell
    StemDiameter,            // STEM_DIAMETER: the diameter of each tree's first compartment
    TreeElevation,           // TREEELEV: the angle between +z and each tree's first point
    TreeAzimuth,             // TREEAZIM: the azimuth of each tree's first point
    BinLength,               // BINLENGTH: the length of each compartment (Burke-Marks)
    ContinuationElevation,   // EXELEV: the turn between consecutive compartments (Burke-Marks)
    BifurcationAmplitude,    // BIFAMPLITUDE: the angle between the daughters' first compartments
    DaughterRatio,           // the first daughter's diameter over the second's
    IntermediatePathLength,  // IBF_BRANCH_PATHLENGTH: branches from bifurcation to bifurcation
    TerminalPathLength,      // TERM_BRANCH_PATHLENGTH: branches from bifurcation to tip
};

// The name in the validation table (the parameter's name, or DAUGHTER_RATIO).
const char* featureName(Feature feature);
// The unit of its values, for the report's axes.
const char* featureUnit(Feature feature);
// Whole numbers (counts), shown in bins of one.
bool featureIsCount(Feature feature);

struct FeatureSample {
    Feature feature = Feature::SomaDiameter;
    int32_t type = 0;
    std::vector<double> values;
    // For DAUGHTER_RATIO: the diameter of the parent's last compartment at each bifurcation,
    // which the expected ratios start from: the model prints the daughters' diameters with
    // few digits, so how they round depends on how thick the parent is.
    std::vector<double> parentDiameters;
};

// The features that the model's parameter file (already loaded) lets one measure, and
// why others are left out.
struct ModelFeatures {
    GrowthModel model = GrowthModel::BurkeMarks;
    std::vector<FeatureSample> samples;  // in the order of the validation table
    std::vector<std::string> notes;
    std::vector<TropismUndo> tropisms;   // by type
    std::vector<char> zigzags;           // by type: CONTRACTION draws every stretch as a zigzag
    std::vector<int32_t> otherTypes;     // neurite types of the cells that the file does not grow
};

ModelFeatures planModelFeatures(GrowthModel model);

// Adds the values of one cell.
void measureModelFeatures(ModelFeatures& features, const Morphology& cell);

}  // namespace arborist
