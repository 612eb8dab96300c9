/*
 * Turns SDL key and mouse events into the Win32-style messages the engine reads. A key is looked
 * up first in contiguous code ranges, then in a table, and the resulting row supplies the virtual
 * key and the lParam bits; mouse messages are packed directly. Nothing is remembered between
 * calls, so the caller must supply the pressed and repeat state.
 */
#include "platform/KeyMap.h"

#include <SDL.h>

namespace platform {

namespace {

// Several SDL codes may share a virtual key: Enter and keypad Enter both give VK_RETURN and differ
// only in the extended flag.
struct KeyRow {
    SDL_Keycode sdl;
    int virtualKey;
    uint32_t scanCode;  // only where the engine reads it
    bool extended;      // keys Windows marks as extended
};

// Keys whose SDL2 code does not follow from a range rule below.
const KeyRow kKeyRows[] = {
    {SDLK_BACKSPACE, VK_BACK, 0, false},
    {SDLK_TAB, VK_TAB, 0, false},
    {SDLK_CLEAR, VK_CLEAR, 0, false},
    {SDLK_RETURN, VK_RETURN, 0, false},
    {SDLK_ESCAPE, VK_ESCAPE, 0, false},
    {SDLK_SPACE, VK_SPACE, 0, false},
    {SDLK_QUOTE, VK_OEM_7, 0, false},
    {SDLK_COMMA, VK_OEM_COMMA, 0, false},
    {SDLK_MINUS, VK_OEM_MINUS, 0, false},
    {SDLK_PERIOD, VK_OEM_PERIOD, 0, false},
    {SDLK_SLASH, VK_OEM_2, 0, false},
    {SDLK_SEMICOLON, VK_OEM_1, 0, false},
    {SDLK_EQUALS, VK_OEM_PLUS, 0, false},
    {SDLK_LEFTBRACKET, VK_OEM_4, 0, false},
    {SDLK_BACKSLASH, VK_OEM_5, 0, false},
    {SDLK_RIGHTBRACKET, VK_OEM_6, 0, false},
    {SDLK_BACKQUOTE, VK_OEM_3, 0, false},
    {SDLK_LESS, VK_OEM_102, 0, false},
    {SDLK_DELETE, VK_DELETE, 0, true},
    {SDLK_PAUSE, VK_PAUSE, 0, false},
    {SDLK_CANCEL, VK_CANCEL, 0, false},
    {SDLK_KP_0, VK_NUMPAD0, 0, false},
    {SDLK_KP_PERIOD, VK_DECIMAL, 0, false},
    {SDLK_KP_DIVIDE, VK_DIVIDE, 0, true},
    {SDLK_KP_MULTIPLY, VK_MULTIPLY, 0, false},
    {SDLK_KP_MINUS, VK_SUBTRACT, 0, false},
    {SDLK_KP_PLUS, VK_ADD, 0, false},
    {SDLK_KP_ENTER, VK_RETURN, 0, true},
    {SDLK_UP, VK_UP, 0, true},
    {SDLK_DOWN, VK_DOWN, 0, true},
    {SDLK_RIGHT, VK_RIGHT, 0, true},
    {SDLK_LEFT, VK_LEFT, 0, true},
    {SDLK_INSERT, VK_INSERT, 0, true},
    {SDLK_HOME, VK_HOME, 0, true},
    {SDLK_END, VK_END, 0, true},
    {SDLK_PAGEUP, VK_PRIOR, 0, true},
    {SDLK_PAGEDOWN, VK_NEXT, 0, true},
    {SDLK_NUMLOCKCLEAR, VK_NUMLOCK, 0, true},
    {SDLK_CAPSLOCK, VK_CAPITAL, 0, false},
    {SDLK_SCROLLLOCK, VK_SCROLL, 0, false},
    // Windows reports the generic modifier keys; which side is in the scan
    // code (Shift) or the extended flag (Ctrl, Alt).
    {SDLK_LSHIFT, VK_SHIFT, kScanLeftShift, false},
    {SDLK_RSHIFT, VK_SHIFT, kScanRightShift, false},
    {SDLK_LCTRL, VK_CONTROL, 0x1D, false},
    {SDLK_RCTRL, VK_CONTROL, 0x1D, true},
    {SDLK_LALT, VK_MENU, 0x38, false},
    {SDLK_RALT, VK_MENU, 0x38, true},
    {SDLK_LGUI, VK_LWIN, 0, true},
    {SDLK_RGUI, VK_RWIN, 0, true},
    {SDLK_APPLICATION, VK_APPS, 0, true},
    {SDLK_HELP, VK_HELP, 0, false},
    {SDLK_PRINTSCREEN, VK_SNAPSHOT, 0, true},
};

// Uses arithmetic for the ranges and a linear table search for the rest. The row is reset first,
// so range keys carry no scan code or extended flag.
bool findKey(SDL_Keycode key, KeyRow& row) {
    row = KeyRow{key, 0, 0, false};
    if (key >= SDLK_a && key <= SDLK_z) {
        row.virtualKey = 'A' + (key - SDLK_a);
        return true;
    }
    if (key >= SDLK_0 && key <= SDLK_9) {
        row.virtualKey = key;
        return true;
    }
    // SDL's codes for F1 to F12 and F13 to F24 form two separate runs, so each needs its own base.
    if (key >= SDLK_F1 && key <= SDLK_F12) {
        row.virtualKey = VK_F1 + (key - SDLK_F1);
        return true;
    }
    if (key >= SDLK_F13 && key <= SDLK_F24) {
        row.virtualKey = VK_F13 + (key - SDLK_F13);
        return true;
    }
    // SDL places keypad 0 after keypad 9, so 0 has a table row instead. Keypad 3 gives 0x60 + 1 +
    // 2 = 0x63.
    if (key >= SDLK_KP_1 && key <= SDLK_KP_9) {
        row.virtualKey = VK_NUMPAD0 + 1 + (key - SDLK_KP_1);
        return true;
    }
    for (const KeyRow& r : kKeyRows) {
        if (r.sdl == key) {
            row = r;
            return true;
        }
    }
    return false;
}

// Narrowing to 16 unsigned bits keeps a negative x from spilling into the y half: x = -1, y = 2
// gives 0x0002FFFF.
uint32_t pointParam(int x, int y) { return (uint32_t(uint16_t(int16_t(y))) << 16) | uint16_t(int16_t(x)); }

}  // namespace

bool keyMessageFromSdl(int32_t sdlKeycode, bool pressed, bool repeat, KeyMessage& out) {
    KeyRow row;
    if (!findKey(sdlKeycode, row)) return false;
    out.message = pressed ? WM_KEYDOWN : WM_KEYUP;
    out.virtualKey = row.virtualKey;
    // A key being released was down before, so bit 30 is set then too. Right Ctrl gives 0x011D0000
    // when pressed and 0x411D0000 when released.
    out.lParam =
        (row.scanCode << 16) | (row.extended ? kKeyExtendedBit : 0u) | ((repeat || !pressed) ? kKeyRepeatBit : 0u);
    return true;
}

bool mouseButtonMessage(int sdlButton, bool pressed, int x, int y, MouseMessage& out) {
    switch (sdlButton) {
    case SDL_BUTTON_LEFT: out.message = pressed ? WM_LBUTTONDOWN : WM_LBUTTONUP; break;
    case SDL_BUTTON_MIDDLE: out.message = pressed ? WM_MBUTTONDOWN : WM_MBUTTONUP; break;
    case SDL_BUTTON_RIGHT: out.message = pressed ? WM_RBUTTONDOWN : WM_RBUTTONUP; break;
    // Returns before the shared writes below, so out stays unchanged.
    default: return false;
    }
    out.wParam = 0;
    out.lParam = pointParam(x, y);
    return true;
}

MouseMessage mouseWheelMessage(bool forward) {
    MouseMessage m;
    m.message = WM_MOUSEWHEEL;
    // A backward notch is -120, or 0xFF88 in 16 bits, making wParam 0xFF880000.
    int16_t delta = int16_t(forward ? WHEEL_DELTA : -WHEEL_DELTA);
    m.wParam = uint32_t(uint16_t(delta)) << 16;
    return m;
}

}  // namespace platform
