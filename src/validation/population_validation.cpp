/*
 * Loads a parameter file into the shared parameter table, gathers a grown population one cell at a
 * time, then compares each feature's measured values with values drawn from the loaded file. The
 * calls go in order: loadParameterFile, startPopulation, addCell for each cell,
 * validatePopulation, then validationTable or allFeaturesPass. validatePopulation reseeds the
 * generator and resets the variates, so the expected draws repeat from run to run. Holm's
 * correction runs over all the rows together, so one row's verdict also depends on the p-values of
 * the others.
 */
#include "validation/population_validation.h"

#include "distributions/parameter_table.h"
#include "distributions/random.h"
#include "distributions/variates.h"
#include "models/burke_model.h"
#include "models/hillman_model.h"
#include "models/neuron_string.h"
#include "models/required_parameters.h"
#include "validation/expected_draws.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>

namespace arborist {

namespace {

// Ten expected draws per measured value, clamped to 5000 and 1000000: 120 measured values give
// 1200, raised to 5000; 200000 give 2000000, cut to 1000000.
constexpr int64_t kExpectedPerMeasured = 10;
constexpr int64_t kFewestExpected = 5000;
constexpr int64_t kMostExpected = 1000000;
// The Sholl step aims at about forty spheres out to the first cell's farthest point.
constexpr double kShollSpheresWanted = 40.0;

// Deleter for the unique_ptr, so the file is closed on every exit, also when a reader throws.
struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

double meanOf(const std::vector<double>& values) {
    double sum = 0.0;
    for (const double v : values) {
        sum += v;
    }
    return values.empty() ? 0.0 : sum / static_cast<double>(values.size());
}

// Sample standard deviation with an n - 1 divisor; fewer than two values give 0.
double standardDeviation(const std::vector<double>& values, double mean) {
    if (values.size() < 2) {
        return 0.0;
    }
    double sum = 0.0;
    for (const double v : values) {
        sum += (v - mean) * (v - mean);
    }
    return std::sqrt(sum / static_cast<double>(values.size() - 1));
}

// 1, 2 or 5 times a power of ten, near the wanted step.
double roundStep(double wanted) {
    // A step that is not positive, is NaN or is infinite falls back to 1.
    if (!(wanted > 0.0) || !std::isfinite(wanted)) {
        return 1.0;
    }
    const double decade = std::pow(10.0, std::floor(std::log10(wanted)));
    for (const double factor : {1.0, 2.0, 5.0}) {
        // Picks the first of 1, 2 or 5 times the decade that is at least wanted / 1.5: wanted 3.2
        // gives decade 1, fails 1.5 and 3, and 7.5 passes, so the result is 5; wanted 0.28 gives
        // 0.2.
        if (wanted <= factor * decade * 1.5) {
            return factor * decade;
        }
    }
    return 10.0 * decade;
}

}  // namespace

void loadParameterFile(const std::string& path, GrowthModel model) {
    // The table is cleared first, so a parameter absent from this file cannot linger from an
    // earlier load.
    resetParameterTable();
    seedGrowthModels(0);  // clears the tropism and contraction flags as a run does
    const std::unique_ptr<std::FILE, FileCloser> file{std::fopen(path.c_str(), "r")};
    if (!file) {
        throw std::runtime_error("cannot open the parameter file " + path + ": " + std::strerror(errno));
    }
    if (model == GrowthModel::BurkeMarks) {
        readBurkeParameters(file.get());
    } else {
        readHillmanParameters(file.get());
    }
    requireModelParameters(model);
}

PopulationSummary startPopulation(const std::string& parameterFile, GrowthModel model) {
    PopulationSummary population;
    population.parameterFile = parameterFile;
    population.features = planModelFeatures(model);
    return population;
}

// The cell is taken by value so that it can be moved into drawn at the end.
void addCell(PopulationSummary& population, Morphology cell) {
    measureModelFeatures(population.features, cell);
    population.cells.push_back(measureMorphology(cell, false).front());
    // The step is fixed once, from the first cell, so every profile uses the same spheres.
    if (population.shollStep == 0.0) {
        population.shollStep = roundStep(population.cells.front().maxEuclideanDistance / kShollSpheresWanted);
    }
    // A step that shollProfile rejects still stores an empty profile, so sholl keeps one entry per
    // cell in the order of cells.
    try {
        population.sholl.push_back(shollProfile(cell, population.shollStep));
    } catch (const std::invalid_argument&) {
        population.sholl.emplace_back();
        population.features.notes.push_back("the report's Sholl profiles leave out " + cell.name +
                                            ", which reaches too far for spheres every " +
                                            std::to_string(population.shollStep) + " µm");
    }
    // Only the first kCellsDrawn cells are kept whole for the pictures.
    if (static_cast<int>(population.drawn.size()) < kCellsDrawn) {
        population.drawn.push_back(std::move(cell));
    }
}

Validation validatePopulation(const PopulationSummary& population) {
    const ModelFeatures& features = population.features;
    Validation validation;
    validation.notes = features.notes;
    for (const int32_t type : features.otherTypes) {
        validation.notes.push_back("the cells have samples of type " + std::to_string(type) +
                                   ", which the parameter file does not grow; they are not compared");
    }
    // One random stream serves every row, so each row's expected values also depend on the draws
    // of the rows before it.
    seedRandom(kExpectedDrawSeed);
    resetVariates();
    for (const FeatureSample& sample : features.samples) {
        // An empty sample becomes a note, not a row, so it takes no part in Holm's correction.
        if (sample.values.empty()) {
            validation.notes.push_back(std::string(featureName(sample.feature)) + " of type " +
                                       std::to_string(sample.type) + " is not compared: the cells show no value of it");
            continue;
        }
        ValidationRow row;
        row.feature = sample.feature;
        row.type = sample.type;
        row.measured = sample.values;
        const auto n = static_cast<int64_t>(sample.values.size());
        row.expected = drawExpectedValues(sample, features.model,
                                          std::clamp(kExpectedPerMeasured * n, kFewestExpected, kMostExpected));
        row.measuredMean = meanOf(row.measured);
        row.measuredSd = standardDeviation(row.measured, row.measuredMean);
        row.expectedMean = meanOf(row.expected);
        row.expectedSd = standardDeviation(row.expected, row.expectedMean);
        row.ks = ksTwoSample(row.measured, row.expected);
        validation.rows.push_back(std::move(row));
    }
    // The p-values are collected in row order, and holmRejections answers by position, so
    // rejected[i] belongs to rows[i].
    std::vector<double> pValues;
    for (const ValidationRow& row : validation.rows) {
        pValues.push_back(row.ks.pValue);
    }
    const std::vector<bool> rejected = holmRejections(pValues, kValidationSignificance);
    for (std::size_t i = 0; i < validation.rows.size(); ++i) {
        validation.rows[i].pass = !rejected[i];
    }
    return validation;
}

Table validationTable(const Validation& validation) {
    Table table{{"feature", "type", "n", "measured_mean", "measured_sd", "expected_mean", "expected_sd", "ks_d",
                 "p_value", "verdict"},
                {}};
    for (const ValidationRow& row : validation.rows) {
        table.rows.push_back({textCell(featureName(row.feature)), integerCell(row.type),
                              integerCell(static_cast<int64_t>(row.measured.size())), realCell(row.measuredMean),
                              realCell(row.measuredSd), realCell(row.expectedMean), realCell(row.expectedSd),
                              realCell(row.ks.statistic), significantCell(row.ks.pValue),
                              textCell(row.pass ? "PASS" : "FAIL")});
    }
    return table;
}

// With no rows, all_of gives true.
bool allFeaturesPass(const Validation& validation) {
    return std::all_of(validation.rows.begin(), validation.rows.end(), [](const ValidationRow& row) { return row.pass; });
}

}  // namespace arborist
