/*
 * Follows a key from its SDL code to the engine's action handlers. keyMessageFromSdl turns the SDL
 * code into a Windows-style message, translateKey maps that message's virtual key and lParam to an
 * SDL 1.2 key number, and onKeyMessage applies the message to the held keys and the event queue
 * that updateInput delivers. The translation tests need no input state; the message tests use the
 * fixture that resets it.
 */
#include "InputTestSupport.h"

#include "engine/Keyboard.h"
#include "platform/KeyMap.h"

#include <cstdint>

namespace {

using namespace platform;

// SDL2 key codes of keys outside the printable range carry bit 30 over their
// scan code.
constexpr int32_t scancodeKey(int scancode) { return scancode | (1 << 30); }

// What a key of the keyboard becomes by the time the binding table sees it:
// the OS layer's key message, then the engine's translation.
int engineKeyOf(int32_t sdlKey) {
    // The result -1 means that no message was made, which differs from 0, a key that has a message
    // but no symbol, such as F16. No row expects -1, so a key refused by the first stage fails its
    // case.
    KeyMessage m;
    if (!keyMessageFromSdl(sdlKey, true, false, m)) return -1;
    return translateKey(m.virtualKey, m.lParam);
}

// Printable keys use their character code, while the others go through scancodeKey: F1 is scan
// code 58, so its SDL code is 58 + 1073741824 = 1073741882, and it must come out as 282.
TEST(KeyTranslation, KeysGetTheirSdl12Symbols) {
    struct Case {
        int32_t sdlKey;
        int engineKey;
        const char* name;
    } cases[] = {
        {'a', 97, "A"},
        {'j', 106, "J"},
        {'z', 122, "Z"},
        {'0', 48, "0"},
        {'1', 49, "1"},
        {'9', 57, "9"},
        {'`', 96, "back-quote"},
        {' ', 32, "space"},
        {13, 13, "return"},
        {27, 27, "escape"},
        {9, 9, "tab"},
        {8, 8, "backspace"},
        {127, 127, "delete"},
        {';', 59, "semicolon"},
        {'/', 47, "slash"},
        {'[', 91, "left bracket"},
        {scancodeKey(58), 282, "F1"},
        {scancodeKey(59), 283, "F2"},
        {scancodeKey(65), 289, "F8"},
        {scancodeKey(66), 290, "F9"},
        {scancodeKey(68), 292, "F11"},
        {scancodeKey(69), 293, "F12"},
        {scancodeKey(106), 296, "F15"},
        {scancodeKey(107), 0, "F16 has no symbol"},
        {scancodeKey(82), 273, "up"},
        {scancodeKey(81), 274, "down"},
        {scancodeKey(79), 275, "right"},
        {scancodeKey(80), 276, "left"},
        {scancodeKey(73), 277, "insert"},
        {scancodeKey(74), 278, "home"},
        {scancodeKey(77), 279, "end"},
        {scancodeKey(75), 280, "page up"},
        {scancodeKey(78), 281, "page down"},
        {scancodeKey(98), 256, "keypad 0"},
        {scancodeKey(97), 265, "keypad 9"},
        {scancodeKey(88), 13, "keypad enter reads as return"},
        {scancodeKey(225), 304, "left shift"},
        {scancodeKey(229), 303, "right shift"},
        {scancodeKey(224), 306, "left ctrl"},
        {scancodeKey(228), 305, "right ctrl"},
        {scancodeKey(226), 308, "left alt"},
        {scancodeKey(230), 308, "right alt reads as left alt"},
        {scancodeKey(227), 311, "left windows key"},
        {scancodeKey(57), 301, "caps lock"},
        {scancodeKey(72), 19, "pause"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(engineKeyOf(c.sdlKey), c.engineKey);
    }
}

TEST(KeyTranslation, ModifierSidesComeFromTheMessageBits) {
    const uint32_t extended = kKeyExtendedBit;
    EXPECT_EQ(translateKey(VK_CONTROL, 0x1Du << 16), 306);
    // Both Ctrl keys share one virtual key and scan code, so only the extended bit tells right
    // (305) from left (306). Shift is told apart by its scan code instead.
    EXPECT_EQ(translateKey(VK_CONTROL, (0x1Du << 16) | extended), 305);
    EXPECT_EQ(translateKey(VK_SHIFT, kScanLeftShift << 16), 304);
    EXPECT_EQ(translateKey(VK_SHIFT, kScanRightShift << 16), 303);
    EXPECT_EQ(translateKey(VK_SHIFT, 0), 303) << "only the left scan code is left";
    // For Alt the extended bit does not choose a side, which is why the right Alt key reads as 308
    // in the table above.
    EXPECT_EQ(translateKey(VK_MENU, extended), 308);
    // The sided virtual keys themselves keep their side.
    EXPECT_EQ(translateKey(VK_RMENU, 0), 307);
    EXPECT_EQ(translateKey(VK_LCONTROL, 0), 306);
}

TEST(KeyTranslation, CodesOutsideTheTableGiveZero) {
    // Codes below or beyond the table have to be accepted as input too, and they give the same 0
    // as a key without a symbol.
    for (int vk : {-1, 0, 0x07, 0xFF, 323, 5000}) {
        SCOPED_TRACE(vk);
        EXPECT_EQ(translateKey(vk, 0), 0);
    }
}

using KeyMessages = InputTest;

TEST_F(KeyMessages, DownAndUpReachTheKeyStateButRepeatsDoNot) {
    KeyMessage down, repeat, up;
    ASSERT_TRUE(keyMessageFromSdl('j', true, false, down));
    ASSERT_TRUE(keyMessageFromSdl('j', true, true, repeat));
    ASSERT_TRUE(keyMessageFromSdl('j', false, false, up));

    StrongPtr<GameObject> owner = makeObject();
    new InputFocusGroup(owner.get());
    // A handler is called only while some focus group is on the stack, so the group must exist
    // before the first key message.
    listen("fire", "fire", topFocusGroup(), owner.get());

    onKeyMessage(down.message, down.virtualKey, down.lParam);
    onKeyMessage(repeat.message, repeat.virtualKey, repeat.lParam);
    // The held key changes as soon as the message is handled, whereas the action state and the
    // handler calls wait for updateInput.
    EXPECT_TRUE(isKeyHeld(106));
    updateInput();
    EXPECT_EQ(m_calls, std::vector<std::string>{"fire:press"}) << "holding a key gives one press";
    EXPECT_TRUE(isButtonDown("fire"));

    onKeyMessage(up.message, up.virtualKey, up.lParam);
    EXPECT_FALSE(isKeyHeld(106));
    updateInput();
    EXPECT_EQ(m_calls, (std::vector<std::string>{"fire:press", "fire:release"}));
    EXPECT_FALSE(isButtonDown("fire"));
}

TEST_F(KeyMessages, AltKeysAreHandledSoNoSystemMenuOpens) {
    EXPECT_TRUE(onKeyMessage(WM_SYSKEYDOWN, VK_MENU, 0x38u << 16));
    EXPECT_TRUE(isKeyHeld(308));
    // The repeat bit must not block a release: it is ignored on key-up, or Alt would stay held. On
    // key-down the same bit marks a repeat.
    EXPECT_TRUE(onKeyMessage(WM_SYSKEYUP, VK_MENU, (0x38u << 16) | kKeyRepeatBit));
    EXPECT_FALSE(isKeyHeld(308));
    // A false result leaves the message to default processing, as for this ordinary key; true, as
    // for Alt above, keeps the system from acting on it.
    EXPECT_FALSE(onKeyMessage(WM_KEYDOWN, 'J', 0));
    EXPECT_FALSE(onKeyMessage(WM_KEYDOWN, VK_MENU, kKeyRepeatBit)) << "a repeat goes to default processing";
    EXPECT_FALSE(onKeyMessage(WM_MOUSEMOVE, VK_MENU, 0));
}

}  // namespace
