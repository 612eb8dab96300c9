/*
 * Turns performance-counter readings into milliseconds; clockInit stores the rate and origin that
 * clockMs measures with.
 */
#include "engine/Clock.h"

#include "platform/Clock.h"

#include <cassert>

namespace {
// Starts at 1 so that clockMs before clockInit does not divide by zero.
uint64_t g_clockFrequency = 1;
uint64_t g_clockOrigin = 0;
}  // namespace

void clockInit() {
    g_clockFrequency = platform::perfFrequency();
    g_clockOrigin = platform::perfCounter();
}

uint32_t ticksToClockMs(uint64_t counter, uint64_t origin, uint64_t frequency) {
    assert(frequency != 0);
    // Multiplying before dividing keeps precision: 25 ticks at 10000 per second give 2, not 0.
    return static_cast<uint32_t>((counter - origin) * 1000u / frequency);
}

uint32_t clockMs() { return ticksToClockMs(platform::perfCounter(), g_clockOrigin, g_clockFrequency); }

uint64_t perfTicks() { return platform::perfCounter(); }

double perfTicksToMs(uint64_t ticks) {
    return static_cast<double>(ticks) / static_cast<double>(platform::perfFrequency()) * 1000.0;
}
