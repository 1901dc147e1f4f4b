// The fitted parameter file as text: comment lines that say where it comes from and how it
// was fitted, then every parameter with comment lines above it that give the numbers behind
// it. Every line is at most 79 characters, as the parameter-file reader reads them.
#pragma once

#include "distributions/distribution_record.h"
#include "distributions/parameter_table.h"
#include "fitting/model_fit.h"

#include <cstdint>
#include <string>

namespace arborist {

constexpr int kLongestParameterFileLine = 79;

struct FitProvenance {
    std::string program;  // name and version
    int64_t cells = 0;
    std::string cellsSha256;
    std::string date;     // ISO 8601, UTC
};

std::string parameterFileText(const ModelFit& fit, const FitProvenance& provenance);

// The lines that give the record for the parameter and type ("3 N_STEMS G ...", or a
// mixture's header and component lines), each ended by a line feed.
std::string recordLines(Parameter parameter, int32_t type, const DistributionRecord& record);

// The text as comment lines of at most 79 characters, broken between words.
std::string commentLines(const std::string& text);

// The current time as 2025-01-31T12:00:00Z.
std::string utcNow();

}  // namespace arborist
