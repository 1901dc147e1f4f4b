// Cells grown from a parameter file in this process, for the check of a fit: cell K is
// exactly what "arborist -M|-H|-Y -T -s K FILE" writes, under FOLDER/cell_K.swc.
// (One function, so that growing a population in process has one place in the fit.)
#pragma once

#include "models/growth_model.h"

#include <cstdint>
#include <string>
#include <vector>

namespace arborist {

// Grows cells first to first + count - 1 into the folder, which must exist; returns their
// paths. A run that fails throws std::runtime_error.
std::vector<std::string> growCells(const std::string& parameterFile, GrowthModel model, int64_t first, int64_t count,
                                   const std::string& folder);

}  // namespace arborist
