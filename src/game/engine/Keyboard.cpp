/*
 * Turns Windows virtual keys into engine key codes and reports presses and releases to the input
 * side. A message enters at `onKeyMessage`, which has `translateKey` settle the side of a modifier
 * and then look the key up in a table built on the first call. Nothing is remembered from one
 * message to the next, so a release gives the same code as its press only when both carry the same
 * key and side bits.
 */
#include "engine/Keyboard.h"

#include "engine/Input.h"
#include "platform/KeyMap.h"

using namespace platform;

namespace {

// SDL 1.2 key symbols that are not their own character.
enum : int {
    kSymClear = 12,
    kSymPause = 19,
    kSymDelete = 127,
    kSymKp0 = 256,
    kSymKpPeriod = 266,
    // Names without a number count on from the one above: divide is 267, plus is 270. Inserting or
    // moving a name shifts those after it, up to the next explicit number.
    kSymKpDivide,
    kSymKpMultiply,
    kSymKpMinus,
    kSymKpPlus,
    kSymUp = 273,
    kSymDown,
    kSymRight,
    kSymLeft,
    kSymInsert,
    kSymHome,
    kSymEnd,
    kSymPageUp,
    kSymPageDown,
    kSymF1 = 282,
    kSymNumLock = 300,
    kSymCapsLock,
    kSymScrollLock,
    kSymRShift,
    kSymLShift,
    kSymRCtrl,
    kSymLCtrl,
    kSymRAlt,
    kSymLAlt,
    kSymRMeta,
    kSymLMeta,
    kSymLSuper,
    kSymRSuper,
    kSymMode,
    kSymCompose,
    kSymHelp,
    kSymPrint,
    kSymSysReq,
    kSymBreak,
    kSymMenu,
};

// Virtual key -> SDL 1.2 key symbol, as SDL 1.2's Windows key map has it.
struct KeyTable {
    // Zero-filled, so a virtual key that the constructor does not set reads as 0, no mapping.
    int sym[kKeyCodeCount] = {};

    KeyTable() {
        sym[VK_BACK] = 8;
        sym[VK_TAB] = 9;
        sym[VK_CLEAR] = kSymClear;
        sym[VK_RETURN] = 13;
        sym[VK_PAUSE] = kSymPause;
        sym[VK_ESCAPE] = 27;
        sym[VK_SPACE] = ' ';
        sym[VK_OEM_7] = '\'';
        sym[VK_OEM_COMMA] = ',';
        sym[VK_OEM_MINUS] = '-';
        sym[VK_OEM_PERIOD] = '.';
        sym[VK_OEM_2] = '/';
        for (int d = 0; d <= 9; ++d) sym['0' + d] = '0' + d;
        sym[VK_OEM_1] = ';';
        sym[VK_OEM_PLUS] = '=';
        sym[VK_OEM_4] = '[';
        sym[VK_OEM_5] = '\\';
        sym[VK_OEM_102] = '<';
        sym[VK_OEM_6] = ']';
        sym[VK_OEM_3] = '`';
        sym[VK_OEM_8] = '`';
        for (int c = 0; c < 26; ++c) sym['A' + c] = 'a' + c;
        sym[VK_DELETE] = kSymDelete;

        for (int n = 0; n <= 9; ++n) sym[VK_NUMPAD0 + n] = kSymKp0 + n;
        sym[VK_DECIMAL] = kSymKpPeriod;
        sym[VK_DIVIDE] = kSymKpDivide;
        sym[VK_MULTIPLY] = kSymKpMultiply;
        sym[VK_SUBTRACT] = kSymKpMinus;
        sym[VK_ADD] = kSymKpPlus;

        sym[VK_UP] = kSymUp;
        sym[VK_DOWN] = kSymDown;
        sym[VK_RIGHT] = kSymRight;
        sym[VK_LEFT] = kSymLeft;
        sym[VK_INSERT] = kSymInsert;
        sym[VK_HOME] = kSymHome;
        sym[VK_END] = kSymEnd;
        sym[VK_PRIOR] = kSymPageUp;
        sym[VK_NEXT] = kSymPageDown;

        // F1 to F15 become 282 to 296; later function keys stay 0.
        for (int f = 0; f < 15; ++f) sym[VK_F1 + f] = kSymF1 + f;

        sym[VK_NUMLOCK] = kSymNumLock;
        sym[VK_CAPITAL] = kSymCapsLock;
        sym[VK_SCROLL] = kSymScrollLock;
        sym[VK_RSHIFT] = kSymRShift;
        sym[VK_LSHIFT] = kSymLShift;
        sym[VK_RCONTROL] = kSymRCtrl;
        sym[VK_LCONTROL] = kSymLCtrl;
        sym[VK_RMENU] = kSymRAlt;
        sym[VK_LMENU] = kSymLAlt;
        sym[VK_RWIN] = kSymRSuper;
        sym[VK_LWIN] = kSymLSuper;

        sym[VK_HELP] = kSymHelp;
        sym[VK_SNAPSHOT] = kSymPrint;
        sym[VK_CANCEL] = kSymBreak;
        sym[VK_APPS] = kSymMenu;
    }
};

// Has to include the generic VK_MENU, because `onKeyMessage` passes the key as it arrived, not the
// side chosen in `translateKey`.
bool isAltKey(int virtualKey) { return virtualKey == VK_MENU || virtualKey == VK_LMENU || virtualKey == VK_RMENU; }

}  // namespace

int translateKey(int virtualKey, uint32_t lParam) {
    // The table has no entries for the generic Ctrl, Shift and Alt codes, so without this step
    // they would give 0. Shift with the left key's scan code gives 304, with any other scan code
    // 303.
    switch (virtualKey) {
    case VK_CONTROL: virtualKey = (lParam & kKeyExtendedBit) ? VK_RCONTROL : VK_LCONTROL; break;
    case VK_SHIFT: virtualKey = keyScanCode(lParam) == kScanLeftShift ? VK_LSHIFT : VK_RSHIFT; break;
    case VK_MENU: virtualKey = VK_LMENU; break;
    default: break;
    }
    // Must come before the lookup: it keeps the index inside the table.
    if (virtualKey < 0 || virtualKey >= kKeyCodeCount) return 0;
    static const KeyTable table;
    return table.sym[virtualKey];
}

bool onKeyMessage(unsigned message, int virtualKey, uint32_t lParam) {
    if (message == WM_KEYDOWN || message == WM_SYSKEYDOWN) {
        // Tested for key-down only: Windows marks the key as previously down in every key-up, so
        // the same test there would lose releases.
        if (lParam & kKeyRepeatBit) return false;
        keyDown(translateKey(virtualKey, lParam));
    } else if (message == WM_KEYUP || message == WM_SYSKEYUP) {
        keyUp(translateKey(virtualKey, lParam));
    } else {
        return false;
    }
    return isAltKey(virtualKey);
}
