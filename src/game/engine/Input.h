#pragma once
/// Input actions: game code never asks for a key, it asks for named actions
/// ("buildSelect", "cameraZoomIn") — whether one is held this frame
/// (`isButtonDown`), and, through `InputButtonHandler`s in focus groups, to be
/// told of each press and release. A fixed table binds actions to keys and
/// mouse buttons; several rows may name one action, which is then held while
/// any of its rows is.
///
/// Key codes are SDL 1.2 key symbols (0 to 322; 323 = no key), which
/// `translateKey` (Keyboard.h) makes of the window's virtual keys. Mouse
/// buttons are 1 left, 2 middle, 3 right, 4 wheel forward, 5 wheel back.
///
/// Presses and releases arrive while the window's messages are handled
/// (`keyDown`, `mouseButtonDown`, ...); each is dispatched at once to the top
/// focus group, which queues events for its handlers, and the queue is
/// delivered at the end of the frame's `updateInput`. Held states are rebuilt
/// by `updateInput` only, so they stay the same for the whole frame.
/// Main thread only.

#include "core/Matrix.h"
#include "platform/KeyMap.h"

#include <cstdint>
#include <string>
#include <vector>

/// One row of the binding table.
struct ButtonBinding {
    const char* action;  ///< the action the row holds
    int key;             ///< key code, or kNoKey
    int mouseButton;     ///< mouse button 1 to 5, or kNoMouseButton
};

constexpr int kNoKey = platform::kKeyCodeCount;
constexpr int kNoMouseButton = -1;

/// The fixed binding table, in table order.
const std::vector<ButtonBinding>& buttonBindings();

/// Held state of every key code; 1 while down. Set by `keyDown`/`keyUp`.
extern unsigned char g_keyState[platform::kKeyCodeCount];
/// Bit (button - 1) is set while that mouse button is down.
extern uint32_t g_mouseButtons;

/// Start-up: clears every key and action state.
void initInput();
/// Names the attached joypads in the log, the first time only. Nothing on the
/// first screen reads a pad, so the frame loop calls this once a picture is up
/// instead of start-up starting the joystick subsystem before it.
void logJoypads();
/// Once per frame after the window's messages (and once at start-up): rebuilds
/// the held actions from the keys and mouse buttons, reads the pointer, then
/// delivers the queued events in order and empties the queue.
void updateInput();

/// A key went down: stores it and reports a press of every action bound to it,
/// in table order. Codes outside 0 to 322 are ignored.
void keyDown(int keyCode);
/// A key went up: the same with a release.
void keyUp(int keyCode);
/// A mouse button (1 to 32) went down: sets its bit and reports a press of
/// every action bound to it. Other numbers are ignored.
void mouseButtonDown(int button);
/// A mouse button went up: clears its bit and reports a release.
void mouseButtonUp(int button);
/// The same for a button that went down or up at a known point (game
/// units): while its handlers are called, `mousePos` gives that point rather
/// than where the frame finds the pointer.
void mouseButtonDownAt(int button, const Vec2& gamePoint);
void mouseButtonUpAt(int button, const Vec2& gamePoint);

/// Whether the action is held this frame; false for a name in no row.
bool isButtonDown(const std::string& action);
/// The pointer in game units, as read by this frame's `updateInput`; inside
/// a button's handlers, where that button went down or up when known.
Vec2 mousePos();
/// Test seam: whether TARNWING_INPUT_TRACE asked for the input trace (read by
/// `initInput`); components that act on input may add their own trace lines
/// on channel "input".
bool inputTraceEnabled();
/// Whether the key is down right now; false for codes outside the table.
bool isKeyHeld(int keyCode);
/// How often the player has acted so far: each key press, each mouse button
/// press (a wheel step is one) and each `updateInput` that found the pointer
/// somewhere else than the last one did. Only changes of the
/// count mean anything: screens that wait for the player compare it with the
/// value they saw last. `resetInput` sets it back to 0.
unsigned inputActivity();

/// Forgets every key, button, held action, queued event, focus group, global
/// handler and cursor object: a clean input state for tests.
void resetInput();
/// Lets go of the killed objects the input still holds: dead focus groups
/// anywhere in the stack, dead global handlers and dead cursor objects. Run
/// after a level's objects are destroyed, so they go with their environment.
void releaseDeadInputObjects();

/// Events waiting for delivery, in order (for tests).
size_t pendingInputEvents();
