// The proof of a fit: the cells it was fitted to against the fitted file's distributions
// (the validation of grown cells, turned round), and cells grown from the fitted file
// against the real ones on what the model does not set directly: total length, tips,
// maximum branch order and Sholl profile, by two-sample Kolmogorov-Smirnov tests with
// Holm's correction at 0.01.
#pragma once

#include "models/growth_model.h"
#include "morphometry/measures.h"
#include "morphometry/morphology.h"
#include "morphometry/sholl.h"
#include "morphometry/table.h"
#include "validation/population_validation.h"

#include <cstdint>
#include <string>
#include <vector>

namespace arborist {

// What the comparison of the grown cells with the real ones keeps of one population.
struct PopulationMorphometry {
    std::vector<MeasureRow> cells;                // whole-cell measures
    std::vector<std::vector<ShollPoint>> sholl;   // per cell
    std::vector<Morphology> drawn;                // the first cells, for pictures
};

struct MorphometryRow {
    std::string feature;
    std::vector<double> cells;  // the real cells' values
    std::vector<double> grown;
    KsResult ks;
    bool pass = true;
};

struct FitCheck {
    PopulationSummary cellsAgainstFile;  // the real cells, measured for the fitted file's validation
    Validation againstFile;
    double shollStep = 0.0;
    PopulationMorphometry real;
    PopulationMorphometry grown;
    std::vector<MorphometryRow> morphometry;
};

// Writes the fitted file's text into a scratch folder (removed again when done), grows
// count cells from it there and compares. fileName names the fitted file in the report.
FitCheck checkFit(const std::string& fittedText, const std::string& fileName, GrowthModel model,
                  const std::vector<Morphology>& cells, int64_t count);

// Columns feature, n_cells, n_grown, cells_mean, cells_sd, grown_mean, grown_sd, ks_d,
// p_value, verdict.
Table morphometryTable(const std::vector<MorphometryRow>& rows);

bool checkPasses(const FitCheck& check);

}  // namespace arborist
