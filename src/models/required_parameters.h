// Every parameter that a model draws must have been given before it builds.
#pragma once

#include "models/growth_model.h"

namespace arborist {

// Ends the run with "ERROR: missing parameter %s for type %d\n" (or, for SOMADIAM,
// "ERROR: missing parameter SOMADIAM\n") at the first parameter that the model would
// draw without a line having given it, types from 3 to maxType in turn.
void requireModelParameters(GrowthModel model);

}  // namespace arborist
