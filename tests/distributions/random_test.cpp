/*
 * Checks the seeded generator: its fixed start for seed 0, how its extreme values 0 and 32767 map
 * to fractions, and the spread of randomIndex.
 */
#include "distributions/random.h"

#include <gtest/gtest.h>

namespace arborist {
namespace {

TEST(Random, SeedZeroStartsWith38And7719And21238) {
    seedRandom(0);
    EXPECT_EQ(nextRandom(), 38);
    EXPECT_EQ(nextRandom(), 7719);
    EXPECT_EQ(nextRandom(), 21238);
    seedRandom(0);
    EXPECT_EQ(nextRandom(), 38);  // seeding again restarts the sequence
}

// A seed whose first draw is the given generator value.
uint32_t seedGiving(int value) {
    // Tries seeds from 0 upwards until one's first draw matches; it never returns for a value the
    // generator cannot give.
    for (uint32_t seed = 0;; ++seed) {
        seedRandom(seed);
        if (nextRandom() == value) {
            return seed;
        }
    }
}

TEST(Random, UniformDrawsAtTheEndsOfTheRange) {
    const uint32_t top = seedGiving(32767);
    seedRandom(top);
    EXPECT_EQ(uniformRandom(), 0.9999999990686774);
    seedRandom(top);
    // 32767 / 32768 = 0.999969482421875 exactly, the largest fraction a single draw gives.
    EXPECT_EQ(randomFraction(), 0.999969482421875);
    const uint32_t bottom = seedGiving(0);
    seedRandom(bottom);
    EXPECT_EQ(uniformRandom(), 0.0);
    seedRandom(bottom);
    EXPECT_EQ(randomFraction(), 0.0);
}

TEST(Random, IntegerDrawsReachEveryOutcome) {
    seedRandom(0);
    int counts[6] = {};
    // 60000 draws over six outcomes give 10000 each on average; 600 allows for the spread.
    for (int i = 0; i < 60000; ++i) {
        ++counts[randomIndex(6)];
    }
    for (const int count : counts) {
        EXPECT_NEAR(count, 10000, 600);
    }
}

}  // namespace
}  // namespace arborist
