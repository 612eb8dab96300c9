#pragma once
/// The engine numbers keys as SDL 1.2 key symbols (0 to 322; printable keys
/// by their lower-case character, F1 = 282 ... F15 = 296, arrows 273 to 276,
/// modifiers 303 to 312). This maps the OS layer's key codes onto them.

#include <cstdint>

namespace platform {

/// Number of engine key codes; 323 itself means "no key".
constexpr int kKeyCodeCount = 323;

/// The engine key code of an SDL2 key code, or 0 when the key has none.
int translateKey(int32_t sdlKeycode);

}  // namespace platform
