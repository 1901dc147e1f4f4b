// Memory for the two string buffers. Large ones are mapped straight from the system:
// zero-filled, untouched until written, and in huge pages where the system offers them, so
// that a fresh process spends less of its time taking its pages one 4 KB page at a time.
#pragma once

#include <cstddef>

namespace arborist {

// Zero-filled memory of the given size, or nullptr when it cannot be had.
char* allocateStringMemory(std::size_t bytes);

// Gives back memory of allocateStringMemory with the size it was asked for.
void releaseStringMemory(char* memory, std::size_t bytes);

}  // namespace arborist
