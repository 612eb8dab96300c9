#pragma once
/// `Joypad`: one game pad or joystick found at start-up. Pads are listed and
/// named only; the game reads no pad buttons or axes. The list is made once
/// and never changes: plugging a pad in later has no effect. Main thread only.

#include "core/RefCounted.h"

#include <string>

class Joypad : public RefCounted {
public:
    int m_index = 0;       ///< position in the pad list
    int m_joystickId = 0;  ///< the platform's device number
    std::string m_name;    ///< the device's name; empty when it has none
};

/// Lists the attached pads, the first time only.
void enumerateJoypads();
int joypadCount();
/// The pad's name; empty for an index outside the list.
std::string joypadName(int index);
