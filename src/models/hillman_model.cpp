/*
 * Grows Hillman and Tamori branches into the neuron text without recursion. growHillmanSegment
 * loops over segments; each segment is two halves written by appendSegmentHalves through
 * contractionText, and each segment ends either in a terminal segment or in a bifurcation. A
 * bifurcation opens the bracketed daughter and pushes the continuing daughter onto
 * build.pendingBranches. When a branch ends, continueWithSister pops the latest daughter above the
 * loop's starting mark, so daughters resume last in, first out. All values come from the shared
 * parameterTable and random generator, so the order of draws in each function decides the neuron a
 * given seed yields.
 */
#include "models/hillman_model.h"

#include "distributions/parameter_file.h"
#include "distributions/random.h"
#include "models/compartment_text.h"
#include "models/model_draws.h"

#include <algorithm>
#include <cmath>

namespace arborist {

namespace {

using P = Parameter;

// These are the names that readParameterFile accepts from a -H or -Y file.
constexpr Parameter kHillmanParameters[] = {
    P::SomaDiam,      P::NStems,    P::TreeElev,      P::TreeAzim,
    P::StemDiameter,  P::XTropism,  P::YTropism,      P::ZTropism,
    P::SomaTropism,   P::IbfBranchPathLength, P::TermBranchPathLength, P::Taper2,
    P::DiamThreshold, P::BifOrient, P::DaughterRatio, P::RallPower,
    P::Pk,            P::BifAmplitude, P::Contraction, P::Fragmentation,
};
static_assert(std::size(kHillmanParameters) == 20);

// Both constants come from the same rounded pi, so zigzagAngle and the Tamori angles convert to
// degrees alike.
constexpr double kDegreesPerRadian = 57.29577950560105;  // 180 / 3.141592654
constexpr double kPi = 3.141592654;

// Arc cosine arguments outside [-1, 1] (from unusual ratios and powers) are taken at the end.
double clampedArcCosine(double argument) {
    // Rounding can push a ratio such as 1.0000000001 past 1, where acos gives NaN; the clamp turns
    // it into acos(1) = 0.
    return std::acos(std::clamp(argument, -1.0, 1.0));
}

double drawPathLength(Parameter parameter, int type) {
    const double pathLength = drawParameter(parameter, type);
    // A zero path length would make both the 2d/P factor and the undo factor divide by zero.
    if (pathLength == 0.0) {
        unusableValue(parameter, pathLength, type);
    }
    return pathLength;
}

// "?(2d/P)" s1 "(P/2)?(1-τ)" s2 "(P/2)": the two halves of a segment, the second thinner.
// The second half's text is drawn before the first's, so it is written first and moved
// behind the first afterwards.
void appendSegmentHalves(NeuronBuild& build, int type, double diameter, double pathLength,
                         double taper) {
    const double half = pathLength / 2.0;
    // This is the thickness factor 2d/P, written with four digits; for example, d = 2 and P = 8
    // give ?(0.5000).
    appendCommand(build, "?(", 2.0 * diameter / pathLength, 4);
    char* secondHalf = build.cursor;
    contractionText(build, type, half);
    char* firstHalf = build.cursor;
    contractionText(build, type, half);
    appendCommand(build, "(", half, 2);
    appendCommand(build, "?(", 1.0 - taper, 2);
    // Swaps two blocks in place, without changing the text's length. The block from firstHalf to
    // the cursor (the later-drawn half, its length and the taper factor) moves in front of the
    // half drawn first, which then gets its own length on the next line.
    std::rotate(secondHalf, firstHalf, build.cursor);
    appendCommand(build, "(", half, 2);
}

// Both daughters' diameters, checked before anything of the bifurcation is written further.
struct Daughters {
    // ratio and rallPower are kept so that tamoriAngles can use this bifurcation's own values.
    double ratio;
    double rallPower;
    double continuing;  // dA
    double bracketed;   // dB = ratio * dA
};

Daughters drawDaughters(int type, double parentDiameter) {
    Daughters daughters{};
    daughters.ratio = drawParameter(P::DaughterRatio, type);
    daughters.rallPower = drawParameter(P::RallPower, type);
    const double k = daughters.ratio;
    const double r = daughters.rallPower;
    // r is checked before it becomes a divisor in the exponents below.
    if (r == 0.0) {
        unusableValue(P::RallPower, r, type);
    }
    // Rall's law d^r = dA^r + dB^r with dB = k·dA gives dA = d·(1 + k^r)^(-1/r). For example, k =
    // 1 and r = 2 give dA ≈ 0.707·d, before the pk^(1/r) factor is applied.
    const double rallFactor = std::pow(1.0 + std::pow(k, r), -1.0 / r);
    const double pk = drawParameter(P::Pk, type);
    daughters.continuing = std::pow(pk, 1.0 / r) * parentDiameter * rallFactor;
    daughters.bracketed = k * daughters.continuing;
    // A zero ratio or PK would make a daughter's diameter zero; checking them before the diameter
    // checks makes the message name the parameter itself.
    if (k == 0.0) {
        unusableValue(P::DaughterRatio, k, type);
    }
    if (pk == 0.0) {
        unusableValue(P::Pk, pk, type);
    }
    requireUsableDiameter(daughters.continuing, type);
    requireUsableDiameter(daughters.bracketed, type);
    return daughters;
}

// Writes the bifurcation up to the bracketed daughter's turn, leaves the continuing
// daughter pending, and returns the bracketed daughter's diameter.
double hillmanBifurcation(NeuronBuild& build, GrowthModel model, int type, double diameter) {
    // The orientation is drawn before the daughters, so its draw comes first in the random
    // sequence.
    appendCommand(build, ">(", drawParameter(P::BifOrient, type), 2);
    const Daughters daughters = drawDaughters(type, diameter);
    const DaughterAngles angles = model == GrowthModel::Hillman
                                      ? hillmanAngles(type)
                                      : tamoriAngles(daughters.ratio, daughters.rallPower);
    appendText(build, "[");
    appendCommand(build, "+(", angles.first, 2);
    // The continuing daughter waits with its turn until the bracketed branch writes its "]", and
    // then continueWithSister resumes it.
    build.pendingBranches.push_back(PendingBranch{angles.second, daughters.continuing});
    return daughters.bracketed;
}

}  // namespace

std::span<const Parameter> hillmanParameters() {
    return kHillmanParameters;
}

// PK is preset in every type slot before reading. A file that names PK replaces the preset, and a
// file that does not still passes requireModelParameters.
void readHillmanParameters(std::FILE* file) {
    for (int type = 0; type < kTypeSlots; ++type) {
        DistributionRecord& pk = parameterRecord(P::Pk, type);
        pk = DistributionRecord{};
        pk.componentCount = 1;
        pk.entries[0].cumulativeProbability = 1.0;
        // p1 is the value drawParameter returns for a constant record, so PK always yields 1.0
        // unless the file gives it.
        pk.entries[0].component = DistributionComponent{DistributionKind::Constant, 1.0, 0, 0, 0, 0};
    }
    readParameterFile(file, kHillmanParameters);
}

void growHillmanSegment(NeuronBuild& build, GrowthModel model, int type, double diameter) {
    // The pending branches below this mark belong to whoever called us.
    const std::size_t outerPending = build.pendingBranches.size();
    double d = diameter;
    for (;;) {
        // This check runs on each pass, because d may come from a bifurcation or from a pending
        // sister.
        requireUsableDiameter(d, type);
        const double pathLength = drawPathLength(P::IbfBranchPathLength, type);
        const double taper = drawParameter(P::Taper2, type);
        // 1 - τ is the divisor of the undo factor on the next line.
        if (1.0 - taper == 0.0) {
            unusableValue(P::Taper2, taper, type);
        }
        appendSegmentHalves(build, type, d, pathLength, taper);
        // Undo the thickness factors of both halves.
        appendCommand(build, "?(", pathLength / ((1.0 - taper) * 2.0 * d), 2);
        // For example, d = 2 and τ = 0.1 leave 1.8 at the segment's end, and that value is
        // compared with the threshold.
        const double next = (1.0 - taper) * d;
        // Below the drawn threshold the branch ends. Then either this call's latest pending sister
        // continues, with d set to the sister's diameter, or the loop returns.
        if (drawParameter(P::DiamThreshold, type) > next) {
            growTerminalSegment(build, type, next);
            if (!continueWithSister(build, outerPending, d)) {
                return;
            }
            continue;
        }
        // The loop goes on with the bracketed daughter, inside the "[" that hillmanBifurcation has
        // just written.
        d = hillmanBifurcation(build, model, type, next);
    }
}

void growTerminalSegment(NeuronBuild& build, int type, double diameter) {
    const double pathLength = drawPathLength(P::TermBranchPathLength, type);
    const double taper = drawParameter(P::Taper2, type);
    appendSegmentHalves(build, type, diameter, pathLength, taper);
    appendText(build, "]");  // the bracket restores the thickness: no factor is undone
}

void contractionText(NeuronBuild& build, int type, double length) {
    // Without CONTRACTION, the stretch is a single compartment, and no fragmentation or side is
    // drawn.
    if (parameterTable.contractionGiven[type] == 0) {
        compartmentText(build, type);
        return;
    }
    const double contraction = drawParameter(P::Contraction, type);
    const Zigzag zigzag = zigzagOf(drawParameter(P::Fragmentation, type));
    const double n = zigzag.n;
    // One random draw picks the side of the first turn.
    const double side = randomFraction() < 0.5 ? 1.0 : -1.0;
    const double theta = zigzagAngle(contraction, side);
    // A first half piece at thickness times 2n (the thickness then halved) ...
    appendCommand(build, "+(", theta, 3);
    appendCommand(build, "?(", 2.0 * n, 3);
    compartmentText(build, type);
    appendCommand(build, "(", length / (2.0 * n), 3);
    appendText(build, "?(0.5)");
    // ... full pieces turning by 2θ to alternate sides ...
    double sign = -1.0;
    for (int64_t piece = 0; piece < zigzag.fullPieces; ++piece) {
        appendCommand(build, "+(", 2.0 * sign * theta, 3);
        compartmentText(build, type);
        appendCommand(build, "(", length / n, 3);
        sign = -sign;
    }
    // ... and a last half piece, the thickness factor undone and the turn taken back.
    appendText(build, "?(2)");
    appendCommand(build, "+(", 2.0 * sign * theta, 3);
    compartmentText(build, type);
    appendCommand(build, "(", length / (2.0 * n), 3);
    appendCommand(build, "?(", 1.0 / (2.0 * n), 3);
    appendCommand(build, "+(", -sign * theta, 3);
}

Zigzag zigzagOf(double fragmentation) {
    Zigzag zigzag;
    // For example, FRAGMENTATION 4 gives n = 3 and two full pieces, with lengths L/6, L/3, L/3 and
    // L/6. Any value up to 2 gives n = 1 and no full pieces.
    zigzag.n = std::max(fragmentation - 1.0, 1.0);
    // The 1e18 cap keeps very large draws within int64_t when the count is cast.
    zigzag.fullPieces = static_cast<int64_t>(std::min(std::trunc(zigzag.n - 1.0), 1e18));
    return zigzag;
}

double zigzagAngle(double contraction, double side) {
    // For example, CONTRACTION 0.5 gives 60 degrees, and -60 with side -1.
    return clampedArcCosine(contraction) * 180.0 * side / kPi;
}

DaughterAngles hillmanAngles(int type) {
    const double amplitude = drawParameter(P::BifAmplitude, type);
    DaughterAngles angles;
    // For example, an amplitude of 90 and a draw of 0.25 give turns of 22.5 and -67.5, which
    // together span the full amplitude.
    angles.first = randomFraction() * amplitude;
    angles.second = angles.first - amplitude;
    if (randomFraction() < 0.5) {
        angles.first = -angles.first;
        angles.second = -angles.second;
    }
    return angles;
}

DaughterAngles tamoriAngles(double ratio, double rallPower) {
    const double k = ratio;
    const double r = rallPower;
    // c lies between 1 and r.
    const double c = 1.0 + randomFraction() * (r - 1.0);
    const double kr = std::pow(k, r);
    const double t1 = std::pow(1.0 + kr, 2.0 * c / r);
    const double t2 = std::pow(k, 2.0 * c);
    const double t3 = 2.0 * std::pow(1.0 + kr, c / r);
    DaughterAngles angles;
    // The clamp keeps both angles between 0 and 180 degrees; exactly one is then negated.
    angles.first = clampedArcCosine((t1 + t2 - 1.0) / (t3 * std::pow(k, c))) * kDegreesPerRadian;
    angles.second = clampedArcCosine((t1 - t2 + 1.0) / t3) * kDegreesPerRadian;
    if (randomFraction() < 0.5) {
        angles.first = -angles.first;
    } else {
        angles.second = -angles.second;
    }
    return angles;
}

}  // namespace arborist
