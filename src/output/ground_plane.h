// The ground plane of -g: one large square at the lowest drawn height.
#pragma once

namespace arborist {

void addGroundPlane();

}  // namespace arborist
