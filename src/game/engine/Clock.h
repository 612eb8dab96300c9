#pragma once
/// The engine clock: milliseconds since `clockInit` for frame pacing, and raw
/// performance-counter ticks for the phase timings of the frame statistics.
/// Main thread only (the origin is a plain global).

#include <cstdint>

/// Stores the counter's rate and the current count as the origin of `clockMs`.
void clockInit();
/// (counter - origin) x 1000 / frequency, truncated, low 32 bits.
uint32_t clockMs();
/// The raw counter.
uint64_t perfTicks();
/// A tick count as milliseconds (the frequency is asked for on each call).
double perfTicksToMs(uint64_t ticks);

/// The arithmetic of `clockMs`, in 64-bit integers: elapsed ticks in whole
/// milliseconds, cut to 32 bits. `frequency` must not be 0.
uint32_t ticksToClockMs(uint64_t counter, uint64_t origin, uint64_t frequency);
