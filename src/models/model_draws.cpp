/*
 * Ends the run with a message when a drawn value or a derived diameter would put an infinite or
 * undefined number into the neuron.
 */
#include "models/model_draws.h"

#include "distributions/parameter_error.h"
#include "distributions/sampling.h"

#include <cmath>

namespace arborist {

void unusableValue(Parameter parameter, double value, int type) {
    // SOMADIAM's message leaves out the type, because one record serves every type.
    if (parameter == Parameter::SomaDiam) {
        parameterError("ERROR: %s of %g puts an infinite or undefined number into the neuron\n",
                       parameterName(parameter), value);
    }
    parameterError("ERROR: %s of %g for type %d puts an infinite or undefined number into the "
                   "neuron\n",
                   parameterName(parameter), value, type);
}

void requireUsableDiameter(double diameter, int type) {
    // Zero is rejected along with infinities and NaN, because callers divide by the diameter.
    if (diameter == 0.0 || !std::isfinite(diameter)) {
        parameterError("ERROR: segment diameter of %g for type %d puts an infinite or undefined "
                       "number into the neuron\n",
                       diameter, type);
    }
}

}  // namespace arborist
