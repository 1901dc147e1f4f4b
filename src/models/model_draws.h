// Drawing the growth models' parameters, and the checks that keep drawn values from
// putting infinite or undefined numbers into the neuron.
#pragma once

#include "distributions/parameter_table.h"

namespace arborist {

// A value of the parameter for the type (SOMADIAM has one record for all types).
// A value that is not finite ends the run.
double drawParameter(Parameter parameter, int type);

// Ends the run: this value of the parameter would make a number of the neuron infinite
// or undefined (a length or diameter of 0, a RALL_POWER of 0, ...).
[[noreturn]] void unusableValue(Parameter parameter, double value, int type);

// A segment diameter of 0 (or one that is not finite) would divide by zero.
void requireUsableDiameter(double diameter, int type);

}  // namespace arborist
