// The parameters of the growth models and the process-wide store that the parameter-file
// readers fill: one distribution per parameter and neurite type, plus the tropism flags.
#pragma once

#include "distributions/distribution_record.h"

#include <cstdint>

namespace arborist {

// Every parameter name that one of the two readers accepts.
enum class Parameter : int32_t {
    SomaDiam,
    NStems,
    TreeElev,
    TreeAzim,
    StemDiameter,
    XTropism,
    YTropism,
    ZTropism,
    SomaTropism,
    BinLength,
    Taper2,
    K1Overlap,
    K2Overlap,
    K1NonOverlap,
    K2NonOverlap,
    K1Terminate,
    K2Terminate,
    ExAzim,
    ExElev,
    GaussBranch,
    LinBranch,
    BifAmplitude,
    BifOrient,
    IbfBranchPathLength,
    TermBranchPathLength,
    DiamThreshold,
    DaughterRatio,
    RallPower,
    Pk,
    Contraction,
    Fragmentation,
};
constexpr int kParameterCount = static_cast<int>(Parameter::Fragmentation) + 1;

// The name as written in parameter files (upper case), e.g. "SOMADIAM".
const char* parameterName(Parameter parameter);

constexpr int kTypeSlots = 9;  // neurite types 0 to 8
constexpr int kFirstGrownType = 3;

struct ParameterTable {
    DistributionRecord records[kParameterCount][kTypeSlots];
    // SOMADIAM has one record for all types; a line of any type overwrites it.
    DistributionRecord somaDiameter;
    int32_t xTropismGiven[kTypeSlots] = {};
    int32_t yTropismGiven[kTypeSlots] = {};
    int32_t zTropismGiven[kTypeSlots] = {};
    int32_t somaTropismGiven[kTypeSlots] = {};
    int32_t contractionGiven[kTypeSlots] = {};
    int32_t maxType = 0;
};
extern ParameterTable parameterTable;

// The record that a line for the parameter and type fills (type 0 to 8).
inline DistributionRecord& parameterRecord(Parameter parameter, int type) {
    if (parameter == Parameter::SomaDiam) {
        return parameterTable.somaDiameter;
    }
    return parameterTable.records[static_cast<int>(parameter)][type];
}

// Clears the five given-flag arrays.
void clearGivenFlags();

// Back to the state at program start: every record empty, flags clear, maxType 0.
void resetParameterTable();

}  // namespace arborist
