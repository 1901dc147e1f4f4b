/*
 * Checks, before any growth, that every parameter the chosen model will draw has a record, and
 * ends the run naming the first one that is missing. SOMADIAM is checked once. Then, for each type
 * from kFirstGrownType to maxType, the code checks either the Burke-Marks list or the
 * Hillman/Tamori list. In Hillman mode it adds BIFAMPLITUDE, and it adds FRAGMENTATION for types
 * whose CONTRACTION was given.
 */
#include "models/required_parameters.h"

#include "distributions/parameter_error.h"
#include "distributions/parameter_table.h"

namespace arborist {

namespace {

using P = Parameter;

// Drawn for every type that grows trees; the four tropisms are optional.
constexpr Parameter kBurkeDrawn[] = {
    P::NStems,       P::TreeElev,     P::TreeAzim,    P::StemDiameter, P::BinLength,
    P::Taper2,       P::K1Overlap,    P::K2Overlap,   P::K1NonOverlap, P::K2NonOverlap,
    P::K1Terminate,  P::K2Terminate,  P::ExAzim,      P::ExElev,       P::GaussBranch,
    P::LinBranch,    P::BifAmplitude, P::BifOrient,
};

// PK is preset; BIFAMPLITUDE is drawn in Hillman mode only; FRAGMENTATION whenever
// CONTRACTION is given for the type.
constexpr Parameter kHillmanDrawn[] = {
    P::NStems,        P::TreeElev,  P::TreeAzim,      P::StemDiameter,
    P::IbfBranchPathLength, P::TermBranchPathLength, P::Taper2, P::DiamThreshold,
    P::BifOrient,     P::DaughterRatio, P::RallPower, P::Pk,
};

void requireGiven(Parameter parameter, int type) {
    // A componentCount of 0 marks a parameter that the file never gave.
    if (parameterRecord(parameter, type).componentCount == 0) {
        parameterError("ERROR: missing parameter %s for type %d\n", parameterName(parameter), type);
    }
}

}  // namespace

void requireModelParameters(GrowthModel model) {
    // SOMADIAM has a record of its own, not indexed by type, so it is checked outside the loop.
    if (parameterTable.somaDiameter.componentCount == 0) {
        parameterError("ERROR: missing parameter %s\n", parameterName(Parameter::SomaDiam));
    }
    for (int type = kFirstGrownType; type <= parameterTable.maxType; ++type) {
        // Burke-Marks needs only its own list; the Hillman and Tamori extras below do not apply to
        // it.
        if (model == GrowthModel::BurkeMarks) {
            for (const Parameter parameter : kBurkeDrawn) {
                requireGiven(parameter, type);
            }
            continue;
        }
        for (const Parameter parameter : kHillmanDrawn) {
            requireGiven(parameter, type);
        }
        // Tamori computes its angles from the ratio and the power, so only Hillman needs
        // BIFAMPLITUDE.
        if (model == GrowthModel::Hillman) {
            requireGiven(Parameter::BifAmplitude, type);
        }
        // This follows contractionText, which draws FRAGMENTATION only when CONTRACTION was given
        // for the type.
        if (parameterTable.contractionGiven[type] != 0) {
            requireGiven(Parameter::Fragmentation, type);
        }
    }
}

}  // namespace arborist
