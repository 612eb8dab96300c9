/*
 * Keeps one list of joypads, filled from the platform's joystick names by the first
 * enumerateJoypads; until then the count is 0 and every name comes back empty.
 */
#include "engine/Joypad.h"

#include "platform/Joystick.h"

#include <vector>

namespace {

std::vector<StrongPtr<Joypad>>& pads() {
    static std::vector<StrongPtr<Joypad>> s;
    return s;
}

}  // namespace

void enumerateJoypads() {
    static bool done = false;
    if (done) return;
    done = true;
    std::vector<std::string> names = platform::joystickNames();
    for (size_t id = 0; id < names.size(); ++id) {
        StrongPtr<Joypad> pad = new Joypad();
        // Read before the push, so it equals the pad's position in the list.
        pad->m_index = int(pads().size());
        pad->m_joystickId = int(id);
        pad->m_name = names[id];
        pads().push_back(pad);
    }
}

int joypadCount() { return int(pads().size()); }

std::string joypadName(int index) {
    if (index < 0 || index >= joypadCount()) return std::string();
    return pads()[size_t(index)]->m_name;
}
