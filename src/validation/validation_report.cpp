/*
 * Builds the validation report as one HTML string and writes it whole. validationReportHtml puts
 * the style sheet, title and model sentence first, then the validation table and the notes if
 * there are any. Sections follow that validationPlots, shollPlot, sizePlots and cellPictures fill
 * with SVG plots, each wrapped by figure with its caption. Captions, notes and table cells go
 * through escapeHtml; the SVG strings are inserted as they come.
 */
#include "validation/validation_report.h"

#include "output/whole_text_file.h"
#include "validation/svg_plots.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace arborist {

namespace {

constexpr const char* kStyle =
    "body{font-family:sans-serif;margin:24px;color:#222;max-width:1360px}"
    "h1{font-size:22px}h2{font-size:18px;margin-top:28px}"
    "table{border-collapse:collapse;font-size:14px}"
    "th,td{border:1px solid #bbb;padding:3px 8px;text-align:right}"
    "th:first-child,td:first-child{text-align:left}"
    "tr.pass td.verdict{background:#c9ecc9;color:#125012;font-weight:bold}"
    "tr.fail td.verdict{background:#f5c4c4;color:#8a1010;font-weight:bold}"
    ".plots{display:flex;flex-wrap:wrap;gap:14px}"
    "figure{margin:0}figcaption{font-size:13px;margin:2px 0 0 8px}"
    "p,li{font-size:14px;line-height:1.45}";

// printf's %.*f takes the digit count from the argument list: fixed(25.0, 0) gives 25 and
// fixed(0.5, 4) gives 0.5000.
std::string fixed(double value, int digits) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", digits, value);
    return text;
}

// The caption counts the cells by their Sholl profiles and prints the sphere step without
// decimals.
std::string shollPlot(const PopulationSummary& population) {
    return figure(profileSvg(shollProfilePlot(population.sholl, population.shollStep)),
                  "Sholl profiles of the " + std::to_string(population.sholl.size()) + " cells, spheres every " + fixed(population.shollStep, 0) + " µm");
}

// Three histograms of bars only, one value per cell; tips and branch order are counts, so each
// whole number gets its own bin.
std::string sizePlots(const PopulationSummary& population) {
    HistogramPlot length;
    HistogramPlot tips;
    HistogramPlot order;
    for (const MeasureRow& cell : population.cells) {
        length.bars.push_back(cell.totalLength);
        tips.bars.push_back(static_cast<double>(cell.tips));
        order.bars.push_back(static_cast<double>(cell.maxBranchOrder));
    }
    length.xLabel = "total length (µm)";
    tips.xLabel = "tips per cell";
    tips.wholeNumbers = true;
    order.xLabel = "maximum branch order";
    order.wholeNumbers = true;
    return "<div class=\"plots\">\n" + figure(histogramSvg(length), "Total length of each cell") +
           figure(histogramSvg(tips), "Tips of each cell") + figure(histogramSvg(order), "Maximum branch order of each cell") +
           "</div>\n";
}

// Each drawn cell gets one row of two projections: axes 0 and 1 for x-y, and 0 and 2 for x-z.
std::string cellPictures(const PopulationSummary& population) {
    std::string html;
    for (const Morphology& cell : population.drawn) {
        html += "<div class=\"plots\">\n" + figure(projectionSvg(cell, 0, 1), cell.name + ", seen from above (x-y)") +
                figure(projectionSvg(cell, 0, 2), cell.name + ", seen from the side (x-z)") + "</div>\n";
    }
    return html;
}

}  // namespace

ProfilePlot shollProfilePlot(const std::vector<std::vector<ShollPoint>>& profiles, double step) {
    // The number of spheres plotted is that of the longest profile, so shorter profiles are padded
    // with zeros below.
    std::size_t spheres = 0;
    for (const auto& profile : profiles) {
        spheres = std::max(spheres, profile.size());
    }
    ProfilePlot plot;
    plot.xLabel = "distance from the soma's centre (µm)";
    plot.yLabel = "intersections";
    // At least 1 keeps the division defined; with no profiles, spheres stays 0 and the plot comes
    // back empty.
    const auto cells = static_cast<double>(std::max<std::size_t>(profiles.size(), 1));
    for (std::size_t k = 0; k < spheres; ++k) {
        double sum = 0.0;
        double squares = 0.0;
        for (const auto& profile : profiles) {
            const double v = k < profile.size() ? static_cast<double>(profile[k].intersections) : 0.0;
            sum += v;
            squares += v * v;
        }
        const double mean = sum / cells;
        // Population deviation, dividing by the number of cells; the max clamps a rounding
        // negative to 0. Cells with 2 and 4 intersections give mean 3, squares/cells 10, sd 1 and
        // a band from 2 to 4.
        const double sd = std::sqrt(std::max(0.0, squares / cells - mean * mean));
        // Sphere k sits at (k + 1) steps: with a step of 10 the x values are 10, 20, 30.
        plot.x.push_back(static_cast<double>(k + 1) * step);
        plot.mean.push_back(mean);
        plot.low.push_back(mean - sd);
        plot.high.push_back(mean + sd);
    }
    return plot;
}

