#pragma once
/// The system mouse pointer over the game's window: where it is, capturing
/// it while a button is held, and showing or hiding it. Main thread only.

#include <optional>
#include <utility>

namespace platform {

/// The pointer position relative to the top-left corner of the window's client
/// area, in client pixels (the units of `windowClientSize`); outside the client
/// area too. False, with (0, 0), when there is no window.
bool pointerClientPos(int& x, int& y);

/// Test seam: while set, `pointerClientPos` answers this position (true),
/// window or not, so scripted tests move the pointer the game reads.
/// std::nullopt restores the real pointer.
void setPointerClientPosForTest(std::optional<std::pair<int, int>> position);

/// While captured, the window keeps receiving the mouse's events when the
/// pointer leaves it (a drag that ends outside still reports its release).
void setMouseCapture(bool capture);

/// Shows or hides the system pointer.
void setSystemCursorVisible(bool visible);
/// Whether the system pointer is shown.
bool systemCursorVisible();

}  // namespace platform
