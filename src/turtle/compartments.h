// The neuron morphology text (-T): one line for the soma and one for every drawn
// segment, each naming its parent, so that the branching becomes the tree of the file.
#pragma once

#include "output/vec3.h"

namespace arborist {

// After a c command has set the colour: the next compartment hangs from the soma, the
// type follows the colour, and the first colour other than the soma's writes the soma line.
void startCompartmentClass();

// One line for a segment ending at end, unless the soma line is still to come.
void writeCompartmentLine(const Vec3& end, float radius);

}  // namespace arborist
