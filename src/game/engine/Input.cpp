#include "engine/Input.h"

#include <cstring>

unsigned char g_keyState[platform::kKeyCodeCount];

namespace {
bool validKey(int keyCode) { return keyCode >= 0 && keyCode < platform::kKeyCodeCount; }
}  // namespace

void initInput() { std::memset(g_keyState, 0, sizeof g_keyState); }

void updateInput() {}

void keyDown(int keyCode) {
    if (validKey(keyCode)) g_keyState[keyCode] = 1;
}

void keyUp(int keyCode) {
    if (validKey(keyCode)) g_keyState[keyCode] = 0;
}

bool isKeyHeld(int keyCode) { return validKey(keyCode) && g_keyState[keyCode] != 0; }
