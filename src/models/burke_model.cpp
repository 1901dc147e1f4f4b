/*
 * Grows dendrites by the Burke model as turtle text, and lists and reads its parameters.
 * growBurkeSegment loops over segments: each pass draws a length and the rates, emits a
 * compartment of that length, then either bifurcates, terminates or turns and carries on.
 * burkeBifurcation opens a bracket for the first daughter and saves the second on pendingBranches,
 * which continueWithSister takes up after a termination. The draws come in a fixed order, so
 * reordering them changes what a given random stream grows.
 */
#include "models/burke_model.h"

#include "distributions/parameter_file.h"
#include "distributions/random.h"
#include "models/compartment_text.h"
#include "models/model_draws.h"

#include <algorithm>
#include <cmath>

namespace arborist {

namespace {

using P = Parameter;

// The 23 parameters of the model, read by readBurkeParameters and returned by burkeParameters; the
// static_assert keeps the count fixed.
constexpr Parameter kBurkeParameters[] = {
    P::SomaDiam,     P::NStems,       P::TreeElev,     P::TreeAzim,     P::StemDiameter,
    P::XTropism,     P::YTropism,     P::ZTropism,     P::SomaTropism,  P::BinLength,
    P::Taper2,       P::K1Overlap,    P::K2Overlap,    P::K1NonOverlap, P::K2NonOverlap,
    P::K1Terminate,  P::K2Terminate,  P::ExAzim,       P::ExElev,       P::GaussBranch,
    P::LinBranch,    P::BifAmplitude, P::BifOrient,
};
static_assert(std::size(kBurkeParameters) == 23);

// The segment's rates, drawn per segment in this order.
struct SegmentRates {
    // Change of diameter per unit length: the far end has diameter d + taper * L.
    double taper;
    double k1Overlap, k2Overlap;
    double k1NonOverlap, k2NonOverlap;
    double k1Terminate, k2Terminate;
};

SegmentRates drawRates(int type) {
    SegmentRates r{};
    r.taper = drawParameter(P::Taper2, type);
    r.k1Overlap = drawParameter(P::K1Overlap, type);
    r.k2Overlap = drawParameter(P::K2Overlap, type);
    r.k1NonOverlap = drawParameter(P::K1NonOverlap, type);
    r.k2NonOverlap = drawParameter(P::K2NonOverlap, type);
    r.k1Terminate = drawParameter(P::K1Terminate, type);
    r.k2Terminate = drawParameter(P::K2Terminate, type);
    return r;
}

}  // namespace

std::span<const Parameter> burkeParameters() {
    return kBurkeParameters;
}

void readBurkeParameters(std::FILE* file) {
    readParameterFile(file, kBurkeParameters);
}

void growBurkeSegment(NeuronBuild& build, int type, double diameter) {
    // The pending branches below this mark belong to whoever called us.
    const std::size_t outerPending = build.pendingBranches.size();
    double d = diameter;
    for (;;) {
        requireUsableDiameter(d, type);
        const double length = drawParameter(P::BinLength, type);
        // A zero length would divide by zero in d / length just below.
        if (length == 0.0) {
            unusableValue(P::BinLength, length, type);
        }
        const SegmentRates r = drawRates(type);
        // "?(d/L)" + tropisms and F + "(L)?(L/d)": F of length L at diameter d.
        appendCommand(build, "?(", d / length, 2);
        compartmentText(build, type);
        appendCommand(build, "(", length, 2);
        appendCommand(build, "?(", length / d, 2);

        // Rates are taken at the far end: d = 2, taper = -0.05 and L = 10 give 1.5.
        const double next = d + r.taper * length;
        // The smaller of the two rates is used; with k1 = 0.1 and k2 = -1 at 1.5 the overlap form
        // gives about 0.0223.
        const double branching = std::min(r.k1Overlap * std::exp(r.k2Overlap * next),
                                          r.k1NonOverlap * std::exp(r.k2NonOverlap * next));
        const double termination = r.k1Terminate * std::exp(r.k2Terminate * next);
        // The chance per segment is rate times length, about 0.223 for 0.0223 and L = 10;
        // termination is drawn only when no branch is made.
        if (randomFraction() < branching * length) {
            // The loop carries on inside the new bracket with the first daughter's diameter.
            d = burkeBifurcation(build, type, next);
            continue;
        }
        if (randomFraction() < termination * length) {
            // The bracket of the ending branch closes; continueWithSister takes up a saved sister
            // and sets d to its diameter.
            appendText(build, "]");
            if (!continueWithSister(build, outerPending, d)) {
                return;
            }
            continue;
        }
        // Elevation is drawn before azimuth, though azimuth is emitted first.
        const double elevation = drawParameter(P::ExElev, type);
        const double azimuth = drawParameter(P::ExAzim, type);
        appendCommand(build, ">(", azimuth, 2);
        appendCommand(build, "+(", elevation, 2);
        d = next;
    }
}

double burkeBifurcation(NeuronBuild& build, int type, double diameter) {
    const double g1 = drawParameter(P::GaussBranch, type);
    const double g2 = drawParameter(P::GaussBranch, type);
    const double cross = drawParameter(P::LinBranch, type);
    const double amplitude = drawParameter(P::BifAmplitude, type);
    // Each daughter mixes both Gaussian draws: g1 = 0.7, g2 = 0.6, cross = 0.1 and diameter 1.5
    // give 1.14 and 1.005.
    const double first = (g1 + cross * g2) * diameter;
    const double second = (g2 + cross * g1) * diameter;
    const double firstAngle = randomFraction() * amplitude;
    // The two angles are always amplitude apart: fraction 0.4 and amplitude 60 give 24 and -36.
    const double secondAngle = firstAngle - amplitude;
    appendCommand(build, ">(", drawParameter(P::BifOrient, type), 2);
    // Only the first daughter opens its bracket now; the second keeps its angle and diameter until
    // it is taken from pendingBranches.
    appendText(build, "[");
    appendCommand(build, "+(", firstAngle, 2);
    build.pendingBranches.push_back(PendingBranch{secondAngle, second});
    return first;
}

}  // namespace arborist
