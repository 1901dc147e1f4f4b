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

// 0 to 32767.
inline int nextRandom() {
    randomState.state = randomState.state * 214013u + 2531011u;
    return static_cast<int>((randomState.state >> 16) & 32767u);
}

// [0, 1): nextRandom times the float nearest to 1/32767, taken as a double.
inline double uniformRandom() {
    constexpr double kUniformScale = 3.0518509447574615e-05;
    static_assert(kUniformScale == static_cast<double>(static_cast<float>(1.0 / 32767.0)));
    return nextRandom() * kUniformScale;
}

// [0, 32767/32768]: nextRandom / 32768.
inline double randomFraction() {
    return nextRandom() / 32768.0;
}

int randomIndex(int count);  // 0 to count - 1, from uniformRandom

}  // namespace arborist
