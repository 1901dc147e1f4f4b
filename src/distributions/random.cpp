/*
 * Defines the shared generator state; seeding replaces it, and randomIndex truncates uniformRandom
 * times count.
 */
#include "distributions/random.h"

namespace arborist {

RandomState randomState;

void seedRandom(uint32_t seed) {
    randomState.state = seed;
}

int randomIndex(int count) {
    return static_cast<int>(uniformRandom() * count);
}

}  // namespace arborist
