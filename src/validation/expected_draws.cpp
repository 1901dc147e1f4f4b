#include "validation/expected_draws.h"

#include "distributions/parameter_table.h"
#include "distributions/random.h"
#include "models/hillman_model.h"
#include "models/model_draws.h"
#include "validation/turtle_numbers.h"

#include <cmath>
#include <limits>
#include <numbers>

namespace arborist {

namespace {

using P = Parameter;

constexpr double kNoValue = std::numeric_limits<double>::quiet_NaN();

// What one draw needs to know beyond the parameter table.
struct DrawSetting {
    GrowthModel model;
    int type;
    bool zigzag;  // CONTRACTION given: every stretch is drawn as a zigzag of pieces
};

double diameterAsWritten(float step, float thickness) {
    return 2.0 * asSwcWrites(step * thickness / 2.0f);
}

// The first piece of a Hillman or Tamori segment of the given diameter and path length,
// drawn at thickness 1 before it: its step and the thickness the turtle then has.
struct Piece {
    float step;
    float thickness;
};

Piece firstPieceOfSegment(const DrawSetting& s, double diameter, double pathLength) {
    const double half = pathLength / 2.0;
    float thickness = 1.0f * asTurtleReads(2.0 * diameter / pathLength, 4);
    if (!s.zigzag) {
        return Piece{asTurtleReads(half, 2), thickness};
    }
    const Zigzag zigzag = zigzagOf(drawParameter(P::Fragmentation, s.type));
    thickness *= asTurtleReads(2.0 * zigzag.n, 3);
    return Piece{asTurtleReads(half / (2.0 * zigzag.n), 3), thickness};
}

// The path that half a segment draws: one piece, or the pieces of its zigzag, which add up
// to less than the half when FRAGMENTATION is not a whole number.
double halfSegmentPath(const DrawSetting& s, double half) {
    if (!s.zigzag) {
        return asTurtleReads(half, 2);
    }
    const Zigzag zigzag = zigzagOf(drawParameter(P::Fragmentation, s.type));
    return 2.0 * asTurtleReads(half / (2.0 * zigzag.n), 3) +
           static_cast<double>(zigzag.fullPieces) * asTurtleReads(half / zigzag.n, 3);
}

double segmentPath(const DrawSetting& s, Parameter pathLength) {
    const double half = drawParameter(pathLength, s.type) / 2.0;
    return halfSegmentPath(s, half) + halfSegmentPath(s, half);
}

// The turn of a daughter's first zigzag piece (0 without CONTRACTION).
double zigzagTurn(const DrawSetting& s) {
    if (!s.zigzag) {
        return 0.0;
    }
    const double contraction = drawParameter(P::Contraction, s.type);
    const double side = randomFraction() < 0.5 ? 1.0 : -1.0;
    return turnInDegrees(asTurtleReads(zigzagAngle(contraction, side), 3));
}

double stemDiameter(const DrawSetting& s) {
    const double diameter = drawParameter(P::StemDiameter, s.type);
    if (s.model == GrowthModel::BurkeMarks) {
        const double bin = drawParameter(P::BinLength, s.type);
        return diameterAsWritten(asTurtleReads(bin, 2), 1.0f * asTurtleReads(diameter / bin, 2));
    }
    const Piece piece = firstPieceOfSegment(s, diameter, drawParameter(P::IbfBranchPathLength, s.type));
    return diameterAsWritten(piece.step, piece.thickness);
}

// The tree's first turn (+) after its roll (>) from the turtle's start, heading +z with up
// along +x: the tree leaves at the roll plus 90 degrees, or opposite when the turn is negative.
double treeAzimuth(const DrawSetting& s) {
    const double elevation = turnInDegrees(asTurtleReads(drawParameter(P::TreeElev, s.type), 2));
    const double roll = turnInDegrees(asTurtleReads(drawParameter(P::TreeAzim, s.type), 2));
    const double sine = std::sin(elevation * (std::numbers::pi / 180.0));
    if (std::fabs(sine) < 1e-9) {
        return kNoValue;  // a tree straight up or down has no azimuth
    }
    const double azimuth = std::fmod(roll + 90.0 + (sine < 0.0 ? 180.0 : 0.0), 360.0);
    return azimuth < 0.0 ? azimuth + 360.0 : azimuth;
}

double bifurcationAmplitude(const DrawSetting& s) {
    DaughterAngles angles;
    if (s.model == GrowthModel::BurkeMarks) {
        const double amplitude = drawParameter(P::BifAmplitude, s.type);
        angles.first = randomFraction() * amplitude;
        angles.second = angles.first - amplitude;
    } else if (s.model == GrowthModel::Hillman) {
        angles = hillmanAngles(s.type);
    } else {
        const double ratio = drawParameter(P::DaughterRatio, s.type);
        angles = tamoriAngles(ratio, drawParameter(P::RallPower, s.type));
    }
    const double first = turnInDegrees(asTurtleReads(angles.first, 2)) + zigzagTurn(s);
    const double second = turnInDegrees(asTurtleReads(angles.second, 2)) + zigzagTurn(s);
    return foldAngle(first - second);
}

double burkeDaughterRatio(const DrawSetting& s, double parentDiameter) {
    const double g1 = drawParameter(P::GaussBranch, s.type);
    const double g2 = drawParameter(P::GaussBranch, s.type);
    const double cross = drawParameter(P::LinBranch, s.type);
    // The parent tapers over its last bin before it bifurcates. Its written diameter stands
    // for the model's: the printed thickness factors let the two drift apart along a branch,
    // but which way the daughters round hardly depends on that.
    const double taper = drawParameter(P::Taper2, s.type);
    const double tapered = parentDiameter + taper * drawParameter(P::BinLength, s.type);
    auto firstCompartment = [&](double diameter) {
        const double bin = drawParameter(P::BinLength, s.type);
        return static_cast<double>(asTurtleReads(bin, 2) * asTurtleReads(diameter / bin, 2));
    };
    const double first = firstCompartment((g1 + cross * g2) * tapered);
    const double second = firstCompartment((g2 + cross * g1) * tapered);
    return second > 0.0 ? first / second : kNoValue;
}

double hillmanDaughterRatio(const DrawSetting& s, double parentDiameter) {
    const double k = drawParameter(P::DaughterRatio, s.type);
    const double r = drawParameter(P::RallPower, s.type);
    const double pk = drawParameter(P::Pk, s.type);
    const double continuing = std::pow(pk, 1.0 / r) * parentDiameter * std::pow(1.0 + std::pow(k, r), -1.0 / r);
    const double bracketed = k * continuing;
    const Piece first = firstPieceOfSegment(s, bracketed, drawParameter(P::IbfBranchPathLength, s.type));
    const Piece second = firstPieceOfSegment(s, continuing, drawParameter(P::IbfBranchPathLength, s.type));
    const double secondSize = static_cast<double>(second.step * second.thickness);
    return secondSize > 0.0 ? static_cast<double>(first.step * first.thickness) / secondSize : kNoValue;
}

double drawOne(const DrawSetting& s, Feature feature, double parentDiameter) {
    switch (feature) {
        case Feature::SomaDiameter:
            return 2.0 * asSwcWrites(static_cast<float>(drawParameter(P::SomaDiam, 0)) / 2.0);
        case Feature::StemCount: {
            const double trees = std::trunc(drawParameter(P::NStems, s.type));
            return trees >= 1.0 ? trees : 1.0;
        }
        case Feature::StemDiameter:
            return stemDiameter(s);
        case Feature::TreeElevation:
            return foldAngle(turnInDegrees(asTurtleReads(drawParameter(P::TreeElev, s.type), 2)));
        case Feature::TreeAzimuth:
            return treeAzimuth(s);
        case Feature::BinLength:
            return asTurtleReads(drawParameter(P::BinLength, s.type), 2);
        case Feature::ContinuationElevation:
            return foldAngle(turnInDegrees(asTurtleReads(drawParameter(P::ExElev, s.type), 2)));
        case Feature::BifurcationAmplitude:
            return bifurcationAmplitude(s);
        case Feature::DaughterRatio:
            return s.model == GrowthModel::BurkeMarks ? burkeDaughterRatio(s, parentDiameter)
                                                      : hillmanDaughterRatio(s, parentDiameter);
        case Feature::IntermediatePathLength:
            return segmentPath(s, P::IbfBranchPathLength);
        case Feature::TerminalPathLength:
            return segmentPath(s, P::IbfBranchPathLength) + segmentPath(s, P::TermBranchPathLength);
    }
    return kNoValue;
}

}  // namespace

std::vector<double> drawExpectedValues(const FeatureSample& measured, GrowthModel model, int64_t count) {
    const DrawSetting setting{model, measured.type,
                              model != GrowthModel::BurkeMarks && measured.type >= 0 &&
                                  measured.type < kTypeSlots && parameterTable.contractionGiven[measured.type] != 0};
    const std::vector<double>& parents = measured.parentDiameters;
    std::vector<double> values;
    values.reserve(static_cast<std::size_t>(count));
    // Draws that give no value (a tree straight up has no azimuth) are made again, within reason.
    for (int64_t attempt = 0; attempt < 10 * count && static_cast<int64_t>(values.size()) < count; ++attempt) {
        const double parent = parents.empty() ? 0.0 : parents[static_cast<std::size_t>(attempt) % parents.size()];
        const double value = drawOne(setting, measured.feature, parent);
        if (std::isfinite(value)) {
            values.push_back(value);
        }
    }
    return values;
}

}  // namespace arborist
