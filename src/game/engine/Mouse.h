#pragma once
/// The mouse side of the window procedure and the pointer: mouse messages
/// (see platform/KeyMap.h) become mouse-button presses and releases, window
/// pixels convert to the 1920 by 1080 game area through the letterbox
/// (Display.h), and a stack of cursor objects names the game object the game
/// draws as its pointer. Main thread only.

#include "core/Matrix.h"

#include <cstdint>

class GameObject;

/// Buttons held down, counted: the mouse is captured while it is above 0.
extern int g_mouseCaptureCount;
/// The pointer was over the client area at the last enter or leave.
extern bool g_cursorInClient;

/// Handles the button and wheel messages: left, middle and right go down and
/// up as buttons 1, 2 and 3; a wheel notch forward is a click (down, then up)
/// of button 4, backward of button 5. The first button down captures the
/// mouse and the last one up releases it. True when handled; moves, double
/// clicks and other messages are not.
bool onMouseMessage(unsigned message, uint32_t wParam, uint32_t lParam);

/// A client pixel to a game point, through the viewport.
Vec2 windowToGame(const Vec2& pixel);
/// A game point to a client pixel.
Vec2 gameToWindow(const Vec2& game);
/// Where the system pointer is, in game units; (0, 0) without a window.
Vec2 cursorGamePos();

/// The system pointer's display counter, as Win32 keeps it: each call adds
/// one (show) or takes one away (hide); the pointer shows while it is 0 or
/// more and no cursor object stands in for it (`updateSystemCursor`).
void showCursor(bool show);
/// The display counter as the `showCursor` calls so far left it (0 at start).
int cursorDisplayCount();

/// Hides the object's art (its first component that implements `CursorArt`;
/// none, nothing to hide), so it draws only as the game's pointer, and pushes
/// it on the cursor-object stack.
void pushCursorObject(GameObject* object);
/// Drops dead objects from the stack, then gives the last active one, or null.
GameObject* cursorObject();
/// Drops dead objects from the stack.
void dropDeadCursorObjects();
/// True when there is a cursor object; it must have `CursorArt` (a missing
/// one is reported through `engError`). The window keeps the system arrow from
/// reappearing over the client area while this is true.
bool applyCursorObject();
/// Once per pumped frame: over the client area, while `applyCursorObject`
/// is true, the system arrow is hidden so that only the game's pointer shows;
/// otherwise the display counter decides.
void updateSystemCursor();

/// Once per drawn frame, after the scene: draws the cursor object's art at
/// the frame's pointer position (`mousePos`). Nothing while the pointer is
/// outside the client area or no cursor object shows.
void drawCursorObject();

/// The pointer entered or left the client area.
void setCursorInClient(bool inside);
/// Releases the capture and clears the counters and the cursor-object stack.
void resetMouse();
