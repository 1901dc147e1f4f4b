/*
 * Defines the process-wide parameter table and the upper-case parameter names. resetParameterTable
 * empties every record, including the single soma-diameter one, and then calls clearGivenFlags.
 * clearGivenFlags on its own leaves the records and maxType untouched.
 */
#include "distributions/parameter_table.h"

#include <algorithm>
#include <iterator>

namespace arborist {

ParameterTable parameterTable;

namespace {

// Indexed by the enum value, so the order must match Parameter entry for entry; a dropped name
// shifts every later one onto the wrong parameter.
constexpr const char* kParameterNames[kParameterCount] = {
    "SOMADIAM",     "N_STEMS",       "TREEELEV",      "TREEAZIM",
    "STEM_DIAMETER", "XTROPISM",     "YTROPISM",      "ZTROPISM",
    "SOMATROPISM",  "BINLENGTH",     "TAPER_2",       "K1OVERLAP",
    "K2OVERLAP",    "K1NONOVERLAP",  "K2NONOVERLAP",  "K1TERMINATE",
    "K2TERMINATE",  "EXAZIM",        "EXELEV",        "GAUSSBRANCH",
    "LINBRANCH",    "BIFAMPLITUDE",  "BIFORIENT",     "IBF_BRANCH_PATHLENGTH",
    "TERM_BRANCH_PATHLENGTH", "DIAM_THRESHOLD", "DAUGHTER_RATIO", "RALL_POWER",
    "PK",           "CONTRACTION",   "FRAGMENTATION",
};

}  // namespace

const char* parameterName(Parameter parameter) {
    return kParameterNames[static_cast<int>(parameter)];
}

void clearGivenFlags() {
    ParameterTable& table = parameterTable;
    // The five flag arrays, each kTypeSlots long; the pointers write into the table itself, not
    // into copies.
    for (int32_t* flags : {table.xTropismGiven, table.yTropismGiven, table.zTropismGiven,
                           table.somaTropismGiven, table.contractionGiven}) {
        std::fill(flags, flags + kTypeSlots, 0);
    }
}

void resetParameterTable() {
    // Assigned in place: the table is too large for a temporary on the stack.
    ParameterTable& table = parameterTable;
    for (auto& perType : table.records) {
        std::fill(std::begin(perType), std::end(perType), DistributionRecord{});
    }
    table.somaDiameter = DistributionRecord{};
    clearGivenFlags();
    table.maxType = 0;
}

}  // namespace arborist
