/*
 * Tests the translation of SDL key codes, mouse buttons and wheel turns into Windows-style
 * messages. The key and button functions fill a message passed by reference and return false when
 * there is nothing to report; the wheel function returns its message directly. The tests then take
 * lParam and wParam apart, since the scan code, the flags, the pointer position and the wheel
 * distance are packed in there.
 */
#include "platform/KeyMap.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

using namespace platform;

// SDL2 key codes of keys outside the printable range carry bit 30 over their
// scan code.
constexpr int32_t scancodeKey(int scancode) { return scancode | (1 << 30); }

TEST(KeyMapTest, SdlKeysBecomeTheVirtualKeysWindowsReports) {
    struct Case {
        int32_t sdlKey;
        int virtualKey;
        // Zero except for the modifier keys. Both shifts give VK_SHIFT without the extended bit,
        // so the scan code alone tells left from right.
        uint32_t scanCode;
        // Separates keys that share a virtual key: right ctrl and right alt from the left ones,
        // keypad enter from return.
        bool extended;
        const char* name;
    } cases[] = {
        {'a', 'A', 0, false, "a"},
        {'z', 'Z', 0, false, "z"},
        {'0', '0', 0, false, "0"},
        {'9', '9', 0, false, "9"},
        {'`', VK_OEM_3, 0, false, "back-quote"},
        {' ', VK_SPACE, 0, false, "space"},
        {13, VK_RETURN, 0, false, "return"},
        {27, VK_ESCAPE, 0, false, "escape"},
        {127, VK_DELETE, 0, true, "delete"},
        {scancodeKey(58), VK_F1, 0, false, "F1"},
        {scancodeKey(69), VK_F12, 0, false, "F12"},
        {scancodeKey(104), VK_F13, 0, false, "F13"},
        {scancodeKey(82), VK_UP, 0, true, "up"},
        {scancodeKey(80), VK_LEFT, 0, true, "left"},
        {scancodeKey(77), VK_END, 0, true, "end"},
        {scancodeKey(98), VK_NUMPAD0, 0, false, "keypad 0"},
        {scancodeKey(97), VK_NUMPAD9, 0, false, "keypad 9"},
        {scancodeKey(88), VK_RETURN, 0, true, "keypad enter"},
        {scancodeKey(225), VK_SHIFT, kScanLeftShift, false, "left shift"},
        {scancodeKey(229), VK_SHIFT, kScanRightShift, false, "right shift"},
        {scancodeKey(224), VK_CONTROL, 0x1D, false, "left ctrl"},
        {scancodeKey(228), VK_CONTROL, 0x1D, true, "right ctrl"},
        {scancodeKey(226), VK_MENU, 0x38, false, "left alt"},
        {scancodeKey(230), VK_MENU, 0x38, true, "right alt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KeyMessage m;
        // A fresh press: pressed is true and repeat is false, so the previous-state bit checked
        // below must be clear.
        ASSERT_TRUE(keyMessageFromSdl(c.sdlKey, true, false, m));
        EXPECT_EQ(m.message, WM_KEYDOWN);
        EXPECT_EQ(m.virtualKey, c.virtualKey);
        EXPECT_EQ(keyScanCode(m.lParam), c.scanCode);
        EXPECT_EQ((m.lParam & kKeyExtendedBit) != 0, c.extended);
        EXPECT_EQ(m.lParam & kKeyRepeatBit, 0u);
    }
}

TEST(KeyMapTest, RepeatsAndReleasesCarryThePreviousStateBit) {
    KeyMessage m;
    ASSERT_TRUE(keyMessageFromSdl('j', true, true, m));
    EXPECT_EQ(m.message, WM_KEYDOWN);
    EXPECT_NE(m.lParam & kKeyRepeatBit, 0u);
    // A release sets the bit though repeat is false, because a key being released was down before;
    // Windows does the same for WM_KEYUP.
    ASSERT_TRUE(keyMessageFromSdl('j', false, false, m));
    EXPECT_EQ(m.message, WM_KEYUP);
    EXPECT_NE(m.lParam & kKeyRepeatBit, 0u);
}

TEST(KeyMapTest, KeysWithoutAVirtualKeyAreNotReported) {
    KeyMessage m;
    EXPECT_FALSE(keyMessageFromSdl(scancodeKey(127), true, false, m));  // mute
    // Zero is SDL's code for an unknown key.
    EXPECT_FALSE(keyMessageFromSdl(0, true, false, m));
}

// SDL numbers the buttons 1 left, 2 middle and 3 right.
TEST(KeyMapTest, MouseButtonsAndTheWheelBecomeMouseMessages) {
    struct Case {
        int button;
        bool pressed;
        unsigned message;
    } cases[] = {
        {1, true, WM_LBUTTONDOWN}, {1, false, WM_LBUTTONUP},  {2, true, WM_MBUTTONDOWN},
        {2, false, WM_MBUTTONUP},  {3, true, WM_RBUTTONDOWN}, {3, false, WM_RBUTTONUP},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        MouseMessage m;
        ASSERT_TRUE(mouseButtonMessage(c.button, c.pressed, 300, 200, m));
        EXPECT_EQ(m.message, c.message);
        // The position is packed with x in the low 16 bits and y above them: 300 and 200 give
        // 0x00C8012C.
        EXPECT_EQ(m.lParam & 0xFFFF, 300u);
        EXPECT_EQ(m.lParam >> 16, 200u);
    }
    MouseMessage m;
    EXPECT_FALSE(mouseButtonMessage(4, true, 0, 0, m)) << "side buttons have no message the game handles";

    MouseMessage forward = mouseWheelMessage(true);
    EXPECT_EQ(forward.message, WM_MOUSEWHEEL);
    // The distance is the signed high word of wParam. The cast restores its sign: -120 is stored
    // as 0xFF88, which would otherwise read as 65416.
    EXPECT_EQ(int16_t(forward.wParam >> 16), WHEEL_DELTA);
    EXPECT_EQ(int16_t(mouseWheelMessage(false).wParam >> 16), -WHEEL_DELTA);
}

}  // namespace
