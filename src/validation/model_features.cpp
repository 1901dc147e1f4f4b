/*
 * Plans which model features to compare for each grown type and measures them from a reconstructed
 * morphology. planModelFeatures runs first: it creates one FeatureSample for the soma diameter and
 * for each kept feature and type, records each type's tropism undo and zigzag flag, and explains
 * each skipped feature in notes. measureModelFeatures then indexes those samples by feature and
 * type and walks the compartments once, adding values only to planned samples, so an unplanned
 * feature is not collected.
 */
#include "validation/model_features.h"

#include "distributions/parameter_table.h"
#include "morphometry/compartments.h"
#include "validation/turtle_numbers.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace arborist {

namespace {

constexpr int kFeatureCount = static_cast<int>(Feature::TerminalPathLength) + 1;

struct FeatureInfo {
    const char* name;
    const char* unit;
};

// Rows follow the Feature enumerators in order, since featureName and featureUnit index this table
// by the enumerator's value.
constexpr FeatureInfo kFeatures[kFeatureCount] = {
    {"SOMADIAM", "diameter (µm)"},
    {"N_STEMS", "trees per cell"},
    {"STEM_DIAMETER", "diameter (µm)"},
    {"TREEELEV", "angle from +z (degrees)"},
    {"TREEAZIM", "azimuth (degrees)"},
    {"BINLENGTH", "length (µm)"},
    {"EXELEV", "turn (degrees)"},
    {"BIFAMPLITUDE", "angle (degrees)"},
    {"DAUGHTER_RATIO", "diameter ratio"},
    {"IBF_BRANCH_PATHLENGTH", "path length (µm)"},
    {"TERM_BRANCH_PATHLENGTH", "path length (µm)"},
};

bool grownType(int32_t type) {
    return type >= kFirstGrownType && type <= parameterTable.maxType;
}

// The features' samples by feature and type, for the cell pass.
using SampleTable = std::array<std::array<FeatureSample*, kTypeSlots>, kFeatureCount>;

// Unplanned features and types stay null; the pointers point into features.samples, so the table
// is stale once that vector grows.
SampleTable sampleTable(ModelFeatures& features) {
    SampleTable table{};
    for (FeatureSample& sample : features.samples) {
        table[static_cast<int>(sample.feature)][sample.type] = &sample;
    }
    return table;
}

// A value that is not finite (from coordinates too large to square) is no value.
void add(const SampleTable& table, Feature feature, int32_t type, double value) {
    if (!std::isfinite(value)) {
        return;
    }
    // A value for an unplanned feature or type is dropped.
    if (FeatureSample* sample = table[static_cast<int>(feature)][type]) {
        sample->values.push_back(value);
    }
}

double azimuthDegrees(const Point3& v) {
    // atan2 gives (−180, 180]; negatives move up by 360, so direction (0, −1) gives 270.
    double degrees = std::atan2(v.y, v.x) * (180.0 / std::numbers::pi);
    return degrees < 0.0 ? degrees + 360.0 : degrees;
}

// The angle by which two daughters were turned apart about one axis, from the direction of
// their parent and of the daughters' first compartments (their tropisms undone). Under a
// tropism the turtle's turning axis leans off its heading, so the three directions lie on a
// cone around that axis rather than on a great circle; the angle about the axis is the one
// the model drew. Where the three directions are too close to fix the axis, the plain angle.
double turnBetween(const Point3& parent, const Point3& first, const Point3& second) {
    const Point3 h = unit(parent);
    const Point3 a = unit(first);
    const Point3 b = unit(second);
    constexpr double kClosest = 0.02;  // about 1.15 degrees apart
    // Directions within 0.02 of each other make the cross product below too short to fix an axis.
    if (norm(a - h) < kClosest || norm(b - h) < kClosest || norm(a - b) < kClosest) {
        return angleDegrees(a, b);
    }
    // The plane through the three unit directions cuts the sphere in the cone's circle; its normal
    // is the axis, and removing each daughter's part along it leaves the parts whose angle is the
    // turn about that axis.
    const Point3 axis = unit(cross(a - h, b - h));
    return angleDegrees(a - dot(a, axis) * axis, b - dot(b, axis) * axis);
}

}  // namespace

