// Expected values of a feature: drawn from the loaded parameter file with the program's own
// sampler and generator, and taken through what the growth model does to a drawn value
// before the SWC file shows it (truncation, the digits it prints, the turtle's
// single-precision arithmetic, the sums and turns that the feature adds up).
#pragma once

#include "models/growth_model.h"
#include "validation/model_features.h"

#include <cstdint>
#include <vector>

namespace arborist {

// count values of the measured sample's feature and type. DAUGHTER_RATIO takes the parent
// diameters of the measured bifurcations in turn.
std::vector<double> drawExpectedValues(const FeatureSample& measured, GrowthModel model, int64_t count);

}  // namespace arborist
