/*
 * Gathers the evidence for a fit. The fitted text is written into a scratch folder and loaded into
 * the model, and the real cells are measured against that file. A Sholl step is then taken from
 * the real cells' median reach, count cells are grown from the file, and five measures of real and
 * grown cells are compared by Kolmogorov-Smirnov tests with Holm's correction. The ScratchFolder
 * lives for the whole of checkFit, so the fitted file and the grown cells stay on disk only while
 * they are read. The Sholl step must be known before either population is built, because both use
 * it.
 */
#include "fitting/fit_check.h"

#include "fitting/grown_cells.h"
#include "fitting/observed_values.h"
#include "output/whole_text_file.h"
#include "validation/ks_test.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace arborist {

namespace {

// Removes a scratch folder and what it holds when the check is done, whatever happens.
class ScratchFolder {
public:
    ScratchFolder() {
        // mkdtemp replaces the trailing XXXXXX in place and creates the folder, so the pattern's
        // own buffer becomes the folder's path.
        std::string pattern = (std::filesystem::temp_directory_path() / "arborist-fit-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("cannot make a scratch folder for the grown cells in " +
                                     std::filesystem::temp_directory_path().string());
        }
        path_ = pattern;
    }
    ~ScratchFolder() {
        // Errors while removing are swallowed so that the destructor cannot throw, even while
        // unwinding from a failed check.
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    // Copying is deleted so that only one object ever removes the folder.
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// Each call appends exactly one entry to cells and one to sholl, keeping them index-aligned, which
// valuesOf relies on. Only the first kCellsDrawn cells are moved into drawn; any later cell is
// dropped when it goes out of scope.
void addToPopulation(PopulationMorphometry& population, Morphology cell, double shollStep) {
    population.cells.push_back(measureMorphology(cell, false).front());
    try {
        population.sholl.push_back(shollProfile(cell, shollStep));
    } catch (const std::invalid_argument&) {
        // The empty profile keeps the indices aligned, and the Sholl measures skip it.
        population.sholl.emplace_back();  // reaches too far for the step: no profile
    }
    if (static_cast<int>(population.drawn.size()) < kCellsDrawn) {
        population.drawn.push_back(std::move(cell));
    }
}

// The profile's peak, and the mean distance of its crossings from the soma.
double shollPeak(const std::vector<ShollPoint>& profile) {
    // Starts at 0, so an empty profile gives a peak of 0.
    int64_t peak = 0;
    for (const ShollPoint& p : profile) {
        peak = std::max(peak, p.intersections);
    }
    return static_cast<double>(peak);
}

// Weighting each radius by its crossings: 2 crossings at 10 and 6 at 30 give (20 + 180) / 8 = 25.
// A profile with no crossings gives 0.
double shollMeanRadius(const std::vector<ShollPoint>& profile) {
    double crossings = 0.0;
    double weighted = 0.0;
    for (const ShollPoint& p : profile) {
        crossings += static_cast<double>(p.intersections);
        weighted += static_cast<double>(p.intersections) * p.radius;
    }
    return crossings > 0.0 ? weighted / crossings : 0.0;
}

struct Measure {
    const char* name;
    double (*of)(const MeasureRow&, const std::vector<ShollPoint>&);
    bool fromSholl = false;  // cells without a profile have no value
};

// This order fixes the order of the morphometry rows and of the p-values given to the Holm
// correction.
const Measure kMeasures[] = {
    {"total_length", [](const MeasureRow& r, const std::vector<ShollPoint>&) { return r.totalLength; }},
    {"tips", [](const MeasureRow& r, const std::vector<ShollPoint>&) { return static_cast<double>(r.tips); }},
    {"max_branch_order",
     [](const MeasureRow& r, const std::vector<ShollPoint>&) { return static_cast<double>(r.maxBranchOrder); }},
    {"sholl_peak", [](const MeasureRow&, const std::vector<ShollPoint>& s) { return shollPeak(s); }, true},
    {"sholl_mean_radius", [](const MeasureRow&, const std::vector<ShollPoint>& s) { return shollMeanRadius(s); }, true},
};

std::vector<double> valuesOf(const Measure& measure, const PopulationMorphometry& population) {
    std::vector<double> values;
    for (std::size_t i = 0; i < population.cells.size(); ++i) {
        // Whole-cell measures take every cell; Sholl measures skip cells whose profile is empty,
        // so their value lists can be shorter.
        if (!measure.fromSholl || !population.sholl[i].empty()) {
            values.push_back(measure.of(population.cells[i], population.sholl[i]));
        }
    }
    return values;
}

}  // namespace

FitCheck checkFit(const std::string& fittedText, const std::string& fileName, GrowthModel model,
                  const std::vector<Morphology>& cells, int64_t count) {
    FitCheck check;
    // Declared before anything writes into the folder. It is destroyed on return or on a throw,
    // removing fitted.prm and the grown cells with it.
    const ScratchFolder scratch;
    const std::string fittedFile = scratch.path() + "/fitted.prm";
    writeWholeTextFile(fittedFile, fittedText, "fitted file");
    // The model is loaded from the fitted file before it is passed to startPopulation and
    // growCells.
    loadParameterFile(fittedFile, model);
    check.cellsAgainstFile = startPopulation(fileName, model);
    std::vector<double> reach;
    for (const Morphology& cell : cells) {
        addCell(check.cellsAgainstFile, cell);
        // The reach is read from the summary row that addCell has just appended.
        reach.push_back(check.cellsAgainstFile.cells.back().maxEuclideanDistance);
    }
    check.againstFile = validatePopulation(check.cellsAgainstFile);
    // nth_element places the upper middle value at size / 2: reaches 100, 300, 200, 400 put 300 at
    // index 2. Real and grown cells then share one step, so their profiles line up.
    std::nth_element(reach.begin(), reach.begin() + static_cast<std::ptrdiff_t>(reach.size() / 2), reach.end());
    check.shollStep = shollStepFor(reach[reach.size() / 2]);
    for (const Morphology& cell : cells) {
        addToPopulation(check.real, cell, check.shollStep);
    }
    for (const std::string& path : growCells(fittedFile, model, 1, count, scratch.path())) {
        addToPopulation(check.grown, readMorphology(path), check.shollStep);
    }
    std::vector<double> pValues;
    for (const Measure& measure : kMeasures) {
        MorphometryRow row;
        row.feature = measure.name;
        row.cells = valuesOf(measure, check.real);
        row.grown = valuesOf(measure, check.grown);
        row.ks = ksTwoSample(row.cells, row.grown);
        pValues.push_back(row.ks.pValue);
        check.morphometry.push_back(std::move(row));
    }
    // The correction runs over all five p-values at once, and a row passes when its test is not
    // rejected.
    const std::vector<bool> rejected = holmRejections(pValues, kValidationSignificance);
    for (std::size_t i = 0; i < check.morphometry.size(); ++i) {
        check.morphometry[i].pass = !rejected[i];
    }
    return check;
}

Table morphometryTable(const std::vector<MorphometryRow>& rows) {
    Table table{{"feature", "n_cells", "n_grown", "cells_mean", "cells_sd", "grown_mean", "grown_sd", "ks_d", "p_value",
                 "verdict"},
                {}};
    for (const MorphometryRow& row : rows) {
        table.rows.push_back({textCell(row.feature), integerCell(static_cast<int64_t>(row.cells.size())),
                              integerCell(static_cast<int64_t>(row.grown.size())), realCell(meanOf(row.cells)),
                              realCell(standardDeviationOf(row.cells)), realCell(meanOf(row.grown)),
                              realCell(standardDeviationOf(row.grown)), realCell(row.ks.statistic),
                              significantCell(row.ks.pValue), textCell(row.pass ? "PASS" : "FAIL")});
    }
    return table;
}

bool checkPasses(const FitCheck& check) {
    // An empty morphometry list counts as passing for all_of, so the verdict then rests on the
    // file validation alone.
    return allFeaturesPass(check.againstFile) &&
           std::all_of(check.morphometry.begin(), check.morphometry.end(), [](const MorphometryRow& r) { return r.pass; });
}

}  // namespace arborist