const char* featureName(Feature feature) {
    return kFeatures[static_cast<int>(feature)].name;
}

const char* featureUnit(Feature feature) {
    return kFeatures[static_cast<int>(feature)].unit;
}

bool featureIsCount(Feature feature) {
    return feature == Feature::StemCount;
}

ModelFeatures planModelFeatures(GrowthModel model) {
    ModelFeatures f;
    f.model = model;
    f.tropisms.resize(kTypeSlots);
    f.zigzags.assign(kTypeSlots, 0);
    f.samples.push_back(FeatureSample{Feature::SomaDiameter, kSomaType, {}, {}});
    for (int32_t t = kFirstGrownType; t <= parameterTable.maxType; ++t) {
        auto plan = [&](Feature feature) { f.samples.push_back(FeatureSample{feature, t, {}, {}}); };
        // Kept by type so measureModelFeatures undoes the same tropisms.
        const TropismUndo& undo = f.tropisms[t] = tropismUndoOf(t);
        const bool zigzag = model != GrowthModel::BurkeMarks && parameterTable.contractionGiven[t] != 0;
        f.zigzags[t] = zigzag;
        const std::string ofType = " of type " + std::to_string(t);
        plan(Feature::StemCount);
        plan(Feature::StemDiameter);
        if (!undo.axisTerms && !zigzag) {
            plan(Feature::TreeElevation);
            plan(Feature::TreeAzimuth);
        } else {
            f.notes.push_back("TREEELEV and TREEAZIM" + ofType + " are not compared: " +
                              (zigzag ? std::string("CONTRACTION turns") : std::string("a tropism bends")) +
                              " each tree's first compartment, whose start the file does not give");
        }
        if (model == GrowthModel::BurkeMarks) {
            plan(Feature::BinLength);
            if (undo.terms.empty()) {
                plan(Feature::ContinuationElevation);
            } else {
                f.notes.push_back("EXELEV" + ofType + " is not compared: under a tropism the turtle's frame " +
                                  "leans off its heading, so a turn moves the heading by less than its angle, " +
                                  "by an amount the file does not show");
            }
        } else {
            plan(Feature::IntermediatePathLength);
            plan(Feature::TerminalPathLength);
        }
        if (undo.possible) {
            plan(Feature::BifurcationAmplitude);
        } else {
            f.notes.push_back("BIFAMPLITUDE" + ofType + " is not compared: " + undo.reason +
                              ", so its bend of the daughters' compartments cannot be undone");
        }
        // DAUGHTER_RATIO is planned for every grown type, whatever the model or tropisms.
        plan(Feature::DaughterRatio);
    }
    return f;
}

