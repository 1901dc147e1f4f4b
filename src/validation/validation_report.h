// The validation as one self-contained HTML page that a browser shows without a network:
// the table with PASS and FAIL coloured, and inline SVG plots of every feature's measured
// values over the expected density, the population's Sholl profiles, its total lengths,
// tips and branch orders, and three cells in projection.
#pragma once

#include "validation/population_validation.h"
#include "validation/svg_plots.h"

#include <string>

namespace arborist {

std::string validationReportHtml(const PopulationSummary& population, const Validation& validation);

// The pieces of a report, for other reports: the page's style sheet, a plot with its
// caption, a table exactly as its CSV gives it (rows whose last cell says PASS or FAIL
// coloured), and every validated feature's measured values over its expected ones.
const char* reportStyle();
std::string figure(const std::string& svg, const std::string& caption);
std::string tableHtml(const Table& table, const std::string& id);
std::string validationPlots(const Validation& validation);
// The cells' Sholl profiles (spheres every step micrometres) as their mean with a band of
// one standard deviation; a cell counts 0 beyond its last sphere.
ProfilePlot shollProfilePlot(const std::vector<std::vector<ShollPoint>>& profiles, double step);

// Writes the page whole, or leaves the file of that name as it was and throws
// std::runtime_error("cannot write the report PATH: REASON").
void writeValidationReport(const std::string& path, const PopulationSummary& population,
                           const Validation& validation);

}  // namespace arborist
