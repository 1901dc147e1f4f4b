// The solids drawn for a segment: a capped square prism (block) or, with -i, an
// octagonal tube joined to the tube before it.
#pragma once

#include "output/vec3.h"

#include <cstdint>

namespace arborist {

// The linked-tube memory; the turtle saves and restores it with its branches when -i is set.
struct LinkState {
    Vec3 linkEnd{1.0f, 1.0f, 1.0f};
    int16_t linkColour = 0;
    Vec3 linkRing[9] = {};  // slots 1 to 8
};
extern LinkState linkState;

// Both read the live thickness and minThickness of runSettings, lower outputState.lowestZ,
// and draw nothing for a segment of length 0 or in the POV and blob formats.
void drawBlock(const Vec3& from, const Vec3& to, const Vec3& up, int16_t colour);
void drawLinkedTube(const Vec3& from, const Vec3& to, const Vec3& up, int16_t colour);

void resetLinkState();

}  // namespace arborist
