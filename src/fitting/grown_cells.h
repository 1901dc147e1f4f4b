// Cells grown from a parameter file for the check of a fit, in this process's workers as
// arborist-population grows them: cell K is exactly what "arborist -M|-H|-Y -T -s SEED FILE"
// writes, with SEED = first + K - 1, under the population's names in the folder.
#pragma once

#include "models/growth_model.h"

#include <cstdint>
#include <string>
#include <vector>

namespace arborist {

// Grows cells with the seeds first to first + count - 1 into the folder (made if missing);
// returns their paths in seed order. A cell that fails, or a stop by a signal, throws
// std::runtime_error.
std::vector<std::string> growCells(const std::string& parameterFile, GrowthModel model, int64_t first, int64_t count,
                                   const std::string& folder);

}  // namespace arborist
