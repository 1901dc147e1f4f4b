// The text of one drawn compartment: the tropism terms given for its type, then F.
#pragma once

#include "models/neuron_build.h"

namespace arborist {

// Appends "x(..)", "y(..)", "w(..)" and "s(..)" for the tropisms given for the type,
// each drawn here in that order, then "F". The caller writes the length after it.
void compartmentText(NeuronBuild& build, int type);

}  // namespace arborist
