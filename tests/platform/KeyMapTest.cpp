#include "platform/KeyMap.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

// SDL2 key codes of keys outside the printable range carry bit 30 over their
// scan code.
constexpr int32_t scancodeKey(int scancode) { return scancode | (1 << 30); }

TEST(KeyMapTest, KeysGetTheEngineNumbering) {
    struct Case {
        int32_t sdlKey;
        int engineKey;
        const char* name;
    } cases[] = {
        {'a', 97, "a"},
        {'`', 96, "back-quote"},
        {' ', 32, "space"},
        {27, 27, "escape"},
        {127, 127, "delete"},
        {scancodeKey(58), 282, "F1"},
        {scancodeKey(69), 293, "F12"},
        {scancodeKey(104), 294, "F13"},
        {scancodeKey(106), 296, "F15"},
        {scancodeKey(82), 273, "up"},
        {scancodeKey(80), 276, "left"},
        {scancodeKey(98), 256, "keypad 0"},
        {scancodeKey(97), 265, "keypad 9"},
        {scancodeKey(225), 304, "left shift"},
        {scancodeKey(226), 308, "left alt"},
        {scancodeKey(228), 305, "right ctrl"},
        {scancodeKey(72), 19, "pause"},
        {scancodeKey(107), 0, "F16: no engine key"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(platform::translateKey(c.sdlKey), c.engineKey);
    }
}

TEST(KeyMapTest, EveryCodeFitsTheKeyTable) {
    for (int32_t scancode = 0; scancode < 512; ++scancode) {
        int code = platform::translateKey(scancodeKey(scancode));
        EXPECT_GE(code, 0);
        EXPECT_LT(code, platform::kKeyCodeCount);
    }
}

}  // namespace
