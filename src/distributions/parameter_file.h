// The reading loop that both model readers share: every line that begins with a digit
// names a parameter, a neurite type and the distribution to draw the parameter from.
#pragma once

#include "distributions/parameter_table.h"

#include <cstdio>
#include <span>

namespace arborist {

// Reads the file to its end into parameterTable, accepting only the given parameters
// (names match regardless of case). Sets the tropism and contraction flags of the types
// whose lines are read.
void readParameterFile(std::FILE* file, std::span<const Parameter> acceptedParameters);

}  // namespace arborist
