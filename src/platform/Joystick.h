#pragma once
/// The joysticks and game pads attached at the time of the call. The game
/// names them once its first picture is up and reads nothing else from them.

#include <string>
#include <vector>

namespace platform {

/// The name of every attached joystick, in device order; an empty string for
/// a device without a name. Empty when the joystick subsystem cannot start.
std::vector<std::string> joystickNames();
/// Test seam: whether the joystick subsystem has been started (the first
/// `joystickNames` starts it).
bool joysticksStarted();

}  // namespace platform
