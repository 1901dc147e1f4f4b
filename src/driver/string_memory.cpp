#include "driver/string_memory.h"

#include <cstdint>
#include <cstdlib>
#include <sys/mman.h>

namespace arborist {

namespace {

// Below this, the allocator's own mapping serves as well.
constexpr std::size_t kMappedFrom = std::size_t{8} << 20;
constexpr std::size_t kHugePage = std::size_t{2} << 20;

bool mappedDirectly(std::size_t bytes) {
    return bytes >= kMappedFrom;
}

}  // namespace

char* allocateStringMemory(std::size_t bytes) {
    if (!mappedDirectly(bytes)) {
        return static_cast<char*>(std::calloc(bytes, 1));
    }
    void* memory = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) {
        return nullptr;
    }
#ifdef MADV_HUGEPAGE
    // Only the whole huge pages inside the mapping can be huge; the advice is a request.
    const auto start = (reinterpret_cast<std::uintptr_t>(memory) + kHugePage - 1) & ~(kHugePage - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(memory) + bytes) & ~(kHugePage - 1);
    if (end > start) {
        ::madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
    }
#endif
    return static_cast<char*>(memory);
}

void releaseStringMemory(char* memory, std::size_t bytes) {
    if (memory == nullptr) {
        return;
    }
    if (!mappedDirectly(bytes)) {
        std::free(memory);
        return;
    }
    ::munmap(memory, bytes);
}

}  // namespace arborist
