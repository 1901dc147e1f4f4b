// The turtle: the values that belong to a branch (saved by '[' and restored by ']')
// and the walk-wide state that branches do not save.
#pragma once

#include "output/polygon_tables.h"
#include "output/primitives.h"
#include "output/vec3.h"

#include <cstdint>

namespace arborist {

// One branch's values. While walking, the step lengths, the angle and the thickness are
// the live values of runSettings (the drawing primitives read them there); '[' copies
// them into the saved entry and ']' copies them back.
struct TurtleState {
    Vec3 position{0.0f, 0.0f, 0.0f};
    Vec3 heading{0.0f, 0.0f, 1.0f};
    Vec3 left{0.0f, -1.0f, 0.0f};
    Vec3 up{1.0f, 0.0f, 0.0f};
    LinkState link;  // saved and restored only when tubes are linked (-i)
    float segmentLength = 0.0f;
    float angle = 0.0f;
    float thickness = 0.0f;
    float halfSegmentLength = 0.0f;
    float tropismAmount = 0.2f;
    int16_t colour = 2;
    int32_t swcParent = 1;  // the soma, until a compartment line is written on this branch
};

// A polygon put aside by a nested '{'; its vertices are a copy owned by the entry.
struct PendingPolygon {
    int16_t vertexCount = 0;
    Vec3* vertices = nullptr;
};

constexpr int kStackEntries = 1024;
constexpr int kPendingPolygonEntries = 1024;
constexpr int kMaxPolygonVertices = kVertexSlots - 1;

struct TurtleWalk {
    TurtleState* stack = nullptr;  // kStackEntries entries, in the driver's turtleStackStorage
    int16_t stackDepth = 0;
    bool fractionalMode = false;
    float savedThickness = 0.0f;
    float savedAngle = 0.0f;
    float savedSegmentLength = 0.0f;
    float savedHalfSegmentLength = 0.0f;
    float savedTAmount = 0.0f;
    int32_t swcNextIndex = 2;
    int32_t swcType = 0;
    bool somaWritten = false;
    bool inPolygon = false;
    int16_t vertexCount = 0;  // next free slot of polygonVertices
    // The polygon being recorded, 1-based like the vertex table. It is kept apart from the
    // vertex table, which every block drawn inside the polygon refills.
    Vec3 polygonVertices[kVertexSlots] = {};
    PendingPolygon* pendingPolygons = nullptr;  // kPendingPolygonEntries, in polygonScratch
    int16_t pendingCount = 0;
};

extern TurtleState turtle;
extern TurtleWalk turtleWalk;

// Gives the turtle its start values from runSettings and empties the walk-wide state.
void startTurtle();

// Releases polygons left pending and forgets the walk (for the end of a walk and for tests).
void resetTurtle();

}  // namespace arborist
