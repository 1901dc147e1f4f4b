/*
 * Screens the cells given to a fit. pixelEvidence looks at one cell's coordinates, radii, soma
 * size and reach and describes what suggests pixels rather than micrometres. typesToFit collects,
 * over all the cells, the non-soma types present and those that start a tree. It then chooses the
 * types asked for, or the dendrite types, and throws when a type asked for has no tree or when the
 * chosen set leaves a gap above 3.
 */
#include "fitting/fit_inputs.h"

#include "morphometry/compartments.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>

namespace arborist {

namespace {

// Larger than any neuron's part in micrometres, and ordinary in pixels.
constexpr double kThickestDendrite = 20.0;   // median dendrite diameter
constexpr double kLargestSoma = 150.0;       // soma diameter
constexpr double kFarthestReach = 10000.0;   // from the soma's centre
// A cell with fewer samples than this is never called whole-numbered, since a few integer values
// can happen by chance.
constexpr int32_t kFewestSamplesForWholeNumbers = 20;

bool whole(double v) {
    // An exact comparison: only values with no fractional part count.
    return v == std::round(v);
}

std::string number(double value) {
    char text[32];
    // %.4g keeps four significant digits: 23.456 gives "23.46".
    std::snprintf(text, sizeof text, "%.4g", value);
    return text;
}

std::string joined(const std::set<int32_t>& types) {
    std::string text;
    for (const int32_t t : types) {
        // A std::set iterates in ascending order, so {5, 3} gives "3, 5".
        text += (text.empty() ? "" : ", ") + std::to_string(t);
    }
    return text;
}

}  // namespace

std::string pixelEvidence(const Morphology& m) {
    std::vector<std::string> evidence;
    // Starting false for small cells keeps it false through the loop.
    bool allWhole = m.size() >= kFewestSamplesForWholeNumbers;
    std::vector<double> diameters;
    double reach = 0.0;
    for (int32_t i = 0; i < m.size(); ++i) {
        const Point3& p = m.position[i];
        allWhole = allWhole && whole(p.x) && whole(p.y) && whole(p.z) && whole(m.radius[i]);
        // Soma samples are left out of the diameters but still count for the whole-number check
        // and for the reach.
        if (!m.isSoma(i)) {
            diameters.push_back(2.0 * m.radius[i]);
        }
        reach = std::max(reach, distance(p, m.soma.centre));
    }
    if (allWhole) {
        evidence.push_back("every coordinate and radius is a whole number");
    }
    if (!diameters.empty()) {
        std::nth_element(diameters.begin(), diameters.begin() + static_cast<std::ptrdiff_t>(diameters.size() / 2),
                         diameters.end());
        // The upper median, as for the Sholl step.
        const double median = diameters[diameters.size() / 2];
        if (median > kThickestDendrite) {
            evidence.push_back("its median neurite is " + number(median) + " thick");
        }
    }
    // The soma's size is only considered when the cell has a soma shape.
    if (m.soma.shape != SomaShape::None && 2.0 * m.soma.radius > kLargestSoma) {
        evidence.push_back("its soma is " + number(2.0 * m.soma.radius) + " across");
    }
    if (reach > kFarthestReach) {
        evidence.push_back("it reaches " + number(reach) + " from its soma");
    }
    std::string text;
    for (std::size_t k = 0; k < evidence.size(); ++k) {
        // Items are joined as "a, b and c"; a single item stands alone, and no items give the
        // empty string that means no pixel evidence.
        text += (k == 0 ? "" : (k + 1 == evidence.size() ? " and " : ", ")) + evidence[k];
    }
    return text;
}

std::vector<int32_t> typesToFit(const std::vector<Morphology>& cells, const std::optional<std::vector<int32_t>>& asked,
                                std::vector<std::string>& notes) {
    std::set<int32_t> withTrees;
    std::set<int32_t> present;
    for (const Morphology& m : cells) {
        const CompartmentGeometry g = compartmentGeometry(m);
        for (int32_t i = 0; i < m.size(); ++i) {
            if (!m.isSoma(i)) {
                present.insert(m.type[i]);
                // A type counts as having a tree only where a stem starts with it, while present
                // takes every non-soma sample.
                if (g.stemStart[i]) {
                    withTrees.insert(m.type[i]);
                }
            }
        }
    }
    std::set<int32_t> chosen;
    if (asked) {
        for (const int32_t t : *asked) {
            // A type asked for is accepted whenever some cell has a tree of it, without the 3 to
            // kLastNeuriteType range applied below.
            if (!withTrees.count(t)) {
                throw FitInputError("no cell has a tree of type " + std::to_string(t));
            }
            chosen.insert(t);
        }
    } else {
        for (const int32_t t : withTrees) {
            if (t >= 3 && t <= kLastNeuriteType) {
                chosen.insert(t);
            }
        }
        std::set<int32_t> beyond;
        for (const int32_t t : present) {
            // Types out of range are only noted, not rejected.
            if (t > kLastNeuriteType || t < 0) {
                beyond.insert(t);
            }
        }
        if (!beyond.empty()) {
            notes.push_back("samples of type " + joined(beyond) + " are not fitted: a parameter file holds types 0 to 8");
        }
        if (present.count(2)) {
            notes.push_back("the axons (type 2) are not fitted: the models grow dendrites, of types 3 and up");
        }
        if (chosen.empty()) {
            throw FitInputError("the cells have no dendrites (trees of type 3 to 8) to fit");
        }
    }
    std::set<int32_t> missing;
    // Every type from 3 up to the largest chosen must be present: chosen {3, 5} gives missing {4}
    // and throws.
    for (int32_t t = 3; t < *chosen.rbegin(); ++t) {
        if (!chosen.count(t)) {
            missing.insert(t);
        }
    }
    if (!missing.empty()) {
        throw FitInputError("the models grow trees of every type from 3 up to the largest, but " +
                            std::string(asked ? "--types leaves out " : "the cells have no trees of type ") +
                            joined(missing) + " (types to fit: " + joined(chosen) + ")");
    }
    // Returned in ascending order, since it is copied from the set.
    return std::vector<int32_t>(chosen.begin(), chosen.end());
}

}  // namespace arborist
