/*
 * Keeps one generator, created on first use, behind gameRand and its reset.
 */
#include "Random.h"

namespace {
RandomGenerator& processGenerator() {
    static RandomGenerator s;
    return s;
}
}  // namespace

int gameRand() { return processGenerator().next(); }

void resetGameRandForTests() { processGenerator() = RandomGenerator(); }
