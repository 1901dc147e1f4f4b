// The one pseudo-random sequence of the program: a linear congruential generator
// and the two uniform draws built on it. They differ in scale and are not interchangeable.
#pragma once

#include <cstdint>

namespace arborist {

struct RandomState {
    uint32_t state = 1;
};
extern RandomState randomState;

void seedRandom(uint32_t seed);
int nextRandom();               // 0 to 32767
double uniformRandom();         // [0, 1): nextRandom times the float nearest to 1/32767
double randomFraction();        // [0, 32767/32768]: nextRandom / 32768
int randomIndex(int count);     // 0 to count - 1, from uniformRandom

}  // namespace arborist
