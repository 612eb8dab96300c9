#include "Random.h"

namespace {
RandomGenerator& processGenerator() {
    static RandomGenerator s;
    return s;
}
}

int gameRand() { return processGenerator().next(); }
