/*
 * Computes the morphometric measures of one cell in a single pass over its samples, which works
 * because parents come before children. Each neurite sample adds to a Tally for its own type,
 * found by binary search in the sorted list of types present, and the whole-cell row is the sum of
 * those tallies. Compartment pieces come from compartmentGeometry and subtree tip counts from
 * tipsBelow, both worked out before the pass.
 */
#include "morphometry/measures.h"

#include "morphometry/compartments.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace arborist {

namespace {

constexpr double kNotANumber = std::numeric_limits<double>::quiet_NaN();

// Sums and extremes of one type (or, combined, of the whole cell).
struct Tally {
    int64_t stems = 0;
    int64_t bifurcations = 0;
    int64_t tips = 0;
    int64_t branches = 0;
    double length = 0.0;
    double surface = 0.0;
    double volume = 0.0;
    int64_t maxOrder = 0;
    double maxPath = 0.0;
    double maxEuclidean = 0.0;
    // Each sum pairs with its own count so that means can still be taken after tallies are
    // combined; contractions and amplitudes count only the cases that had a value.
    double branchLengthSum = 0.0;
    double contractionSum = 0.0;
    int64_t contractions = 0;
    double amplitudeSum = 0.0;
    int64_t amplitudes = 0;
    double asymmetrySum = 0.0;
    int64_t asymmetries = 0;
    double diameterSum = 0.0;
    int64_t diameters = 0;

    // Sums add and extremes take the larger, so adding every type's tally gives the whole cell.
    void add(const Tally& t) {
        stems += t.stems;
        bifurcations += t.bifurcations;
        tips += t.tips;
        branches += t.branches;
        length += t.length;
        surface += t.surface;
        volume += t.volume;
        maxOrder = std::max(maxOrder, t.maxOrder);
        maxPath = std::max(maxPath, t.maxPath);
        maxEuclidean = std::max(maxEuclidean, t.maxEuclidean);
        branchLengthSum += t.branchLengthSum;
        contractionSum += t.contractionSum;
        contractions += t.contractions;
        amplitudeSum += t.amplitudeSum;
        amplitudes += t.amplitudes;
        asymmetrySum += t.asymmetrySum;
        asymmetries += t.asymmetries;
        diameterSum += t.diameterSum;
        diameters += t.diameters;
    }
};

// Not a number when nothing was counted, as for a type with no bifurcation.
double meanOf(double sum, int64_t count) {
    return count > 0 ? sum / static_cast<double>(count) : kNotANumber;
}

MeasureRow rowOf(const Morphology& m, std::optional<int32_t> type, const Tally& t) {
    MeasureRow row;
    row.file = m.name;
    row.type = type;
    row.somaDiameter = m.soma.shape == SomaShape::None ? kNotANumber : 2.0 * m.soma.radius;
    row.stems = t.stems;
    row.bifurcations = t.bifurcations;
    row.tips = t.tips;
    row.branches = t.branches;
    row.totalLength = t.length;
    row.totalSurface = t.surface;
    row.totalVolume = t.volume;
    row.maxBranchOrder = t.maxOrder;
    row.maxPathDistance = t.maxPath;
    row.maxEuclideanDistance = t.maxEuclidean;
    row.meanBranchLength = meanOf(t.branchLengthSum, t.branches);
    row.meanContraction = meanOf(t.contractionSum, t.contractions);
    row.meanBifurcationAmplitude = meanOf(t.amplitudeSum, t.amplitudes);
    row.meanPartitionAsymmetry = meanOf(t.asymmetrySum, t.asymmetries);
    row.meanDiameter = meanOf(t.diameterSum, t.diameters);
    return row;
}

// Tip counts of the subtrees (each sample's own and everything below it).
std::vector<int32_t> tipsBelow(const Morphology& m) {
    std::vector<int32_t> tips(m.size(), 0);
    // Walks backward so every child is finished before it adds its count to its parent; a soma
    // sample with no children is not a tip.
    for (int32_t i = m.size() - 1; i >= 0; --i) {
        if (!m.isSoma(i) && m.childCount(i) == 0) {
            ++tips[i];
        }
        if (m.parent[i] >= 0) {
            tips[m.parent[i]] += tips[i];
        }
    }
    return tips;
}

// |n1 - n2| / (n1 + n2 - 2) for the tips n1, n2 below the two daughters; 0 when both end at once.
double partitionAsymmetry(int32_t n1, int32_t n2) {
    // Example: 3 and 1 tips give 2 / 2 = 1; 2 and 2 give 0; two single tips give 0 through the
    // guard against dividing by zero.
    return n1 + n2 > 2 ? std::abs(n1 - n2) / static_cast<double>(n1 + n2 - 2) : 0.0;
}

}  // namespace

const std::vector<std::string>& measureColumns() {
    static const std::vector<std::string> columns{
        "file", "type", "soma_diameter", "stems", "bifurcations", "tips", "branches", "total_length",
        "total_surface", "total_volume", "max_branch_order", "max_path_distance", "max_euclidean_distance",
        "mean_branch_length", "mean_contraction", "mean_bifurcation_amplitude", "mean_partition_asymmetry",
        "mean_diameter"};
    return columns;
}

std::vector<int32_t> typesPresent(const Morphology& m) {
    std::vector<int32_t> types(m.type);
    std::sort(types.begin(), types.end());
    types.erase(std::unique(types.begin(), types.end()), types.end());
    return types;
}

