/*
 * Builds the fit's HTML report as one string. It holds the heading and provenance, the parameters
 * that cannot be identified, any warnings, and the grown-against-real section when a FitCheck is
 * given. Then come each fitted distribution's histogram with a curve drawn from its record, the
 * rate plots, the cells against the fitted file when checked, and the parameter file's text. Text
 * taken from the data passes through escapeHtml, and the figures come from the SVG helpers.
 */
#include "fitting/fit_report.h"

#include "distributions/random.h"
#include "distributions/sampling.h"
#include "distributions/variates.h"
#include "fitting/observed_values.h"
#include "validation/svg_plots.h"
#include "validation/validation_report.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

namespace arborist {

namespace {

constexpr int64_t kDrawsPerDensity = 20000;
constexpr int kRateBins = 20;
constexpr uint32_t kReportSeed = 1;  // the drawn densities are the same on every run

// Values drawn from the record with the program's own sampler, as the cells would show them.
std::vector<double> drawn(const FittedLine& line) {
    // Reseeding and resetting before each line make every curve independent of the order of the
    // lines and of any earlier draws.
    seedRandom(kReportSeed);
    resetVariates();
    std::vector<double> values;
    for (int64_t i = 0; i < kDrawsPerDensity; ++i) {
        double v = sampleDistribution(line.record, parameterName(line.parameter));
        // A folded parameter shows only its size in the cells, so each draw is compared by its
        // absolute value.
        if (line.folded) {
            v = std::fabs(v);
        }
        if (line.circular) {
            // fmod keeps the sign, so negatives are shifted into [0, 360): -30 becomes 330 and 390
            // becomes 30.
            v = std::fmod(v, 360.0);
            v = v < 0.0 ? v + 360.0 : v;
        }
        values.push_back(v);
    }
    return values;
}

std::string lineName(const FittedLine& line) {
    // The soma diameter has no neurite type, so its name carries none.
    return std::string(parameterName(line.parameter)) + (line.parameter == Parameter::SomaDiam ? "" : ", type " + std::to_string(line.type));
}

std::string distributionPlots(const ModelFit& fit) {
    std::string html = "<div class=\"plots\">\n";
    for (const FittedLine& line : fit.lines) {
        // Only lines fitted as distributions and holding values are plotted.
        if (line.source != LineSource::Distribution || line.values.empty()) {
            continue;
        }
        HistogramPlot plot;
        plot.bars = line.values;
        plot.line = drawn(line);
        plot.xLabel = line.unit;
        // The stem count is drawn as whole numbers.
        plot.wholeNumbers = line.parameter == Parameter::NStems;
        plot.barLabel = "the cells";
        plot.lineLabel = std::string("fitted ") + line.fit.kind;
        html += figure(histogramSvg(plot), lineName(line) + ": fitted " + line.fit.kind + " over " +
                                               std::to_string(line.values.size()) + " values");
    }
    return html + "</div>\n";
}

// The share of events in bins of diameter, with its 95 per cent interval, under the fitted
// chance.
std::string ratePlot(const RatePlot& rate) {
    std::vector<double> diameters;
    double lengths = 0.0;
    for (const RateTrial& t : rate.trials) {
        diameters.push_back(t.diameter);
        lengths += t.length;
    }
    if (diameters.empty()) {
        return "";
    }
    // The mean length over all trials, which binChance takes as the bin length.
    const double length = lengths / static_cast<double>(diameters.size());
    std::sort(diameters.begin(), diameters.end());
    // About 0.5 per cent is cut off at each end: with 1000 trials the range runs from index 5 to
    // index 994.
    const double low = diameters[diameters.size() / 200];
    const double high = diameters[diameters.size() - 1 - diameters.size() / 200];
    const double width = (high - low) / kRateBins;
    // The negated comparison also rejects a NaN width, and a zero width when every diameter is the
    // same.
    if (!(width > 0.0)) {
        return "";
    }
    std::vector<double> trials(kRateBins, 0.0);
    std::vector<double> events(kRateBins, 0.0);
    for (const RateTrial& t : rate.trials) {
        const int bin = static_cast<int>((t.diameter - low) / width);
        // Trials falling outside bins 0 to 19 are left out of the counts.
        if (bin >= 0 && bin < kRateBins) {
            trials[bin] += 1.0;
            events[bin] += t.event ? 1.0 : 0.0;
        }
    }
    ProfilePlot plot;
    plot.xLabel = "diameter (µm)";
    plot.yLabel = rate.isThreshold ? "chance to bifurcate" : "chance per bin";
    plot.meanLabel = "fitted";
    plot.bandLabel = "the cells (95%)";
    for (int b = 0; b < kRateBins; ++b) {
        // Bins with fewer than five trials are not drawn.
        if (trials[b] < 5.0) {
            continue;
        }
        const double x = low + width * (b + 0.5);
        const double share = events[b] / trials[b];
        // A normal 95 per cent interval whose variance is floored at 0.25 / n, so a share of 0 or
        // 1 still gets a band: n = 25 and share 0 give 1.96 × sqrt(0.01 / 25) = 0.0392.
        const double half = 1.96 * std::sqrt(std::max(share * (1.0 - share), 0.25 / trials[b]) / trials[b]);
        plot.x.push_back(x);
        plot.low.push_back(std::max(0.0, share - half));
        plot.high.push_back(std::min(1.0, share + half));
        // The fitted curve is the threshold record's CDF at the bin's centre, or the chance from
        // the rates over the mean length.
        plot.mean.push_back(rate.isThreshold ? recordCdf(rate.threshold.record, x) : binChance(rate.rates, x, length));
    }
    // A threshold plot counts segments and is titled "Bifurcating"; otherwise the title is
    // "Branching" or "Ending" and the count is of bins.
    return figure(profileSvg(plot), (rate.isThreshold ? "Bifurcating" : (rate.title == "branching" ? "Branching" : "Ending")) +
                                        std::string(" of type ") + std::to_string(rate.type) + ": " +
                                        std::to_string(rate.trials.size()) + (rate.isThreshold ? " segments" : " bins"));
}

std::string listHtml(const std::vector<std::string>& items) {
    std::string html = "<ul>\n";
    for (const std::string& item : items) {
        html += "<li>" + escapeHtml(item) + "</li>\n";
    }
    return html + "</ul>\n";
}

std::string shollPlot(const PopulationMorphometry& population, double step, const std::string& who) {
    return figure(profileSvg(shollProfilePlot(population.sholl, step)),
                  "Sholl profiles of the " + std::to_string(population.sholl.size()) + " " + who);
}

std::string axisLabel(const std::string& feature) {
    if (feature == "total_length") {
        return "total length (µm)";
    }
    if (feature == "tips") {
        return "tips per cell";
    }
    if (feature == "max_branch_order") {
        return "maximum branch order";
    }
    if (feature == "sholl_peak") {
        return "most Sholl intersections";
    }
    // Any other feature falls to the Sholl mean radius label.
    return "mean distance of the Sholl intersections (µm)";
}

// The grown cells beside the real ones.
std::string grownSection(const FitCheck& check) {
    std::string html = "<h2>Grown and real cells side by side</h2>\n<p>" + std::to_string(check.grown.cells.size()) +
                       " cells grown from the fitted file against the " + std::to_string(check.real.cells.size()) +
                       " cells it was fitted to, on what the model does not set directly (two-sample "
                       "Kolmogorov-Smirnov tests, Holm-corrected significance 0.01).</p>\n";
    html += tableHtml(morphometryTable(check.morphometry), "grown-against-cells");
    html += "<div class=\"plots\">\n";
    for (const MorphometryRow& row : check.morphometry) {
        HistogramPlot plot;
        plot.bars = row.cells;
        plot.line = row.grown;
        plot.xLabel = axisLabel(row.feature);
        // These three measures are counts, so their histograms use whole numbers.
        plot.wholeNumbers = row.feature == "tips" || row.feature == "max_branch_order" || row.feature == "sholl_peak";
        plot.barLabel = "the cells";
        plot.lineLabel = "grown";
        html += figure(histogramSvg(plot), row.feature + ": " + (row.pass ? "PASS" : "FAIL"));
    }
    html += shollPlot(check.real, check.shollStep, "cells") + shollPlot(check.grown, check.shollStep, "grown cells") +
            "</div>\n";
    html += "<h3>The first cells and the first grown cells, seen from the side (x-z)</h3>\n<div class=\"plots\">\n";
    for (const PopulationMorphometry* population : {&check.real, &check.grown}) {
        // At most two cells from each population are shown, and drawn itself holds only the first
        // few.
        for (std::size_t i = 0; i < population->drawn.size() && i < 2; ++i) {
            const Morphology& cell = population->drawn[i];
            const std::string name = std::filesystem::path(cell.name).filename().string();
            // Axes 0 and 2 give the side view, x against z.
            html += figure(projectionSvg(cell, 0, 2), (population == &check.real ? "" : "grown: ") + name);
        }
    }
    return html + "</div>\n";
}

// The cells against the fitted file's distributions.
std::string againstFileSection(const FitCheck& check) {
    std::string html = "<h2>The cells against the fitted file</h2>\n<p>The values the cells show of each parameter "
                       "that the file's distributions set directly, against values drawn from the fitted file by "
                       "the program's own sampler (two-sample Kolmogorov-Smirnov tests, Holm-corrected "
                       "significance 0.01).</p>\n";
    html += tableHtml(validationTable(check.againstFile), "against-file");
    if (!check.againstFile.notes.empty()) {
        html += "<p>Not compared:</p>\n" + listHtml(check.againstFile.notes);
    }
    return html + validationPlots(check.againstFile);
}

}  // namespace

std::string fitReportHtml(const ModelFit& fit, const FitProvenance& provenance, const std::string& fileText,
                          const FitCheck* check) {
    // "cell" is singular only for exactly one cell.
    const std::string heading = std::string("Fit of the ") + growthModelName(fit.model) + " model to " +
                                std::to_string(provenance.cells) + (provenance.cells == 1 ? " cell" : " cells");
    std::string html = "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>" +
                       escapeHtml(heading) + "</title>\n<style>" + reportStyle() +
                       "pre{font-size:12px;background:#f6f6f6;padding:8px;overflow-x:auto}</style>\n</head>\n<body>\n";
    html += "<h1>" + escapeHtml(heading) + "</h1>\n";
    html += "<p>Fitted by " + escapeHtml(provenance.program) + " on " + escapeHtml(provenance.date) +
            ". SHA-256 of the cells' files: <code>" + escapeHtml(provenance.cellsSha256) +
            "</code>. Distributions are chosen among the kinds a parameter file offers by the Bayesian information "
            "criterion and fitted by maximum likelihood with bounds at the observed range; rates by maximum "
            "likelihood on the events the cells show, with 95% confidence intervals.</p>\n";
    html += "<h2>Not identifiable from morphology</h2>\n" + listHtml(fit.notIdentifiable);
    if (!fit.warnings.empty()) {
        html += "<h2>Warnings</h2>\n" + listHtml(fit.warnings);
    }
    // Without a check, both the grown-cells section and the against-file section are left out.
    if (check != nullptr) {
        html += grownSection(*check);
    }
    html += "<h2>Each fitted distribution over the values it was fitted to</h2>\n" + distributionPlots(fit);
    html += "<h2>Rates: the fitted chance over the share of events the cells show</h2>\n<div class=\"plots\">\n";
    for (const RatePlot& rate : fit.ratePlots) {
        html += ratePlot(rate);
    }
    html += "</div>\n";
    if (check != nullptr) {
        html += againstFileSection(*check);
    }
    // The file's text is escaped so that it shows verbatim inside the pre block.
    html += "<h2>The parameter file</h2>\n<pre>" + escapeHtml(fileText) + "</pre>\n";
    return html + "</body>\n</html>\n";
}

}  // namespace arborist
