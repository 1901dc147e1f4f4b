#include "distributions/random.h"

namespace arborist {

RandomState randomState;

namespace {
// The single-precision number nearest to 1/32767, used as a double.
constexpr double kUniformScale = 3.0518509447574615e-05;
static_assert(kUniformScale == static_cast<double>(static_cast<float>(1.0 / 32767.0)));
}  // namespace

void seedRandom(uint32_t seed) {
    randomState.state = seed;
}

int nextRandom() {
    randomState.state = randomState.state * 214013u + 2531011u;
    return static_cast<int>((randomState.state >> 16) & 32767u);
}

double uniformRandom() {
    return nextRandom() * kUniformScale;
}

double randomFraction() {
    return nextRandom() / 32768.0;
}

int randomIndex(int count) {
    return static_cast<int>(uniformRandom() * count);
}

}  // namespace arborist
