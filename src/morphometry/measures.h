// The morphometric measures of one neuron, for the whole cell or for one neurite type.
// Lengths in micrometres, surfaces in square micrometres, volumes in cubic micrometres,
// angles in degrees. A mean over nothing (no bifurcation, say) is not a number.
#pragma once

#include "morphometry/morphology.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace arborist {

struct MeasureRow {
    std::string file;
    std::optional<int32_t> type;  // none: the whole cell
    double somaDiameter = 0.0;    // not a number without a soma
    int64_t stems = 0;
    int64_t bifurcations = 0;
    int64_t tips = 0;
    int64_t branches = 0;
    double totalLength = 0.0;
    double totalSurface = 0.0;
    double totalVolume = 0.0;
    int64_t maxBranchOrder = 0;
    double maxPathDistance = 0.0;
    double maxEuclideanDistance = 0.0;
    double meanBranchLength = 0.0;
    double meanContraction = 0.0;
    double meanBifurcationAmplitude = 0.0;
    double meanPartitionAsymmetry = 0.0;
    double meanDiameter = 0.0;
};

// The column names of a measure row, in order, as the CSV header and the JSON keys give them.
const std::vector<std::string>& measureColumns();

// The whole cell's row first, then with perType one row per type that occurs, in
// increasing type order.
std::vector<MeasureRow> measureMorphology(const Morphology& morphology, bool perType);

// The neurite types of the cell's samples, the soma's type 1 included, in increasing order.
std::vector<int32_t> typesPresent(const Morphology& morphology);

}  // namespace arborist
