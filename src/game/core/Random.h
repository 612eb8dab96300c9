#pragma once
/// The game's one random generator. Game code draws from `gameRand` and never
/// from the C library's `rand`: the game's tuning assumes the Windows runtime's
/// generator (values 0 to 32767, the same sequence on every run and platform),
/// which glibc's `rand` does not give. It is never seeded, so every run draws
/// the same sequence. Main thread only.

#include <cstdint>

/// Largest value `gameRand` returns.
constexpr int GAME_RAND_MAX = 32767;

/// The generator itself: a linear congruential generator with the Windows
/// runtime's constants and its initial state. Separate instances exist only for
/// tests; the game uses the process-wide one behind `gameRand`.
class RandomGenerator {
public:
    /// Next value in [0, GAME_RAND_MAX].
    int next() {
        m_state = m_state * 214013u + 2531011u;
        return static_cast<int>((m_state >> 16) & 0x7fffu);
    }

private:
    uint32_t m_state = 1;  // the runtime's state before any seeding
};

/// Next value of the process-wide generator, in [0, GAME_RAND_MAX].
int gameRand();
/// Puts the process-wide generator back to its initial state, so a benchmark
/// can repeat the very same run (test seam).
void resetGameRandForTests();
