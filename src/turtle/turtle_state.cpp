/*
 * Holds the turtle and walk state shared by the interpreter, and starts or clears it between
 * walks.
 */
#include "turtle/turtle_state.h"

#include "driver/run_settings.h"
#include "driver/working_buffers.h"

namespace arborist {

TurtleState turtle;
TurtleWalk turtleWalk;

void startTurtle() {
    // Frees the last walk's pending polygons before the walk state, and its count, are replaced.
    resetTurtle();
    turtle = TurtleState{};
    turtleWalk.stack = static_cast<TurtleState*>(workingBuffers.turtleStackStorage);
    turtleWalk.pendingPolygons = static_cast<PendingPolygon*>(workingBuffers.polygonScratch);
}

void resetTurtle() {
    for (int i = 0; i < turtleWalk.pendingCount; ++i) {
        delete[] turtleWalk.pendingPolygons[i].vertices;
    }
    turtleWalk = TurtleWalk{};
}

}  // namespace arborist