const char* reportStyle() {
    return kStyle;
}

std::string figure(const std::string& svg, const std::string& caption) {
    return "<figure>\n" + svg + "<figcaption>" + escapeHtml(caption) + "</figcaption>\n</figure>\n";
}

std::string tableHtml(const Table& table, const std::string& id) {
    std::string html = "<table id=\"" + escapeHtml(id) + "\">\n<thead><tr>";
    for (const std::string& column : table.columns) {
        html += "<th>" + escapeHtml(column) + "</th>";
    }
    html += "</tr></thead>\n<tbody>\n";
    for (const auto& row : table.rows) {
        // The conditional yields a temporary string whose life the reference extends; an empty row
        // gives an empty last cell and so no verdict.
        const std::string& last = row.empty() ? std::string() : row.back().text;
        // Only a last cell that is exactly PASS or FAIL colours the row, and only that cell gets
        // the verdict class.
        const bool verdict = last == "PASS" || last == "FAIL";
        html += verdict ? (last == "PASS" ? "<tr class=\"pass\">" : "<tr class=\"fail\">") : "<tr>";
        for (std::size_t c = 0; c < row.size(); ++c) {
            html += verdict && c + 1 == row.size() ? "<td class=\"verdict\">" : "<td>";
            html += escapeHtml(row[c].text) + "</td>";
        }
        html += "</tr>\n";
    }
    return html + "</tbody>\n</table>\n";
}

std::string validationPlots(const Validation& validation) {
    std::string html = "<div class=\"plots\">\n";
    for (const ValidationRow& row : validation.rows) {
        HistogramPlot plot;
        // The bars come from countedAsExpected over the measured and expected values; the expected
        // values form the line on the same bins.
        plot.bars = countedAsExpected(row.measured, row.expected);
        plot.line = row.expected;
        plot.xLabel = featureUnit(row.feature);
        plot.wholeNumbers = featureIsCount(row.feature);
        // The caption repeats the verdict and the test statistic D with four decimals.
        html += figure(histogramSvg(plot), std::string(featureName(row.feature)) + ", type " +
                                               std::to_string(row.type) + ": " + (row.pass ? "PASS" : "FAIL") +
                                               " (D = " + fixed(row.ks.statistic, 4) + ")");
    }
    return html + "</div>\n";
}

std::string validationReportHtml(const PopulationSummary& population, const Validation& validation) {
    const std::string cells = std::to_string(population.cells.size());
    // The title and the heading carry the same escaped text, built from the cell count and the
    // parameter file name.
    std::string html = "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>" +
                       escapeHtml("Validation of " + cells + " cells against " + population.parameterFile) +
                       "</title>\n<style>" + kStyle + "</style>\n</head>\n<body>\n";
    html += "<h1>" + escapeHtml("Validation of " + cells + " cells against " + population.parameterFile) + "</h1>\n";
    const GrowthModel model = population.features.model;
    html += "<p>Growth model: " + std::string(growthModelName(model)) + " (" + growthModelOption(model) +
            "). For each feature that shows a parameter directly, the values measured on the cells are compared "
            "with values drawn from the parameter file by the program's own sampler, taken through what the model "
            "does to a drawn value before the file shows it, by a two-sample Kolmogorov-Smirnov test. A feature "
            "fails when its p-value stays below 0.01 after Holm's correction for the " +
            std::to_string(validation.rows.size()) + " features.</p>\n";
    html += tableHtml(validationTable(validation), "validation");
    // The Not compared section appears only when the validation left notes.
    if (!validation.notes.empty()) {
        html += "<h2>Not compared</h2>\n<ul>\n";
        for (const std::string& note : validation.notes) {
            html += "<li>" + escapeHtml(note) + "</li>\n";
        }
        html += "</ul>\n";
    }
    html += "<h2>Each feature: the measured values over the expected distribution</h2>\n" + validationPlots(validation);
    html += "<h2>Sholl profiles</h2>\n<div class=\"plots\">\n" + shollPlot(population) + "</div>\n";
    html += "<h2>Size of the cells</h2>\n" + sizePlots(population);
    html += "<h2>The first cells in projection, coloured by type</h2>\n" + cellPictures(population);
    return html + "</body>\n</html>\n";
}

// The page is built completely before writeWholeTextFile is called, so a failure while building it
// leaves the file untouched.
void writeValidationReport(const std::string& path, const PopulationSummary& population, const Validation& validation) {
    writeWholeTextFile(path, validationReportHtml(population, validation), "report");
}

}  // namespace arborist