std::vector<MeasureRow> measureMorphology(const Morphology& m, bool perType) {
    const std::vector<int32_t> types = typesPresent(m);
    auto slotOf = [&](int32_t type) {
        return static_cast<int32_t>(std::lower_bound(types.begin(), types.end(), type) - types.begin());
    };
    std::vector<Tally> tallies(types.size());
    const int32_t n = m.size();
    const CompartmentGeometry g = compartmentGeometry(m);
    const std::vector<int32_t> tipCounts = tipsBelow(m);

    // Per-sample running values, each read through the parent, which the order guarantees was set
    // earlier.
    std::vector<int32_t> order(n, 0);
    std::vector<double> path(n, 0.0);
    std::vector<Point3> branchStart(n);
    std::vector<double> branchLength(n, 0.0);
    std::vector<int32_t> branchSlot(n, 0);
    // buildMorphology rejects an empty file, so types has a first entry and slot 0 is its slot;
    // the slot is looked up again only when the type changes from the previous sample.
    int32_t previousType = types.front();
    int32_t slot = 0;
    for (int32_t i = 0; i < n; ++i) {
        if (m.isSoma(i)) {
            continue;
        }
        if (m.type[i] != previousType) {
            previousType = m.type[i];
            slot = slotOf(previousType);
        }
        Tally& t = tallies[slot];
        const int32_t p = m.parent[i];
        const double length = g.length[i];
        const double r = m.radius[i];
        // A truncated cone from the parent's radius to the sample's; a tree's first
        // compartment, which leaves the soma, keeps its own radius.
        const double start = g.stemStart[i] ? r : m.radius[p];
        t.length += length;
        // Lateral surface and volume of a truncated cone. A stem of radius 1 and length 2 is a
        // cylinder: surface 4 pi, volume 2 pi.
        t.surface += std::numbers::pi * (start + r) * std::sqrt(length * length + (r - start) * (r - start));
        t.volume += std::numbers::pi * length * (start * start + start * r + r * r) / 3.0;
        t.diameterSum += 2.0 * r;
        ++t.diameters;

        // A branch starts at a stem or at any child of a sample with two or more children; the
        // short-circuit keeps childCount away from a root's parent of -1.
        const bool branchBegins = g.stemStart[i] || m.childCount(p) >= 2;
        if (g.stemStart[i]) {
            ++t.stems;
            order[i] = 0;
            path[i] = length;
        } else {
            // Order rises by one on each step past a sample with several children.
            order[i] = order[p] + (m.childCount(p) >= 2 ? 1 : 0);
            path[i] = path[p] + length;
        }
        if (branchBegins) {
            ++t.branches;
            branchStart[i] = g.start[i];
            branchLength[i] = length;
            branchSlot[i] = slot;
        } else {
            branchStart[i] = branchStart[p];
            branchLength[i] = branchLength[p] + length;
            branchSlot[i] = branchSlot[p];
        }
        t.maxOrder = std::max<int64_t>(t.maxOrder, order[i]);
        t.maxPath = std::max(t.maxPath, path[i]);
        t.maxEuclidean = std::max(t.maxEuclidean, distance(m.position[i], m.soma.centre));

        const int32_t children = m.childCount(i);
        // A sample with one child lies inside a branch; only tips and bifurcations end one.
        if (children == 1) {
            continue;
        }
        // Branch length and contraction go to the type where the branch began, which may differ
        // from this sample's type.
        Tally& branch = tallies[branchSlot[i]];
        branch.branchLengthSum += branchLength[i];
        // Contraction is straight distance over path length; a branch of no length, such as a bare
        // root, gets none.
        if (branchLength[i] > 0.0) {
            branch.contractionSum += distance(branchStart[i], m.position[i]) / branchLength[i];
            ++branch.contractions;
        }
        if (children == 0) {
            ++t.tips;
            continue;
        }
        ++t.bifurcations;
        // Two or more children count as one bifurcation, measured on the first two children in
        // file order.
        const int32_t first = m.children[m.childBegin[i]];
        const int32_t second = m.children[m.childBegin[i] + 1];
        const Point3 a = m.position[first] - m.position[i];
        const Point3 b = m.position[second] - m.position[i];
        if (norm(a) > 0.0 && norm(b) > 0.0) {
            t.amplitudeSum += angleDegrees(a, b);
            ++t.amplitudes;
        }
        t.asymmetrySum += partitionAsymmetry(tipCounts[first], tipCounts[second]);
        ++t.asymmetries;
    }
    if (m.soma.shape != SomaShape::None) {
        // The soma's sphere adds surface and volume, but no length, to the tally of type 1.
        Tally& soma = tallies[slotOf(kSomaType)];
        const double r = m.soma.radius;
        soma.surface += 4.0 * std::numbers::pi * r * r;
        soma.volume += 4.0 / 3.0 * std::numbers::pi * r * r * r;
    }

    Tally whole;
    for (const Tally& t : tallies) {
        whole.add(t);
    }
    std::vector<MeasureRow> rows{rowOf(m, std::nullopt, whole)};
    if (perType) {
        for (std::size_t s = 0; s < types.size(); ++s) {
            rows.push_back(rowOf(m, types[s], tallies[s]));
        }
    }
    return rows;
}

}  // namespace arborist
