#include "fitting/cell_observations.h"

#include "fitting/branches.h"
#include "fitting/observed_values.h"
#include "morphometry/compartments.h"
#include "validation/model_features.h"
#include "validation/turtle_numbers.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace arborist {

namespace {

constexpr double kNoValue = std::numeric_limits<double>::quiet_NaN();

bool ofType(const Morphology& m, int32_t sample, int32_t type) {
    return sample >= 0 && !m.isSoma(sample) && m.type[sample] == type;
}

// The only child of a sample, or -1.
int32_t onlyChild(const Morphology& m, int32_t sample) {
    return m.childCount(sample) == 1 ? m.children[m.childBegin[sample]] : -1;
}

double diameterOf(const Morphology& m, int32_t sample) {
    return 2.0 * m.radius[sample];
}

double chordOver(const Morphology& m, const CompartmentGeometry& g, const std::vector<int32_t>& run, std::size_t from,
                 std::size_t to) {
    return distance(g.start[run[from]], m.position[run[to - 1]]);
}

double pathOver(const CompartmentGeometry& g, const std::vector<int32_t>& run, std::size_t from, std::size_t to) {
    double path = 0.0;
    for (std::size_t k = from; k < to; ++k) {
        path += g.length[run[k]];
    }
    return path;
}

// The length of a bin: a tree's first counts from where the model starts the tree.
double binLengthOf(const Morphology& m, const CompartmentGeometry& g, int32_t sample) {
    if (!g.stemStart[sample]) {
        return g.length[sample];
    }
    const double fromCentre = distance(m.position[sample], m.soma.centre);
    return std::max(fromCentre - kTreeStartInSomaRadii * m.soma.radius, 1e-6);
}

// Where a branch's half number `half` (0-based) begins and ends among its compartments.
struct HalfRange {
    std::size_t from = 0;
    std::size_t to = 0;
};

HalfRange halfOf(int32_t perHalf, int32_t half) {
    return HalfRange{static_cast<std::size_t>(perHalf * half), static_cast<std::size_t>(perHalf * (half + 1))};
}

// Rotates v about the unit axis by the angle in radians (Rodrigues).
Point3 rotated(const Point3& v, const Point3& axis, double angle) {
    return std::cos(angle) * v + std::sin(angle) * cross(axis, v) + (dot(axis, v) * (1.0 - std::cos(angle))) * axis;
}

// The heading a zigzag half was drawn about, from its first two pieces, the first starting
// at start. The first piece left the heading by the zigzag's angle to one side before its
// tropisms bent it; the second turned from the bent first by twice that angle to the
// other side, about the same up direction, before its own were applied. That up direction
// is square to the first piece unbent and to the change from the bent first piece to the
// second unbent (a turn keeps the part along its axis); the heading is the first piece
// unbent, turned back by half the turn.
Point3 zigzagAxis(const Morphology& m, const Point3& start, int32_t firstPiece, const TropismUndo& tropisms) {
    const int32_t secondPiece = onlyChild(m, firstPiece);
    const Point3 drawn = m.position[firstPiece] - start;
    if (secondPiece < 0 || norm(drawn) == 0.0) {
        return Point3{};
    }
    const Point3 bent = unit(drawn);
    const Point3 first = undoTropisms(tropisms, drawn, start - m.soma.centre);
    const Point3 second = undoTropisms(tropisms, m.position[secondPiece] - m.position[firstPiece],
                                       m.position[firstPiece] - m.soma.centre);
    const Point3 normal = cross(first, second - bent);
    if (norm(normal) < 1e-9) {
        return first;  // a straight zigzag: CONTRACTION 1
    }
    const Point3 up = unit(normal);
    const Point3 from = bent - dot(bent, up) * up;
    const Point3 to = second - dot(second, up) * up;
    const double turn = std::atan2(dot(cross(from, to), up), dot(from, to));
    return rotated(first, up, turn / 2.0);
}

// A tree's first heading. Its first compartment starts where the tree's first move took it,
// 0.924 soma radii from the centre along that very heading: so the heading is a fixed point,
// found by going back and forth between the two. A step of the heading moves the start and
// turns the first compartment the other way by the move over the compartment's length, so
// each step goes only that share of the way, which makes it converge at once.
Point3 treeHeading(const Morphology& m, int32_t first, const TropismUndo& tropisms, int32_t perHalf) {
    const Point3& centre = m.soma.centre;
    const double move = kTreeStartInSomaRadii * m.soma.radius;
    Point3 heading = unit(m.position[first] - centre);
    for (int step = 0; step < 50 && norm(heading) > 0.0; ++step) {
        const Point3 start = centre + move * heading;
        const double length = distance(m.position[first], start);
        const Point3 found = unit(perHalf > 1 ? zigzagAxis(m, start, first, tropisms)
                                              : undoTropisms(tropisms, m.position[first] - start, start - centre));
        const Point3 change = found - heading;
        heading = unit(heading + (length / (length + move)) * change);
        if (norm(change) < 1e-12) {
            break;
        }
    }
    return heading;
}

void observeTrees(const Morphology& m, const CompartmentGeometry& g, int32_t type, const TropismUndo& tropisms,
                  int32_t perHalf, TypeObservations& o) {
    int64_t stems = 0;
    for (int32_t i = 0; i < m.size(); ++i) {
        if (!ofType(m, i, type) || !g.stemStart[i]) {
            continue;
        }
        ++stems;
        o.stemDiameters.push_back(diameterOf(m, i));
        const Point3 heading = treeHeading(m, i, tropisms, perHalf);
        if (norm(heading) == 0.0) {
            continue;
        }
        o.treeElevations.push_back(angleDegrees(heading, Point3{0, 0, 1}));
        if (std::hypot(heading.x, heading.y) > 1e-6 * norm(heading)) {
            o.treeRolls.push_back(std::fmod(azimuthDegrees(heading) + 270.0, 360.0));
        }
    }
    if (stems > 0) {
        o.stemCounts.push_back(static_cast<double>(stems));
    } else {
        ++o.cellsWithoutTrees;
    }
}

// The angle between the daughters of a branch point: between their first compartments, or
// the axes of their zigzags.
double amplitudeAt(const Morphology& m, const CompartmentGeometry& g, int32_t point, const TropismUndo& tropisms,
                   int32_t perHalf) {
    const int32_t first = m.children[m.childBegin[point]];
    const int32_t second = m.children[m.childBegin[point] + 1];
    if (perHalf > 1) {
        const Point3 a = zigzagAxis(m, m.position[point], first, tropisms);
        const Point3 b = zigzagAxis(m, m.position[point], second, tropisms);
        return norm(a) > 0.0 && norm(b) > 0.0 ? angleDegrees(a, b) : kNoValue;
    }
    const Point3 own = m.position[point];
    const Point3 toFirst = m.position[first] - own;
    const Point3 toSecond = m.position[second] - own;
    if (norm(toFirst) == 0.0 || norm(toSecond) == 0.0) {
        return kNoValue;
    }
    const Point3 fromSoma = own - m.soma.centre;
    return turnBetween(own - g.start[point], undoTropisms(tropisms, toFirst, fromSoma),
                       undoTropisms(tropisms, toSecond, fromSoma));
}

// A zigzag half turns by twice its angle from piece to piece, about the turtle's up
// direction, and its straight length over its path is the cosine of that angle. The turns
// are taken with the tropisms undone, which otherwise straighten the zigzag.
double zigzagContraction(const Morphology& m, const CompartmentGeometry& g, const std::vector<int32_t>& run,
                         const HalfRange& half, const TropismUndo& tropisms) {
    double turns = 0.0;
    for (std::size_t k = half.from; k + 1 < half.to; ++k) {
        const int32_t piece = run[k];
        const int32_t next = run[k + 1];
        const Point3 undone = undoTropisms(tropisms, m.position[next] - m.position[piece], m.position[piece] - m.soma.centre);
        turns += angleDegrees(m.position[piece] - g.start[piece], undone);
    }
    const double mean = turns / static_cast<double>(half.to - half.from - 1);
    return std::cos(mean / 2.0 * std::numbers::pi / 180.0);
}

void add(std::vector<double>& values, double value) {
    if (std::isfinite(value)) {
        values.push_back(value);
    }
}

// The model's diameters where the file lets them be read back, else the written ones.
std::vector<DiameterRange> burkeDiameters(const Morphology& m, double binLength, int32_t type, int64_t& readBack) {
    std::vector<DiameterRange> d = burkeModelDiameters(m, binLength);
    for (int32_t i = 0; i < m.size(); ++i) {
        if (!std::isfinite(d[i].low)) {
            d[i] = DiameterRange{diameterOf(m, i), diameterOf(m, i)};
        } else if (ofType(m, i, type)) {
            ++readBack;
        }
    }
    return d;
}

// A tip's range is only that of its d/L, and which part of it the tip took is not by chance
// (thin bins end more often): the tip of a bin that went on is taken as its parent's
// diameter tapered by the mean taper, within that range.
void taperTips(const Morphology& m, const CompartmentGeometry& g, double taper, std::vector<DiameterRange>& d) {
    for (int32_t i = 0; i < m.size(); ++i) {
        const int32_t p = m.parent[i];
        if (m.isSoma(i) || m.childCount(i) != 0 || p < 0 || m.isSoma(p) || m.childCount(p) != 1) {
            continue;
        }
        const double tapered = d[p].middle() + taper * binLengthOf(m, g, p);
        const double low = std::max(d[i].low, tapered - d[p].width() / 2.0);
        const double high = std::min(d[i].high, tapered + d[p].width() / 2.0);
        d[i] = low <= high ? DiameterRange{low, high}
                           : DiameterRange{std::clamp(tapered, d[i].low, d[i].high), std::clamp(tapered, d[i].low, d[i].high)};
    }
}

// The mean change of diameter per micrometre from bin to bin, leaving out steps into tips.
void addTaperSteps(const Morphology& m, const CompartmentGeometry& g, int32_t type,
                   const std::vector<DiameterRange>& d, TypeObservations& o) {
    for (int32_t i = 0; i < m.size(); ++i) {
        const int32_t next = onlyChild(m, i);
        if (ofType(m, i, type) && ofType(m, next, type) && m.childCount(next) > 0) {
            o.taperSteps.push_back((d[next].middle() - d[i].middle()) / binLengthOf(m, g, i));
            o.taperDiameters.push_back(d[i].middle());
        }
    }
}

void observeBurkeCell(const Morphology& m, const CompartmentGeometry& g, int32_t type, const TropismUndo& tropisms,
                      const std::vector<DiameterRange>& diameters, TypeObservations& o) {
    for (int32_t i = 0; i < m.size(); ++i) {
        if (!ofType(m, i, type)) {
            continue;
        }
        const double length = binLengthOf(m, g, i);
        const int32_t children = m.childCount(i);
        o.bins.push_back(BinRecord{diameters[i].middle(), length, std::min(children, 2)});
        if (!g.stemStart[i]) {
            o.binLengths.push_back(g.length[i]);
        }
        const int32_t next = onlyChild(m, i);
        if (ofType(m, next, type)) {
            const Point3 direction = m.position[next] - m.position[i];
            if (g.length[i] > 0.0 && norm(direction) > 0.0) {
                const Point3 undone = undoTropisms(tropisms, direction, m.position[i] - m.soma.centre);
                o.turns.push_back(angleDegrees(m.position[i] - g.start[i], undone));
            }
        }
        if (children >= 2) {
            o.multifurcations += children > 2 ? 1 : 0;
            const int32_t first = m.children[m.childBegin[i]];
            const int32_t second = m.children[m.childBegin[i] + 1];
            o.bifurcations.push_back(BurkeBifurcation{diameters[i], length, diameters[first], diameters[second]});
            add(o.amplitudes, amplitudeAt(m, g, i, tropisms, 1));
        }
    }
}

// How much thicker a zigzag half leaves the turtle than it found it: the half multiplies the
// thickness by 2n and undoes that with 1 / (2n), both printed with three decimals (with
// n = 3, by 6 and 0.167). The halves after it are drawn that much thicker.
double zigzagDrift(int32_t perHalf) {
    if (perHalf < 2) {
        return 1.0;
    }
    const double n = perHalf - 1;
    return static_cast<double>(asTurtleReads(2.0 * n, 3) * asTurtleReads(1.0 / (2.0 * n), 3));
}

void observeHillmanCell(const Morphology& m, const CompartmentGeometry& g, GrowthModel model, int32_t type,
                        const TropismUndo& tropisms, int32_t perHalf, TypeObservations& o) {
    const double drift = zigzagDrift(perHalf);
    for (const Branch& b : branchesOf(m, g)) {
        if (b.type != type) {
            continue;
        }
        ++o.branches;
        const std::vector<int32_t>& c = b.compartments;
        const std::size_t count = c.size();
        const bool bifurcates = b.endChildren >= 2;
        o.decisions.push_back({diameterAlong(m, g, b, b.terminal() ? 0.5 : 0.75), bifurcates});
        if (count < 2) {
            ++o.singleCompartmentBranches;
        }
        if (perHalf > 0) {
            // The segments of the branch: one, or for a branch that ends, two.
            const int32_t segments = static_cast<int32_t>(count) / (2 * perHalf);
            for (int32_t s = 0; s < segments; ++s) {
                const HalfRange first = halfOf(perHalf, 2 * s);
                const HalfRange second = halfOf(perHalf, 2 * s + 1);
                o.tapers.push_back(1.0 - diameterOf(m, c[second.from]) / (drift * diameterOf(m, c[first.from])));
                // A tree's first segment starts inside the soma, where the file does not show it.
                if (s == 0 && b.fromSoma) {
                    continue;
                }
                const double path = pathOver(g, c, first.from, second.to);
                (s == 0 ? o.intermediatePaths : o.lastSegmentPaths).push_back(path);
            }
            if (perHalf > 1) {
                for (int32_t h = 0; h < 2 * segments; ++h) {
                    add(o.contractions, zigzagContraction(m, g, c, halfOf(perHalf, h), tropisms));
                }
            }
        } else if (b.fromSoma) {
            if (!bifurcates) {
                o.stemPaths.push_back(pathLengthOf(b, g));
            }
        } else {
            // Branch by branch: a branch that ends is a segment and a last segment together.
            (bifurcates ? o.intermediatePaths : o.terminalPaths).push_back(pathLengthOf(b, g));
            if (count >= 2) {
                o.contractions.push_back(chordOver(m, g, c, 0, count) / pathOver(g, c, 0, count));
                if (bifurcates) {
                    o.tapers.push_back(1.0 - diameterOf(m, c.back()) / diameterOf(m, c.front()));
                }
            }
        }
        if (!bifurcates) {
            continue;
        }
        const int32_t point = c.back();
        o.multifurcations += b.endChildren > 2 ? 1 : 0;
        // The daughters start a half after the parent's last: as much thicker as a half leaves it.
        const double parent = drift * diameterOf(m, point);
        const double first = diameterOf(m, m.children[m.childBegin[point]]);
        const double second = diameterOf(m, m.children[m.childBegin[point] + 1]);
        const double power = rallPowerOf(parent, first, second);
        if (std::isfinite(power)) {
            o.rallPowers.push_back(power);
        } else {
            ++o.rallPowersImpossible;
        }
        if (second > 0.0) {
            o.daughterRatios.push_back(first / second);
        }
        if (model == GrowthModel::Hillman) {
            add(o.amplitudes, amplitudeAt(m, g, point, tropisms, perHalf));
        }
    }
}

}  // namespace

