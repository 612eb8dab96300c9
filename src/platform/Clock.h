#pragma once
/// The high-resolution counter the engine clock is built on: a monotonic tick
/// count and its rate. Any thread may call these.

#include <cstdint>

namespace platform {

/// Ticks since an arbitrary fixed origin; never goes backwards.
uint64_t perfCounter();
/// Ticks per second; constant for the life of the process.
uint64_t perfFrequency();

}  // namespace platform
