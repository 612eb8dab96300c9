#pragma once
/// The engine's input code reads keyboard and mouse input as Win32 window
/// messages: a key message carries a virtual-key code and an lParam whose bits
/// 16-23 are the scan code, bit 24 the extended-key flag and bit 30 the
/// previous key state (set on auto-repeat); a mouse message is a button
/// message, or a wheel message whose wParam high word is the signed delta.
/// This file names those messages and codes and turns SDL2's key and mouse
/// events into them, so the engine translates them the same way on every OS.
///
/// Scan codes are filled in for the modifier keys only: the engine tells left
/// from right Shift by them and reads them nowhere else.

#include <cstdint>

namespace platform {

/// Number of engine key codes (SDL 1.2 key symbols); 323 itself means "no key".
constexpr int kKeyCodeCount = 323;

// Window messages of the keyboard and the mouse.
constexpr unsigned WM_KEYDOWN = 0x0100;
constexpr unsigned WM_KEYUP = 0x0101;
constexpr unsigned WM_SYSKEYDOWN = 0x0104;
constexpr unsigned WM_SYSKEYUP = 0x0105;
constexpr unsigned WM_MOUSEFIRST = 0x0200;
constexpr unsigned WM_MOUSEMOVE = 0x0200;
constexpr unsigned WM_LBUTTONDOWN = 0x0201;
constexpr unsigned WM_LBUTTONUP = 0x0202;
constexpr unsigned WM_LBUTTONDBLCLK = 0x0203;
constexpr unsigned WM_RBUTTONDOWN = 0x0204;
constexpr unsigned WM_RBUTTONUP = 0x0205;
constexpr unsigned WM_RBUTTONDBLCLK = 0x0206;
constexpr unsigned WM_MBUTTONDOWN = 0x0207;
constexpr unsigned WM_MBUTTONUP = 0x0208;
constexpr unsigned WM_MBUTTONDBLCLK = 0x0209;
constexpr unsigned WM_MOUSEWHEEL = 0x020A;
constexpr unsigned WM_XBUTTONDOWN = 0x020B;
constexpr unsigned WM_XBUTTONUP = 0x020C;
constexpr unsigned WM_MOUSEHWHEEL = 0x020E;

/// One notch of the mouse wheel, in wheel-delta units.
constexpr int WHEEL_DELTA = 120;

/// Bits of a key message's lParam.
constexpr uint32_t kKeyExtendedBit = 1u << 24;
constexpr uint32_t kKeyRepeatBit = 1u << 30;
constexpr uint32_t keyScanCode(uint32_t lParam) { return (lParam >> 16) & 0xFF; }

/// Win32 virtual-key codes.
enum VirtualKey : int {
    VK_CANCEL = 0x03,
    VK_BACK = 0x08,
    VK_TAB = 0x09,
    VK_CLEAR = 0x0C,
    VK_RETURN = 0x0D,
    VK_SHIFT = 0x10,
    VK_CONTROL = 0x11,
    VK_MENU = 0x12,
    VK_PAUSE = 0x13,
    VK_CAPITAL = 0x14,
    VK_ESCAPE = 0x1B,
    VK_SPACE = 0x20,
    VK_PRIOR = 0x21,
    VK_NEXT = 0x22,
    VK_END = 0x23,
    VK_HOME = 0x24,
    VK_LEFT = 0x25,
    VK_UP = 0x26,
    VK_RIGHT = 0x27,
    VK_DOWN = 0x28,
    VK_SNAPSHOT = 0x2C,
    VK_INSERT = 0x2D,
    VK_DELETE = 0x2E,
    VK_HELP = 0x2F,
    // '0' to '9' and 'A' to 'Z' are their own virtual keys.
    VK_LWIN = 0x5B,
    VK_RWIN = 0x5C,
    VK_APPS = 0x5D,
    VK_NUMPAD0 = 0x60,
    VK_NUMPAD9 = 0x69,
    VK_MULTIPLY = 0x6A,
    VK_ADD = 0x6B,
    VK_SUBTRACT = 0x6D,
    VK_DECIMAL = 0x6E,
    VK_DIVIDE = 0x6F,
    VK_F1 = 0x70,
    VK_F12 = 0x7B,
    VK_F13 = 0x7C,
    VK_F15 = 0x7E,
    VK_F24 = 0x87,
    VK_NUMLOCK = 0x90,
    VK_SCROLL = 0x91,
    VK_LSHIFT = 0xA0,
    VK_RSHIFT = 0xA1,
    VK_LCONTROL = 0xA2,
    VK_RCONTROL = 0xA3,
    VK_LMENU = 0xA4,
    VK_RMENU = 0xA5,
    VK_OEM_1 = 0xBA,     ///< ';' on a US keyboard
    VK_OEM_PLUS = 0xBB,  ///< '='
    VK_OEM_COMMA = 0xBC,
    VK_OEM_MINUS = 0xBD,
    VK_OEM_PERIOD = 0xBE,
    VK_OEM_2 = 0xBF,  ///< '/'
    VK_OEM_3 = 0xC0,  ///< '`' (back-quote)
    VK_OEM_4 = 0xDB,  ///< '['
    VK_OEM_5 = 0xDC,  ///< '\'
    VK_OEM_6 = 0xDD,  ///< ']'
    VK_OEM_7 = 0xDE,  ///< '\''
    VK_OEM_8 = 0xDF,
    VK_OEM_102 = 0xE2,  ///< the extra key of ISO keyboards ('<')
};

/// Scan codes that tell the two Shift keys apart.
constexpr uint32_t kScanLeftShift = 0x2A;
constexpr uint32_t kScanRightShift = 0x36;

struct KeyMessage {
    unsigned message = 0;  ///< WM_KEYDOWN or WM_KEYUP
    int virtualKey = 0;
    uint32_t lParam = 0;
};

struct MouseMessage {
    unsigned message = 0;  ///< a button message or WM_MOUSEWHEEL
    uint32_t wParam = 0;   ///< wheel: the signed delta in the high word
    uint32_t lParam = 0;   ///< client x in the low word, y in the high word
};

/// The key message of an SDL2 key event, false when the key has no virtual key.
bool keyMessageFromSdl(int32_t sdlKeycode, bool pressed, bool repeat, KeyMessage& out);

/// The message of an SDL2 mouse button (1 left, 2 middle, 3 right) going down
/// or up at a client point; false for other buttons, which have none here.
bool mouseButtonMessage(int sdlButton, bool pressed, int x, int y, MouseMessage& out);

/// One wheel notch: forward (away from the user) when `forward`, else back.
MouseMessage mouseWheelMessage(bool forward);

}  // namespace platform
