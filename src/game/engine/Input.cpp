#include "engine/Input.h"

#include "core/EngError.h"
#include "core/Log.h"
#include "core/Strings.h"
#include "engine/InputButtonHandler.h"
#include "engine/InputFocusGroup.h"
#include "engine/Joypad.h"
#include "engine/Mouse.h"
#include "object/Env.h"
#include "object/GameObject.h"
#include "platform/Pointer.h"

#include <cstdlib>
#include <cstring>
#include <map>

unsigned char g_keyState[platform::kKeyCodeCount];
uint32_t g_mouseButtons = 0;

namespace {

std::map<std::string, bool> g_buttonStates;
InputEventQueue g_eventQueue;
// Beside each queued event: whether its button went down or up at a known
// point, and that point in game units.
std::vector<std::pair<bool, Vec2>> g_eventPoints;
Vec2 g_mousePos(0, 0);
unsigned g_activity = 0;
// The pointer's last window position, in pixels: game units would move with
// the viewport when the window is resized, which is no act of the player.
bool g_pointerSeen = false;
int g_pointerX = 0;
int g_pointerY = 0;

// Test seam: with TARNWING_INPUT_TRACE set, every key and button change is
// logged on channel "input" with the frame number and the level clock, so a
// test driving the real window can see what the input did to the simulation.
bool g_trace = false;
int g_frame = 0;

bool validKey(int keyCode) { return keyCode >= 0 && keyCode < platform::kKeyCodeCount; }
bool validButton(int button) { return button >= 1 && button <= 32; }

void trace(const char* what, int code, bool pressed) {
    if (!g_trace) return;
    float time = g_currentEnv ? g_currentEnv->m_time : 0.0f;
    Vec2 pointer = cursorGamePos();
    logLine("input", formatMessage("%s %d %s frame %d time %.4f pointer %.1f %.1f", what, code, pressed ? "down" : "up",
                                   g_frame, double(time), double(pointer.x()), double(pointer.y()))
                         .c_str());
}

// Hands the action's press or release to the top focus group, which queues
// its handlers' events; with no group nobody hears it.
void report(const char* action, bool pressed, const Vec2* at = nullptr) {
    if (InputFocusGroup* top = topFocusGroup()) top->dispatch(action, pressed, g_eventQueue);
    g_eventPoints.resize(g_eventQueue.size(), std::make_pair(at != nullptr, at ? *at : Vec2(0, 0)));
}

void reportKey(int keyCode, bool pressed) {
    for (const ButtonBinding& row : buttonBindings()) {
        if (row.key == keyCode) report(row.action, pressed);
    }
}

void reportMouseButton(int button, bool pressed, const Vec2* at) {
    for (const ButtonBinding& row : buttonBindings()) {
        if (row.mouseButton == button) report(row.action, pressed, at);
    }
}

void notePointerMove() {
    int x = 0, y = 0;
    if (!platform::pointerClientPos(x, y)) return;
    if (g_pointerSeen && (x != g_pointerX || y != g_pointerY)) ++g_activity;
    g_pointerSeen = true;
    g_pointerX = x;
    g_pointerY = y;
}

void deliverEvents() {
    // Taken out first: a callback may press or release something, and what it
    // reports is delivered with the next frame's events.
    InputEventQueue queue;
    queue.swap(g_eventQueue);
    std::vector<std::pair<bool, Vec2>> points;
    points.swap(g_eventPoints);
    // A button is heard where it went down or up: by the time a slow frame
    // reads the pointer, a quick press-and-drag has carried it elsewhere, and
    // the press would land on whatever lies there instead.
    const Vec2 now = g_mousePos;
    for (size_t i = 0; i < queue.size(); ++i) {
        InputButtonHandler& handler = *queue[i].first;
        if (handler.isDead() || !handler.owner()->isActive()) continue;
        g_mousePos = i < points.size() && points[i].first ? points[i].second : now;
        handler.call(queue[i].second);
    }
    g_mousePos = now;
}

}  // namespace

