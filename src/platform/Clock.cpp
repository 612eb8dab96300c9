/*
 * Forwards to SDL's performance counter; ticks divided by `perfFrequency` give seconds.
 */
#include "platform/Clock.h"

#include <SDL.h>

namespace platform {

uint64_t perfCounter() { return SDL_GetPerformanceCounter(); }

uint64_t perfFrequency() { return SDL_GetPerformanceFrequency(); }

}  // namespace platform
