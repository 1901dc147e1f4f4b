// Round trips from known parameter files: 300 cells grown from the file are fitted, and
//  (a) every distribution fitted to values the cells show directly has the true one's mean
//      and spread within four standard errors that follow from the number of values
//      (sd / sqrt(n) for the mean; sd sqrt((kurtosis - 1) / 4n) for the spread; values
//      written to a step of h add h^2 / 12 to the variance);
//  (b) every rate, tropism and other constant the cells show through events has the true
//      value within its fitted confidence interval, taken at 99.9 per cent (about forty
//      intervals are checked: at 95 per cent two would miss by chance);
//  (c) 300 cells grown from the fitted file pass the check against the 300 cells.
// The cells are grown from seeds 1001 to 1300, the check's from 1 to 300, so that the two
// populations are drawn apart. Everything runs in this process.
#include "distributions/parameter_table.h"
#include "distributions/random.h"
#include "distributions/sampling.h"
#include "distributions/variates.h"
#include "fitting/fit_check.h"
#include "fitting/grown_cells.h"
#include "fitting/model_fit.h"
#include "fitting/parameter_file_text.h"
#include "fitting/record_likelihood.h"
#include "support/test_support.h"
#include "validation/population_validation.h"
#include "validation/turtle_numbers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace arborist {
namespace {

constexpr int64_t kCells = 300;
constexpr int64_t kFirstSeed = 1001;
constexpr double kConfidenceChecked = 0.999;
constexpr double kStandardErrors = 4.0;
constexpr int kDraws = 200000;

struct RoundTrip {
    std::string name;
    std::string file;
    GrowthModel model;
    std::vector<int32_t> types;
};

struct DrawnMoments {
    double mean = 0.0;
    double sd = 0.0;
    double kurtosis = 3.0;
};

// What the model makes of a drawn value, as the cells show it.
double asShown(const FittedLine& line, double v) {
    if (line.parameter == Parameter::NStems) {
        return std::max(1.0, std::trunc(v));
    }
    if (line.folded) {
        return std::fabs(v);
    }
    if (line.circular) {
        const double turned = std::fmod(v, 360.0);
        return turned < 0.0 ? turned + 360.0 : turned;
    }
    return v;
}

DrawnMoments momentsOf(const FittedLine& line, const DistributionRecord& record) {
    seedRandom(7);
    resetVariates();
    std::vector<double> values;
    for (int i = 0; i < kDraws; ++i) {
        values.push_back(asShown(line, sampleDistribution(record, "TEST")));
    }
    DrawnMoments m;
    for (const double v : values) {
        m.mean += v / kDraws;
    }
    double second = 0.0;
    double fourth = 0.0;
    for (const double v : values) {
        second += (v - m.mean) * (v - m.mean) / kDraws;
        fourth += std::pow(v - m.mean, 4.0) / kDraws;
    }
    m.sd = std::sqrt(second);
    m.kurtosis = second > 0.0 ? fourth / (second * second) : 3.0;
    return m;
}

std::string what(const FittedLine& line) {
    return std::string(parameterName(line.parameter)) + " of type " + std::to_string(line.type);
}

// (a) The distributions.
void compareDistribution(const FittedLine& line, const DistributionRecord& truth, const TropismUndo& tropisms) {
    const DrawnMoments expected = momentsOf(line, truth);
    const DrawnMoments fitted = momentsOf(line, line.record);
    const auto n = static_cast<double>(line.fit.count);
    const double variance = expected.sd * expected.sd + line.step * line.step / 12.0;
    double meanTolerance = kStandardErrors * std::sqrt(variance / n);
    double sdTolerance = kStandardErrors * std::sqrt(variance * std::max(expected.kurtosis - 1.0, 0.0) / (4.0 * n));
    // Under a tropism the turtle turns its frame by less than the bend (a fault of the walk,
    // left as it is: runs must write what they always wrote), so that its later turns move
    // the heading along a cone and come out up to 1 per cent narrower than drawn: the turns
    // between bins, and the zigzag's turns, whose half the contraction is the cosine of
    // (1 - cos shrinks about twice as fast as the angle).
    if (!tropisms.terms.empty() && line.parameter == Parameter::ExElev) {
        meanTolerance += 0.01 * expected.mean;
        sdTolerance += 0.01 * expected.sd;
    }
    if (!tropisms.terms.empty() && line.parameter == Parameter::Contraction) {
        meanTolerance += 0.02 * (1.0 - expected.mean);
        sdTolerance += 0.02 * expected.sd;
    }
    auto lineOf = [&](const DistributionRecord& record) {
        std::string text = recordLines(line.parameter, line.type, record);
        for (char& c : text) {
            c = c == '\n' ? ';' : c;
        }
        return text;
    };
    std::printf("  (a) %s n %lld\n      true   %s mean %.6g sd %.6g\n      fitted %s mean %.6g (+-%.3g) sd %.6g (+-%.3g)\n",
                what(line).c_str(), static_cast<long long>(line.fit.count), lineOf(truth).c_str(), expected.mean,
                expected.sd, lineOf(line.record).c_str(), fitted.mean, meanTolerance, fitted.sd, sdTolerance);
    EXPECT_NEAR(fitted.mean, expected.mean, meanTolerance + 1e-12) << what(line);
    EXPECT_NEAR(fitted.sd, expected.sd, sdTolerance + 1e-12) << what(line);
}

bool given(const DistributionRecord& record) {
    return record.componentCount > 0;
}

// (b) A constant shown through events: the truth within the interval.
void compareRate(const FittedLine& line, const ParameterTable& truth) {
    const DistributionRecord& record = truth.records[static_cast<int>(line.parameter)][line.type];
    ASSERT_TRUE(given(record)) << what(line) << " is fitted, but the cells were grown without it";
    double value = recordMoments(record).mean;
    if (line.parameter == Parameter::XTropism || line.parameter == Parameter::YTropism ||
        line.parameter == Parameter::ZTropism || line.parameter == Parameter::SomaTropism) {
        value = asTurtleReads(value, 3);  // the amount the turtle bends by: as printed, then read as a float
    }
    std::printf("  (b) %-34s true %12.7g  fitted %12.7g  %g%% CI %12.7g to %12.7g\n", what(line).c_str(), value,
                line.record.entries[0].component.p1, 100.0 * kConfidenceChecked, line.interval.low, line.interval.high);
    EXPECT_GE(value, line.interval.low) << what(line);
    EXPECT_LE(value, line.interval.high) << what(line);
}

// (b) The threshold: the true chance to bifurcate at the quartiles of the segments' diameters.
void compareThreshold(const RatePlot& plot, const DistributionRecord& truth) {
    std::vector<double> diameters;
    for (const RateTrial& t : plot.trials) {
        diameters.push_back(t.diameter);
    }
    std::sort(diameters.begin(), diameters.end());
    const ThresholdFit& fit = plot.threshold;
    for (const double q : {0.25, 0.5, 0.75}) {
        const double x = diameters[static_cast<std::size_t>(q * static_cast<double>(diameters.size() - 1))];
        const double chance = recordCdf(truth, x);
        if (std::string(fit.kind) == "K") {
            std::printf("  (b) DIAM_THRESHOLD of type %d: true %g, any threshold from %g to %g\n", plot.type,
                        truth.entries[0].component.p1, fit.range.thickestEnding, fit.range.thinnestBifurcating);
            EXPECT_GE(truth.entries[0].component.p1, fit.range.thickestEnding);
            EXPECT_LE(truth.entries[0].component.p1, fit.range.thinnestBifurcating);
            return;
        }
        const ChanceWithInterval fitted = bifurcationChance(fit, x, kConfidenceChecked);
        std::printf("  (b) DIAM_THRESHOLD of type %d at %.4g: true chance %.4f  fitted %.4f  CI %.4f to %.4f\n",
                    plot.type, x, chance, fitted.chance, fitted.interval.low, fitted.interval.high);
        EXPECT_GE(chance, fitted.interval.low - 1e-9) << "at diameter " << x;
        EXPECT_LE(chance, fitted.interval.high + 1e-9) << "at diameter " << x;
    }
}

class RoundTrips : public ::testing::TestWithParam<RoundTrip> {};

TEST_P(RoundTrips, GiveBackTheFileAndCellsLikeTheOriginals) {
    const RoundTrip& trip = GetParam();
    testing::ScratchDirectory scratch;
    loadParameterFile(trip.file, trip.model);
    const ParameterTable truth = parameterTable;
    std::vector<Morphology> cells;
    for (const std::string& path : growCells(trip.file, trip.model, kFirstSeed, kCells, scratch.path())) {
        cells.push_back(readMorphology(path));
    }
    const ModelFit fit = fitModel(cells, trip.model, trip.types, kConfidenceChecked);
    EXPECT_EQ(fit.warnings, std::vector<std::string>{});
    std::printf("%s\n", trip.name.c_str());
    for (std::size_t k = 0; k < trip.types.size(); ++k) {
        for (const TropismEstimate& e : fit.tropisms[k].estimates) {
            const bool grownWith = truth.records[static_cast<int>(e.parameter)][trip.types[k]].componentCount > 0;
            EXPECT_EQ(e.kept, grownWith) << parameterName(e.parameter) << " of type " << trip.types[k];
        }
    }
    for (const FittedLine& line : fit.lines) {
        const int type = line.parameter == Parameter::SomaDiam ? 0 : line.type;
        const DistributionRecord& record =
            line.parameter == Parameter::SomaDiam ? truth.somaDiameter : truth.records[static_cast<int>(line.parameter)][type];
        if (line.source == LineSource::Distribution) {
            ASSERT_TRUE(given(record)) << what(line);
            TropismUndo tropisms;
            for (const int32_t t : {line.type}) {
                for (const Parameter p : {Parameter::XTropism, Parameter::YTropism, Parameter::ZTropism, Parameter::SomaTropism}) {
                    if (t >= 0 && t < kTypeSlots && truth.records[static_cast<int>(p)][t].componentCount > 0) {
                        tropisms.terms.push_back({});
                    }
                }
            }
            compareDistribution(line, record, tropisms);
        } else if (line.source == LineSource::Rate && line.hasInterval) {
            compareRate(line, truth);
        } else if (line.parameter == Parameter::Fragmentation) {
            EXPECT_EQ(line.record.entries[0].component.p1, record.entries[0].component.p1);
        }
    }
    for (const RatePlot& plot : fit.ratePlots) {
        if (plot.isThreshold) {
            compareThreshold(plot, truth.records[static_cast<int>(Parameter::DiamThreshold)][plot.type]);
        }
    }
    // (c) Cells grown from the fitted file against the cells.
    const std::string text = parameterFileText(fit, FitProvenance{"arborist-fit test", kCells, "", ""});
    const FitCheck check = checkFit(text, "fitted.prm", trip.model, cells, kCells);
    const std::string tables = tableCsv(validationTable(check.againstFile)) + tableCsv(morphometryTable(check.morphometry));
    std::printf("%s", tables.c_str());
    EXPECT_TRUE(checkPasses(check)) << tables << text;
}

INSTANTIATE_TEST_SUITE_P(
    ExamplesAndSmallFiles, RoundTrips,
    ::testing::Values(RoundTrip{"motoneuron", testing::example("motoneuron.prm"), GrowthModel::BurkeMarks, {3}},
                      RoundTrip{"granule_cell", testing::example("granule_cell.prm"), GrowthModel::Hillman, {3}},
                      RoundTrip{"ca1_basal", testing::example("ca1_basal.prm"), GrowthModel::Tamori, {3}},
                      RoundTrip{"burke_two_rates", testing::fixture("fit/burke_two_rates.prm"), GrowthModel::BurkeMarks, {3}},
                      RoundTrip{"hillman_axis_tropism", testing::fixture("fit/hillman_axis_tropism.prm"),
                                GrowthModel::Hillman, {3}},
                      RoundTrip{"tamori_two_types", testing::fixture("fit/tamori_two_types.prm"), GrowthModel::Tamori,
                                {3, 4}}),
    [](const auto& suite) { return suite.param.name; });

}  // namespace
}  // namespace arborist
