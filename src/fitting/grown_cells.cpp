/*
 * Grows a run of cells from a parameter file through growPopulation, quietly, with the first seed
 * and, as arborist arguments, the model's option, -T and the file. It then reads the run's
 * manifest and turns each row into a path under the folder. A stop by a signal, a missing manifest
 * or any failed row throws std::runtime_error.
 */
#include "fitting/grown_cells.h"

#include "population/cell_files.h"
#include "population/manifest.h"
#include "population/population.h"

#include <optional>
#include <stdexcept>

namespace arborist {

std::vector<std::string> growCells(const std::string& parameterFile, GrowthModel model, int64_t first, int64_t count,
                                   const std::string& folder) {
    PopulationRequest request;
    request.count = count;
    request.seed = first;
    request.quiet = true;
    request.folder = folder;
    request.arboristArguments = {growthModelOption(model), "-T", parameterFile};
    const PopulationRunSummary summary = growPopulation(request);
    // A nonzero stop signal means the run was cut short, so the manifest may be incomplete.
    if (summary.stopSignal != 0) {
        throw std::runtime_error("growing the cells was stopped by signal " + std::to_string(summary.stopSignal));
    }
    const std::optional<Manifest> manifest = readManifest(summary.manifest);
    if (!manifest) {
        throw std::runtime_error("the grown cells have no manifest in " + folder);
    }
    std::vector<std::string> paths;
    for (const auto& [cell, row] : manifest->rows) {
        // One failed row aborts the whole list, with the row's seed and message if it has one.
        if (!row.ok) {
            throw std::runtime_error("arborist could not grow cell " + std::to_string(row.seed) + " from " +
                                     parameterFile + (row.message.empty() ? std::string() : ": " + row.message));
        }
        paths.push_back(folderPrefix(folder) + row.file);
    }
    return paths;
}

}  // namespace arborist
