// Drawing the growth models' parameters, and the checks that keep drawn values from
// putting infinite or undefined numbers into the neuron.
#pragma once

#include "distributions/parameter_table.h"
#include "distributions/sampling.h"

#include <cmath>

namespace arborist {

// Ends the run: this value of the parameter would make a number of the neuron infinite
// or undefined (a length or diameter of 0, a RALL_POWER of 0, ...).
[[noreturn]] void unusableValue(Parameter parameter, double value, int type);

// A value of the parameter for the type (SOMADIAM has one record for all types).
// A value that is not finite ends the run. Constants, which many parameters are, come
// straight from their record.
inline double drawParameter(Parameter parameter, int type) {
    const DistributionRecord& record = parameterRecord(parameter, type);
    const double value = isConstantRecord(record) ? record.entries[0].component.p1
                                                  : sampleDistribution(record, parameterName(parameter));
    if (!std::isfinite(value)) {
        unusableValue(parameter, value, type);
    }
    return value;
}

// A segment diameter of 0 (or one that is not finite) would divide by zero.
void requireUsableDiameter(double diameter, int type);

}  // namespace arborist