void measureModelFeatures(ModelFeatures& f, const Morphology& m) {
    // Built once here, so f.samples must not gain entries during this pass.
    const SampleTable table = sampleTable(f);
    if (m.soma.shape != SomaShape::None) {
        add(table, Feature::SomaDiameter, kSomaType, 2.0 * m.soma.radius);
    }
    const CompartmentGeometry g = compartmentGeometry(m);
    const Point3& centre = m.soma.centre;
    std::array<int64_t, kTypeSlots> stems{};
    // Path length from the start of the branch, and whether that branch starts at a bifurcation.
    std::vector<double> path(m.size(), 0.0);
    std::vector<char> fromBifurcation(m.size(), 0);
    // Reads the parent's path and fromBifurcation as already set, so it relies on each parent
    // index coming before its children's.
    for (int32_t i = 0; i < m.size(); ++i) {
        const int32_t t = m.type[i];
        if (m.isSoma(i)) {
            continue;
        }
        // Types outside the grown range are listed once each in otherTypes and not measured.
        if (!grownType(t)) {
            if (std::find(f.otherTypes.begin(), f.otherTypes.end(), t) == f.otherTypes.end()) {
                f.otherTypes.push_back(t);
            }
            continue;
        }
        const int32_t p = m.parent[i];
        const Point3 own = m.position[i];
        if (g.stemStart[i]) {
            ++stems[t];
            add(table, Feature::StemDiameter, t, 2.0 * m.radius[i]);
            const Point3 out = own - centre;
            add(table, Feature::TreeElevation, t, angleDegrees(out, Point3{0, 0, 1}));
            // A stem straight up or down has no azimuth; the test is relative to the stem's
            // length.
            if (std::hypot(out.x, out.y) > 1e-9 * norm(out)) {
                add(table, Feature::TreeAzimuth, t, azimuthDegrees(out));
            }
        } else {
            add(table, Feature::BinLength, t, g.length[i]);
            const int32_t grandparent = m.parent[p];
            // Taken only along an unbranched run: the parent has this one child, is no stem start,
            // has a parent itself, and both compartments have length.
            if (m.childCount(p) == 1 && !g.stemStart[p] && grandparent >= 0 && g.length[i] > 0.0 &&
                g.length[p] > 0.0) {
                add(table, Feature::ContinuationElevation, t,
                    angleDegrees(m.position[p] - m.position[grandparent], own - m.position[p]));
            }
        }
        // A branch restarts at a stem start or below a node with two or more children; only
        // branches restarted at a bifurcation give path lengths.
        const bool branchBegins = g.stemStart[i] || m.childCount(p) >= 2;
        path[i] = (branchBegins ? 0.0 : path[p]) + g.length[i];
        fromBifurcation[i] = branchBegins ? !g.stemStart[i] : fromBifurcation[p];

        const int32_t children = m.childCount(i);
        if (fromBifurcation[i] && children != 1) {
            // Example: below a bifurcation, compartments of length 3 then 4 ending at another
            // bifurcation give an intermediate path of 7; ending at a tip, a terminal one.
            add(table, children == 0 ? Feature::TerminalPathLength : Feature::IntermediatePathLength, t, path[i]);
        }
        if (children != 2) {
            continue;
        }
        const int32_t first = m.children[m.childBegin[i]];
        const int32_t second = m.children[m.childBegin[i] + 1];
        const Point3 toFirst = m.position[first] - own;
        const Point3 toSecond = m.position[second] - own;
        // A daughter at the parent's own position gives no direction, so no amplitude is taken.
        if (norm(toFirst) > 0.0 && norm(toSecond) > 0.0) {
            const TropismUndo& undo = f.tropisms[t];
            const Point3 firstTurned = undoTropisms(undo, toFirst, own - centre);
            const Point3 secondTurned = undoTropisms(undo, toSecond, own - centre);
            // With a zigzag the plain angle is used; otherwise the turn about the axis found with
            // the parent's direction, own position minus its compartment's start.
            add(table, Feature::BifurcationAmplitude, t,
                f.zigzags[t] ? angleDegrees(firstTurned, secondTurned)
                             : turnBetween(own - g.start[i], firstTurned, secondTurned));
        }
        FeatureSample* ratio = table[static_cast<int>(Feature::DaughterRatio)][t];
        // Pushed directly, not through add, so each ratio keeps its parent diameter at the same
        // index for the expected draws.
        if (ratio != nullptr && m.radius[second] > 0.0 && std::isfinite(m.radius[first] / m.radius[second])) {
            ratio->values.push_back(m.radius[first] / m.radius[second]);
            ratio->parentDiameters.push_back(2.0 * m.radius[i]);
        }
    }
    for (int32_t t = kFirstGrownType; t <= parameterTable.maxType; ++t) {
        // Each planned type gets one count per morphology, zero included.
        add(table, Feature::StemCount, t, static_cast<double>(stems[t]));
    }
}

}  // namespace arborist
