#pragma once
/// Keyboard state as the frame loop needs it: which keys are held, by engine
/// key code (SDL 1.2 numbering, see platform/KeyMap.h). Window events report
/// presses and releases; `updateInput` runs once per frame after the pump.
/// Main thread only.

#include "platform/KeyMap.h"

/// Held state of every key code; 1 while held.
extern unsigned char g_keyState[platform::kKeyCodeCount];

/// Forgets every held key.
void initInput();
/// Per-frame input update, after the window events of the frame.
void updateInput();
/// A key went down; codes outside the table are ignored.
void keyDown(int keyCode);
/// A key went up; codes outside the table are ignored.
void keyUp(int keyCode);
/// Whether the key is held; false for codes outside the table.
bool isKeyHeld(int keyCode);
