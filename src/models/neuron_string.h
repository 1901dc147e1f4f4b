// The neuron string builder shared by the three growth models: the soma, then for each
// neurite type from 3 up its trees, each grown by the chosen model into the L-string.
#pragma once

#include "models/growth_model.h"
#include "models/neuron_build.h"

#include <cstdint>

namespace arborist {

// Seeds the generator with the bit pattern of the -s value and clears the tropism and
// contraction flags, before a model reader runs.
void seedGrowthModels(uint32_t seed);

// Writes the whole neuron into the L-string (runSettings.stringSize bytes), replacing what
// it held, and returns the soma diameter. Every parameter the model will draw must have
// been given; a neuron that does not fit ends the run naming option -S.
double buildNeuronString(GrowthModel model);

// The same into any buffer, for callers that keep their own.
double buildNeuronString(GrowthModel model, NeuronBuild& build);

// The soma: its colour, its thickness and nine rings of eight segments around its centre.
void writeSomaText(NeuronBuild& build, double somaDiameter);

}  // namespace arborist
