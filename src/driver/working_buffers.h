// The working buffers of a run, allocated once: the L-string, the buffer that
// rewriting writes each generation into, and the turtle's two stacks.
#pragma once

#include <cstddef>
#include <cstdint>

namespace arborist {

// Writers may copy short successors as fixed 16-byte blocks; the slack keeps those copies
// inside the allocation at the very end of a buffer.
constexpr std::size_t kStringSlack = 64;

struct WorkingBuffers {
    char* lString = nullptr;        // stringSize bytes (plus slack)
    char* rewriteBuffer = nullptr;  // stringSize bytes (plus slack)
    void* turtleStackStorage = nullptr;
    void* polygonScratch = nullptr;
    std::size_t stringBytes = 0;  // the size of each string buffer, slack included
};
extern WorkingBuffers workingBuffers;

// Allocates the four buffers for runSettings.stringSize (once; a second call keeps them).
// Ends the run with "Not enough memory to startup" when any of them cannot be had.
void allocateWorkingBuffers();

// Releases the buffers so that a test can start another run in the same process.
void releaseWorkingBuffers();

}  // namespace arborist
