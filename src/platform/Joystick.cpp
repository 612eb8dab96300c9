/*
 * Asks SDL for the device names, starting its joystick subsystem if needed and leaving it running
 * for later calls.
 */
#include "platform/Joystick.h"

#include <SDL.h>

namespace platform {

std::vector<std::string> joystickNames() {
    std::vector<std::string> names;
    if (!SDL_WasInit(SDL_INIT_JOYSTICK) && SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0) return names;
    int count = SDL_NumJoysticks();
    for (int i = 0; i < count; ++i) {
        const char* name = SDL_JoystickNameForIndex(i);
        // SDL may return null here, and a std::string cannot be built from null.
        names.push_back(name ? name : "");
    }
    return names;
}

bool joysticksStarted() { return SDL_WasInit(SDL_INIT_JOYSTICK) != 0; }

}  // namespace platform
