// Validation of a grown population against the parameter file it was grown from: for every
// feature that shows a parameter directly, the measured values against values drawn from
// the file with the program's sampler, by a two-sample Kolmogorov-Smirnov test, with
// Holm's correction over the features at a significance of 0.01.
#pragma once

#include "models/growth_model.h"
#include "morphometry/measures.h"
#include "morphometry/morphology.h"
#include "morphometry/sholl.h"
#include "morphometry/table.h"
#include "validation/ks_test.h"
#include "validation/model_features.h"

#include <cstdint>
#include <string>
#include <vector>

namespace arborist {

constexpr double kValidationSignificance = 0.01;
constexpr uint32_t kExpectedDrawSeed = 1;  // the expected values are the same on every run
constexpr int kCellsDrawn = 3;             // cells that the report draws

// Reads the parameter file with the model's reader into the process-wide parameter table
// and checks that every parameter the model draws is given. A file that cannot be opened
// is a std::runtime_error; the readers' own faults end with their "ERROR: " message.
void loadParameterFile(const std::string& path, GrowthModel model);

// What the validation and its report keep of the cells, added one at a time.
struct PopulationSummary {
    std::string parameterFile;
    ModelFeatures features;
    std::vector<MeasureRow> cells;                // the whole-cell measures
    double shollStep = 0.0;                       // chosen from the first cell
    std::vector<std::vector<ShollPoint>> sholl;   // per cell
    std::vector<Morphology> drawn;                // the first cells, for pictures
};

// After loadParameterFile.
PopulationSummary startPopulation(const std::string& parameterFile, GrowthModel model);
void addCell(PopulationSummary& population, Morphology cell);

struct ValidationRow {
    Feature feature = Feature::SomaDiameter;
    int32_t type = 0;
    std::vector<double> measured;
    std::vector<double> expected;
    double measuredMean = 0.0;
    double measuredSd = 0.0;
    double expectedMean = 0.0;
    double expectedSd = 0.0;
    KsResult ks;
    bool pass = true;
};

struct Validation {
    std::vector<ValidationRow> rows;
    std::vector<std::string> notes;  // features left out, and why
};

Validation validatePopulation(const PopulationSummary& population);

// Columns feature, type, n, measured_mean, measured_sd, expected_mean, expected_sd, ks_d,
// p_value, verdict (PASS or FAIL).
Table validationTable(const Validation& validation);

bool allFeaturesPass(const Validation& validation);

}  // namespace arborist
