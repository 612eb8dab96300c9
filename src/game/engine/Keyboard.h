#pragma once
/// The keyboard side of the window procedure: key messages (virtual key and
/// lParam, see platform/KeyMap.h) become engine key codes, the SDL 1.2 key
/// symbols the binding table uses, and go to `keyDown`/`keyUp`.
/// Main thread only.

#include <cstdint>

/// The engine key code of a virtual key. Ctrl and Shift are split into left
/// and right (Ctrl by the extended-key bit, Shift by the scan code); either
/// Alt gives left Alt (308). The rest go through a table that maps virtual
/// keys as SDL 1.2 did on Windows; 0 for a key without a mapping.
int translateKey(int virtualKey, uint32_t lParam);

/// Handles WM_KEYDOWN, WM_SYSKEYDOWN, WM_KEYUP and WM_SYSKEYUP: an
/// auto-repeated key-down is ignored; otherwise the translated key is reported
/// down or up. True (no default processing, so Alt opens no system menu) for
/// the Alt keys; false for every other key and message.
bool onKeyMessage(unsigned message, int virtualKey, uint32_t lParam);