const std::vector<ButtonBinding>& buttonBindings() {
    static const std::vector<ButtonBinding> table = {
        {"buildLeft", 97, kNoMouseButton},        // A
        {"buildRight", 100, kNoMouseButton},      // D
        {"buildUp", 119, kNoMouseButton},         // W
        {"buildDown", 115, kNoMouseButton},       // S
        {"buildLeft", 276, kNoMouseButton},       // Left
        {"buildRight", 275, kNoMouseButton},      // Right
        {"buildUp", 273, kNoMouseButton},         // Up
        {"buildDown", 274, kNoMouseButton},       // Down
        {"buildSelect", 106, 1},                  // J
        {"buildSelect", 13, kNoMouseButton},      // Return
        {"buildCancel", 120, kNoMouseButton},     // X
        {"buildAlt", 107, 3},                     // K
        {"buildAutoRivet", 32, kNoMouseButton},   // Space
        {"buildStartMenu", 27, kNoMouseButton},   // Escape
        {"cutsceneSkip", 27, kNoMouseButton},     // Escape
        {"buildStart", 109, kNoMouseButton},      // M
        {"buildRivetMode", 116, kNoMouseButton},  // T
        {"villageJump", 106, kNoMouseButton},     // J
        {"fire", 106, 1},                         // J
        {"mousePan", kNoKey, 2},
        {"recall", 120, 3},                              // X
        {"knock", 107, kNoMouseButton},                  // K
        {"board", 108, 2},                               // L
        {"cameraZoomIn", 112, 4},                        // P
        {"cameraZoomOut", 108, 5},                       // L
        {"levelSelectPrev", 112, 4},                     // P
        {"levelSelectNext", 108, 5},                     // L
        {"editorGrab", 103, kNoMouseButton},             // G
        {"editorSelectToggleMod", 304, kNoMouseButton},  // left Shift
        {"buildGrabModSelect", 304, kNoMouseButton},     // left Shift
        {"buildModMultiGrab", 308, kNoMouseButton},      // left Alt
        {"buildModDelete", 306, kNoMouseButton},         // left Ctrl
        {"buildModMultiGrab", 307, kNoMouseButton},      // right Alt
        {"buildModDelete", 305, kNoMouseButton},         // right Ctrl
        {"buildNewPieceMenu", 32, kNoMouseButton},       // Space
        {"buildCancel", 27, kNoMouseButton},             // Escape
        {"cameraCycle", 9, kNoMouseButton},              // Tab
        {"buildGrab", 49, kNoMouseButton},               // 1
        {"restartLevel", 290, kNoMouseButton},           // F9
        {"buildModEnemyEdit", 292, kNoMouseButton},      // F11
        {"buildModClone", 303, kNoMouseButton},          // right Shift
        {"editorUndo", 122, kNoMouseButton},             // Z
        {"editorRedo", 121, kNoMouseButton},             // Y
        {"cheatShop", 283, kNoMouseButton},              // F2
        {"cheatSelectWinLevel", 306, kNoMouseButton},    // left Ctrl
        {"cheatRealLevelSelect", 289, kNoMouseButton},   // F8
        {"buildRotate", 279, 3},                         // End
    };
    return table;
}

void initInput() {
    g_trace = std::getenv("TARNWING_INPUT_TRACE") != nullptr;
    std::memset(g_keyState, 0, sizeof g_keyState);
    for (auto& state : g_buttonStates) state.second = false;
}

void logJoypads() {
    static bool logged = false;
    if (logged) return;
    logged = true;
    enumerateJoypads();
    for (int i = 0; i < joypadCount(); ++i)
        logLine("input", formatMessage("joypad: %s", joypadName(i).c_str()).c_str());
}

void updateInput() {
    ++g_frame;
    for (auto& state : g_buttonStates) state.second = false;
    for (const ButtonBinding& row : buttonBindings()) {
        if (row.key != kNoKey && g_keyState[row.key]) g_buttonStates[row.action] = true;
    }
    g_mousePos = cursorGamePos();
    notePointerMove();
    for (const ButtonBinding& row : buttonBindings()) {
        if (row.mouseButton != kNoMouseButton && (g_mouseButtons & (1u << (row.mouseButton - 1)))) {
            g_buttonStates[row.action] = true;
        }
    }
    deliverEvents();
}

void keyDown(int keyCode) {
    if (!validKey(keyCode)) return;
    g_keyState[keyCode] = 1;
    ++g_activity;
    trace("key", keyCode, true);
    reportKey(keyCode, true);
}

void keyUp(int keyCode) {
    if (!validKey(keyCode)) return;
    g_keyState[keyCode] = 0;
    trace("key", keyCode, false);
    reportKey(keyCode, false);
}

namespace {

void buttonChange(int button, bool down, const Vec2* at) {
    if (!validButton(button)) return;
    if (down) {
        g_mouseButtons |= 1u << (button - 1);
        ++g_activity;
    } else {
        g_mouseButtons &= ~(1u << (button - 1));
    }
    trace("button", button, down);
    reportMouseButton(button, down, at);
}

}  // namespace

void mouseButtonDown(int button) { buttonChange(button, true, nullptr); }

void mouseButtonUp(int button) { buttonChange(button, false, nullptr); }

void mouseButtonDownAt(int button, const Vec2& gamePoint) { buttonChange(button, true, &gamePoint); }

void mouseButtonUpAt(int button, const Vec2& gamePoint) { buttonChange(button, false, &gamePoint); }

bool isButtonDown(const std::string& action) {
    auto it = g_buttonStates.find(action);
    return it != g_buttonStates.end() && it->second;
}

Vec2 mousePos() { return g_mousePos; }

bool inputTraceEnabled() { return g_trace; }

bool isKeyHeld(int keyCode) { return validKey(keyCode) && g_keyState[keyCode] != 0; }

unsigned inputActivity() { return g_activity; }

void resetInput() {
    std::memset(g_keyState, 0, sizeof g_keyState);
    g_mouseButtons = 0;
    g_buttonStates.clear();
    g_eventQueue.clear();
    g_eventPoints.clear();
    g_mousePos = Vec2(0, 0);
    g_activity = 0;
    g_pointerSeen = false;
    clearFocusGroups();
    resetMouse();
}

void releaseDeadInputObjects() {
    dropDeadFocusGroups();
    dropDeadCursorObjects();
}

size_t pendingInputEvents() { return g_eventQueue.size(); }
