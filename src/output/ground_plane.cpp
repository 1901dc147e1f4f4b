#include "output/ground_plane.h"

#include "output/output_files.h"
#include "output/polygon_tables.h"

namespace arborist {

void addGroundPlane() {
    constexpr float kHalfSize = 100000.0f;
    const float height = outputState.lowestZ;
    vertexTable[1] = {-kHalfSize, kHalfSize, height};
    vertexTable[2] = {kHalfSize, kHalfSize, height};
    vertexTable[3] = {kHalfSize, -kHalfSize, height};
    vertexTable[4] = {-kHalfSize, -kHalfSize, height};
    faceTable[1].index[0] = 4;
    faceTable[1].index[1] = 3;
    faceTable[1].index[2] = 2;
    faceTable[1].index[3] = 1;
    // The picture of a run frames the structure, not this square of 200000 units.
    outputState.drawingGroundPlane = true;
    writePolygons(4, 1, 1);
    outputState.drawingGroundPlane = false;
}

}  // namespace arborist
