/*
 * Allocates the run's two string buffers, the turtle's stack and the polygon scratch once, records
 * the string size for release, and frees everything back to an empty state; the string buffers
 * come from allocateStringMemory, so their size decides whether they are freed or unmapped.
 */
#include "driver/working_buffers.h"

#include "driver/console.h"
#include "driver/run_settings.h"
#include "driver/string_memory.h"
#include "turtle/turtle_state.h"

#include <cstdlib>
#include <limits>

namespace arborist {

WorkingBuffers workingBuffers;

namespace {

constexpr std::size_t kTurtleStackBytes = kStackEntries * sizeof(TurtleState);
constexpr std::size_t kPolygonScratchBytes = kPendingPolygonEntries * sizeof(PendingPolygon);

// A size that is not positive, or one too large to have the slack added within half of size_t's
// range, gives nullptr, which the caller's single check reports.
char* allocateString(int64_t size) {
    if (size <= 0 ||
        static_cast<uint64_t>(size) > std::numeric_limits<std::size_t>::max() / 2 - kStringSlack) {
        return nullptr;
    }
    return allocateStringMemory(static_cast<std::size_t>(size) + kStringSlack);
}

}  // namespace

void allocateWorkingBuffers() {
    WorkingBuffers& b = workingBuffers;
    if (b.lString != nullptr) {
        return;
    }
    // All four are attempted before the failure is reported.
    b.lString = allocateString(runSettings.stringSize);
    b.rewriteBuffer = allocateString(runSettings.stringSize);
    // releaseStringMemory needs this exact size to choose between free and munmap and to unmap the
    // whole mapping.
    b.stringBytes = static_cast<std::size_t>(runSettings.stringSize) + kStringSlack;
    b.turtleStackStorage = std::malloc(kTurtleStackBytes);
    b.polygonScratch = std::malloc(kPolygonScratchBytes);
    if (b.lString == nullptr || b.rewriteBuffer == nullptr || b.turtleStackStorage == nullptr ||
        b.polygonScratch == nullptr) {
        fatalError("Not enough memory to startup");
    }
}

void releaseWorkingBuffers() {
    releaseStringMemory(workingBuffers.lString, workingBuffers.stringBytes);
    releaseStringMemory(workingBuffers.rewriteBuffer, workingBuffers.stringBytes);
    std::free(workingBuffers.turtleStackStorage);
    std::free(workingBuffers.polygonScratch);
    // Resets every pointer to null so that the next allocateWorkingBuffers allocates again instead
    // of returning early.
    workingBuffers = WorkingBuffers{};
}

}  // namespace arborist
