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

// Whether one of the file's first lines names a parameter as a parameter file does
// ("3 N_STEMS K 3"); reads a few lines only and reports nothing.
bool looksLikeParameterFile(std::FILE* file);

}  // namespace arborist