double rallPowerOf(double parent, double first, double second) {
    if (!(parent > 0.0) || !(first > 0.0) || !(second > 0.0) || first >= parent || second >= parent) {
        return kNoValue;
    }
    const double a = first / parent;
    const double b = second / parent;
    // a^r + b^r falls from 2 at r = 0 towards 0: one root, found by bisection on log r.
    double low = 1e-3;
    double high = 1e3;
    if (std::pow(a, high) + std::pow(b, high) > 1.0) {
        return kNoValue;
    }
    for (int step = 0; step < 200 && high / low > 1.0 + 1e-13; ++step) {
        const double middle = std::sqrt(low * high);
        (std::pow(a, middle) + std::pow(b, middle) > 1.0 ? low : high) = middle;
    }
    return std::sqrt(low * high);
}

std::vector<std::vector<CompartmentPair>> compartmentRuns(const std::vector<Morphology>& cells, int32_t type) {
    std::vector<std::vector<CompartmentPair>> runs;
    for (const Morphology& m : cells) {
        const CompartmentGeometry g = compartmentGeometry(m);
        for (const Branch& b : branchesOf(m, g)) {
            if (b.type != type) {
                continue;
            }
            std::vector<CompartmentPair> run;
            // A tree's first compartment starts where the file does not show: left out.
            for (std::size_t k = b.fromSoma ? 1 : 0; k + 1 < b.compartments.size(); ++k) {
                const int32_t i = b.compartments[k];
                const int32_t next = b.compartments[k + 1];
                if (m.type[next] == type && g.length[i] > 0.0 && g.length[next] > 0.0) {
                    run.push_back(CompartmentPair{m.position[i] - g.start[i], m.position[next] - m.position[i],
                                                  m.position[i] - m.soma.centre});
                }
            }
            if (!run.empty()) {
                runs.push_back(std::move(run));
            }
        }
    }
    return runs;
}

