#include "core/Random.h"

#include <gtest/gtest.h>

TEST(Random, FirstValuesMatchTheWindowsRuntime) {
    // The Windows C runtime's rand() after start-up, never seeded.
    const int expected[] = {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358, 26962, 24464};
    RandomGenerator gen;
    for (int want : expected) EXPECT_EQ(gen.next(), want);
}

TEST(Random, StaysInRangeAndUsesIt) {
    RandomGenerator gen;
    int lo = GAME_RAND_MAX, hi = 0;
    for (int i = 0; i < 200000; ++i) {
        int v = gen.next();
        ASSERT_GE(v, 0);
        ASSERT_LE(v, GAME_RAND_MAX);
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, GAME_RAND_MAX);
}

TEST(Random, ProcessGeneratorFollowsTheSameSequence) {
    // Other tests in this binary may have drawn already; the process-wide
    // generator must still be on the runtime's sequence from where it is.
    RandomGenerator ref;
    int first = gameRand();
    int skipped = 0;
    while (ref.next() != first) ASSERT_LT(++skipped, 100000);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(gameRand(), ref.next());
}

TEST(Random, AResetStartsTheProcessGeneratorOver) {
    for (int i = 0; i < 7; ++i) gameRand();
    resetGameRandForTests();
    RandomGenerator ref;
    for (int i = 0; i < 5; ++i) EXPECT_EQ(gameRand(), ref.next());
}
