// Fitting a growth model's parameter file to cells: every parameter the model draws, for
// every neurite type fitted, as a distribution record with the numbers behind it, and the
// warnings about what the cells could not show.
#pragma once

#include "distributions/distribution_record.h"
#include "distributions/parameter_table.h"
#include "fitting/distribution_fit.h"
#include "fitting/rate_fits.h"
#include "fitting/tropism_fit.h"
#include "models/growth_model.h"
#include "morphometry/morphology.h"

#include <cstdint>
#include <string>
#include <vector>

namespace arborist {

// How a line's record came about.
enum class LineSource {
    Distribution,  // fitted to the values in `values`
    Rate,          // from events, with a confidence interval
    Fixed,         // not identifiable from morphology, or never drawn: set as the comment says
};

struct FittedLine {
    Parameter parameter = Parameter::SomaDiam;
    int32_t type = 0;
    DistributionRecord record;
    LineSource source = LineSource::Distribution;
    std::vector<std::string> comments;  // what stands above the line in the file, in words
    // Rate: the confidence interval of the constant written (where one is stated).
    Interval interval{};
    bool hasInterval = false;
    // For the report.
    std::vector<double> values;  // the values fitted (Distribution)
    bool folded = false;         // the values are |x| of the drawn x
    bool circular = false;       // angles around a circle, seen modulo 360
    double step = 0.0;           // the values were written rounded to this step (0: exact)
    DistributionFit fit;
    const char* unit = "";
};

// The events behind a fitted rate, for the report.
struct RatePlot {
    std::string title;
    int32_t type = 0;
    std::vector<RateTrial> trials;  // length 1 where the chance is not per micrometre
    RateFit rates;                  // Burke-Marks: chance per bin
    ThresholdFit threshold;         // Hillman and Tamori: chance to bifurcate
    bool isThreshold = false;
};

struct ModelFit {
    GrowthModel model = GrowthModel::BurkeMarks;
    std::vector<int32_t> types;
    int64_t cells = 0;
    std::vector<FittedLine> lines;               // in the order of the file
    std::vector<std::string> notIdentifiable;    // for the file's head
    std::vector<std::string> warnings;
    std::vector<RatePlot> ratePlots;
    std::vector<TropismFit> tropisms;            // by position in types
    double confidence = kConfidence;
};

// The cells must all have a soma. types: the neurite types to fit, 3 and up, every type
// from 3 to the largest among them. Confidence intervals of the given confidence.
ModelFit fitModel(const std::vector<Morphology>& cells, GrowthModel model, const std::vector<int32_t>& types,
                  double confidence = kConfidence);

}  // namespace arborist
