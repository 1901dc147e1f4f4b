// The Burke-Marks model: a branch grows bin by bin; in each bin it bifurcates or ends
// with probabilities that depend exponentially on its diameter.
#pragma once

#include "distributions/parameter_table.h"
#include "models/neuron_build.h"

#include <cstdio>
#include <span>

namespace arborist {

// The 23 names that a -M parameter file may use.
std::span<const Parameter> burkeParameters();

// Reads the open parameter file to its end into parameterTable.
void readBurkeParameters(std::FILE* file);

// Appends a segment of the given diameter and everything that grows from it, up to and
// including the "]" that ends its branch. Iterative: branch depth is limited only by the string.
void growBurkeSegment(NeuronBuild& build, int type, double diameter);

// Appends a bifurcation of a parent of the given diameter up to the first daughter's turn,
// leaves the second daughter on the build's pending branches and returns the first
// daughter's diameter.
double burkeBifurcation(NeuronBuild& build, int type, double diameter);

}  // namespace arborist
