#include "fitting/burke_diameters.h"

#include "morphometry/compartments.h"
#include "validation/turtle_numbers.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>
#include <limits>

namespace arborist {

namespace {

constexpr double kNoValue = std::numeric_limits<double>::quiet_NaN();
constexpr double kRadiusTolerance = 6e-7;  // the file's six decimals

struct BinFactors {
    bool known = false;
    float thickness = 0.0f;  // the turtle's, when it drew the bin
    int q = 0;               // 100 d/L as printed
    int r = 0;               // 100 L/d as printed; 0 until a following bin tells it
};

// The radius the turtle writes for a bin of the given thickness.
double radiusDrawn(float step, float thickness) {
    return static_cast<double>(step * thickness / 2.0f);
}

// The number the turtle reads for a factor printed with two decimals, hundredths / 100.
float factor(int hundredths) {
    static std::vector<float> read;  // the turtle's reading, worked out once per number
    if (hundredths < 0 || hundredths > 100000000) {
        return asTurtleReads(hundredths / 100.0, 2);
    }
    if (static_cast<std::size_t>(hundredths) >= read.size()) {
        const std::size_t from = read.size();
        read.resize(std::max<std::size_t>(static_cast<std::size_t>(hundredths) + 1, 2 * from));
        for (std::size_t h = from; h < read.size(); ++h) {
            read[h] = asTurtleReads(static_cast<double>(h) / 100.0, 2);
        }
    }
    return read[static_cast<std::size_t>(hundredths)];
}

// A way to read a parent's L/d and its children's d/L from the children's radii.
struct Reading {
    int r = 0;
    std::vector<int> qs;
};

// Every way, at most a few, in which the children's radii follow from the parent's bin:
// each child's d/L and the parent's L/d that give its radius exactly, the L/d the same for
// all children.
std::vector<Reading> readingsAt(const Morphology& m, int32_t p, const BinFactors& parent, float step) {
    const int32_t count = m.childCount(p);
    // The parent's L/d lies within what its d/L allows.
    const double dl = parent.q / 100.0;
    const int lowR = static_cast<int>(std::lround(100.0 / (dl + 0.005)));
    const int highR = dl > 0.005 ? static_cast<int>(std::lround(100.0 / (dl - 0.005))) : 100000000;
    // A bin that continues keeps about its parent's d/L; daughters are thinner.
    const int lowQ = std::max(count == 1 ? parent.q - 6 : 1, 1);
    const int highQ = count == 1 ? parent.q + 3 : parent.q + parent.q / 2 + 2;
    // For each child, the (L/d, d/L) pairs that give its radius.
    std::vector<std::vector<std::pair<int, int>>> pairs(count);
    for (int32_t k = 0; k < count; ++k) {
        const double radius = m.radius[m.children[m.childBegin[p] + k]];
        for (int q = lowQ; q <= highQ; ++q) {
            const double before = 2.0 * radius / (static_cast<double>(step) * factor(q));
            const int centre = static_cast<int>(std::lround(before / static_cast<double>(parent.thickness) * 100.0));
            for (const int r : {centre - 1, centre, centre + 1}) {
                if (r >= lowR && r <= highR &&
                    std::fabs(radiusDrawn(step, parent.thickness * factor(r) * factor(q)) - radius) <= kRadiusTolerance) {
                    pairs[k].emplace_back(r, q);
                }
            }
        }
        std::sort(pairs[k].begin(), pairs[k].end());
    }
    std::vector<Reading> readings;
    for (const std::pair<int, int>& first : pairs.empty() ? std::vector<std::pair<int, int>>{} : pairs[0]) {
        const int r = first.first;
        Reading reading{r, {first.second}};
        for (int32_t k = 1; k < count && static_cast<int32_t>(reading.qs.size()) == k; ++k) {
            const auto match = std::find_if(pairs[k].begin(), pairs[k].end(), [&](const auto& pq) { return pq.first == r; });
            if (match != pairs[k].end()) {
                reading.qs.push_back(match->second);
            }
        }
        if (static_cast<int32_t>(reading.qs.size()) == count && readings.size() < 4) {
            readings.push_back(std::move(reading));
        }
    }
    return readings;
}

BinFactors childFactors(const BinFactors& parent, const Reading& reading, int32_t k) {
    return BinFactors{true, parent.thickness * factor(reading.r) * factor(reading.qs[k]), reading.qs[k], 0};
}

// Of several readings, the one under which the children's own children can be read too;
// when that leaves more than one, the one whose children keep closest to the parent's d/L.
int chosenReading(const Morphology& m, int32_t p, const BinFactors& parent, const std::vector<Reading>& readings,
                  float step) {
    int chosen = -1;
    int closest = 0;
    for (std::size_t i = 0; i < readings.size(); ++i) {
        bool onward = true;
        int distanceToParent = 0;
        for (int32_t k = 0; k < m.childCount(p) && onward; ++k) {
            const int32_t child = m.children[m.childBegin[p] + k];
            distanceToParent += std::abs(readings[i].qs[k] - parent.q);
            onward = m.childCount(child) == 0 || !readingsAt(m, child, childFactors(parent, readings[i], k), step).empty();
        }
        if (onward && (chosen < 0 || distanceToParent < closest)) {
            chosen = static_cast<int>(i);
            closest = distanceToParent;
        }
    }
    return chosen;
}

}  // namespace

std::vector<DiameterRange> burkeModelDiameters(const Morphology& m, double binLength) {
    std::vector<DiameterRange> diameters(m.size(), DiameterRange{kNoValue, kNoValue});
    if (!(binLength > 0.0)) {
        return diameters;
    }
    const float step = asTurtleReads(binLength, 2);
    const CompartmentGeometry g = compartmentGeometry(m);
    std::vector<BinFactors> bins(m.size());
    for (int32_t i = 0; i < m.size(); ++i) {
        if (m.isSoma(i) || !g.stemStart[i]) {
            continue;
        }
        // A tree starts at thickness 1: its first radius is L d/L / 2.
        const int q = static_cast<int>(std::lround(2.0 * m.radius[i] / binLength * 100.0));
        const float thickness = factor(q);
        if (q > 0 && std::fabs(radiusDrawn(step, thickness) - m.radius[i]) <= kRadiusTolerance) {
            bins[i] = BinFactors{true, thickness, q, 0};
        }
    }
    for (int32_t p = 0; p < m.size(); ++p) {
        BinFactors& parent = bins[p];
        const int32_t count = m.childCount(p);
        if (!parent.known || count == 0) {
            continue;
        }
        const std::vector<Reading> readings = readingsAt(m, p, parent, step);
        const int chosen = readings.size() == 1 ? 0 : chosenReading(m, p, parent, readings, step);
        if (chosen < 0) {
            continue;  // the radii do not follow the model's factors: the branch stops here
        }
        parent.r = readings[chosen].r;
        for (int32_t k = 0; k < count; ++k) {
            bins[m.children[m.childBegin[p] + k]] = childFactors(parent, readings[chosen], k);
        }
    }
    for (int32_t i = 0; i < m.size(); ++i) {
        const BinFactors& b = bins[i];
        if (!b.known) {
            continue;
        }
        // d lies where both printed factors allow it.
        double low = binLength * (b.q - 0.5) / 100.0;
        double high = binLength * (b.q + 0.5) / 100.0;
        if (b.r > 0) {
            low = std::max(low, binLength / ((b.r + 0.5) / 100.0));
            high = std::min(high, binLength / ((b.r - 0.5) / 100.0));
        }
        diameters[i] = DiameterRange{low, high};
    }
    return diameters;
}

}  // namespace arborist
