// The engine clock: milliseconds from the raw counter, and a clock that starts
// at zero and runs.

#include "engine/Clock.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

TEST(ClockTest, MillisecondsFromTicks) {
    struct Case {
        uint64_t counter, origin, frequency;
        uint32_t ms;
    } cases[] = {
        {1000, 1000, 1000000, 0},
        {1999, 1000, 1000000, 0},  // truncated, not rounded
        {1000 + 16667, 1000, 1000000, 16},
        {5000000000ull, 0, 1000000000ull, 5000},  // a nanosecond counter
        // Past 2^32 ms the count wraps; the 64-bit product itself does not.
        {uint64_t(1) << 32, 0, 1000, uint32_t((uint64_t(1) << 32) * 1000 / 1000)},
        {(uint64_t(1) << 32) + 5, 0, 1, 5000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.counter << " " << c.origin << " " << c.frequency);
        EXPECT_EQ(ticksToClockMs(c.counter, c.origin, c.frequency), c.ms);
    }
}

TEST(ClockTest, ClockStartsAtZeroAndRuns) {
    clockInit();
    uint32_t start = clockMs();
    EXPECT_LT(start, 100u);
    uint64_t t0 = perfTicks();
    while (clockMs() - start < 2) {}
    EXPECT_GE(perfTicksToMs(perfTicks() - t0), 1.0);
}

}  // namespace