int32_t compartmentsPerHalf(const std::vector<Morphology>& cells, int32_t type) {
    int32_t perHalf = -1;  // not known yet
    for (const Morphology& m : cells) {
        const CompartmentGeometry g = compartmentGeometry(m);
        for (const Branch& b : branchesOf(m, g)) {
            if (b.type != type) {
                continue;
            }
            const auto count = static_cast<int32_t>(b.compartments.size());
            const int32_t halves = b.terminal() ? 4 : 2;
            if (b.endChildren > 2 || count % halves != 0 || (perHalf > 0 && count / halves != perHalf)) {
                return 0;
            }
            perHalf = count / halves;
        }
    }
    return std::max(perHalf, 0);
}

TypeObservations observeType(const std::vector<Morphology>& cells, GrowthModel model, int32_t type,
                             const TropismUndo& tropisms, int32_t perHalf) {
    TypeObservations o;
    o.type = type;
    o.compartmentsPerHalf = perHalf;
    // The bins' length as the model prints it (two decimals): their median.
    std::vector<double> lengths;
    if (model == GrowthModel::BurkeMarks) {
        for (const Morphology& m : cells) {
            const CompartmentGeometry g = compartmentGeometry(m);
            for (int32_t i = 0; i < m.size(); ++i) {
                if (ofType(m, i, type) && !g.stemStart[i]) {
                    lengths.push_back(g.length[i]);
                }
            }
        }
    }
    const double binLength = lengths.empty() ? 0.0 : std::round(medianOf(lengths) * 100.0) / 100.0;
    // Burke-Marks: each cell's diameters, read back once; the tips' refined with the mean taper.
    std::vector<std::vector<DiameterRange>> diameters;
    if (model == GrowthModel::BurkeMarks) {
        for (const Morphology& m : cells) {
            const CompartmentGeometry g = compartmentGeometry(m);
            diameters.push_back(burkeDiameters(m, binLength, type, o.binsReadBack));
            addTaperSteps(m, g, type, diameters.back(), o);
        }
    }
    const double taper = o.taperSteps.empty() ? 0.0 : meanOf(o.taperSteps);
    for (std::size_t c = 0; c < cells.size(); ++c) {
        const Morphology& m = cells[c];
        const CompartmentGeometry g = compartmentGeometry(m);
        observeTrees(m, g, type, tropisms, perHalf, o);
        if (model == GrowthModel::BurkeMarks) {
            taperTips(m, g, taper, diameters[c]);
            observeBurkeCell(m, g, type, tropisms, diameters[c], o);
        } else {
            observeHillmanCell(m, g, model, type, tropisms, perHalf, o);
        }
    }
    return o;
}

}  // namespace arborist
