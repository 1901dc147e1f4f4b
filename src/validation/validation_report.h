// The validation as one self-contained HTML page that a browser shows without a network:
// the table with PASS and FAIL coloured, and inline SVG plots of every feature's measured
// values over the expected density, the population's Sholl profiles, its total lengths,
// tips and branch orders, and three cells in projection.
#pragma once

#include "validation/population_validation.h"

#include <string>

namespace arborist {

std::string validationReportHtml(const PopulationSummary& population, const Validation& validation);

// Writes the page; std::runtime_error when the file cannot be written.
void writeValidationReport(const std::string& path, const PopulationSummary& population,
                           const Validation& validation);

}  // namespace arborist
