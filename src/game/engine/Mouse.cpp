#include "engine/Mouse.h"

#include "core/EngError.h"
#include "engine/Display.h"
#include "engine/Input.h"
#include "engine/contracts/CursorArt.h"
#include "object/Component.h"
#include "object/GameObject.h"
#include "platform/KeyMap.h"
#include "platform/Pointer.h"

#include <algorithm>
#include <vector>

using namespace platform;

int g_mouseCaptureCount = 0;
bool g_cursorInClient = false;

namespace {

int g_cursorCounter = 0;
// A cursor object is the pointer over the client area.
bool g_cursorObjectShown = false;

void applySystemCursor() { setSystemCursorVisible(g_cursorCounter >= 0 && !g_cursorObjectShown); }

std::vector<StrongPtr<GameObject>>& cursorStack() {
    // Never freed: it holds game objects, which must not be destroyed during
    // the program's static teardown.
    static auto* s = new std::vector<StrongPtr<GameObject>>();
    return *s;
}

// The client point a button message carries: x in the low word, y in the
// high word, each signed (a captured pointer may be outside the window).
Vec2 messagePoint(uint32_t lParam) {
    return windowToGame(Vec2(float(int16_t(lParam & 0xffffu)), float(int16_t(lParam >> 16))));
}

// `at`: where the button went, when the message says.
void buttonDown(int button, const Vec2* at) {
    if (g_mouseCaptureCount++ <= 0) setMouseCapture(true);
    if (at) {
        mouseButtonDownAt(button, *at);
    } else {
        mouseButtonDown(button);
    }
}

void buttonUp(int button, const Vec2* at) {
    if (--g_mouseCaptureCount <= 0) setMouseCapture(false);
    if (at) {
        mouseButtonUpAt(button, *at);
    } else {
        mouseButtonUp(button);
    }
}

}  // namespace

bool onMouseMessage(unsigned message, uint32_t wParam, uint32_t lParam) {
    const Vec2 at = messagePoint(lParam);
    switch (message) {
    case WM_LBUTTONDOWN: buttonDown(1, &at); return true;
    case WM_LBUTTONUP: buttonUp(1, &at); return true;
    case WM_MBUTTONDOWN: buttonDown(2, &at); return true;
    case WM_MBUTTONUP: buttonUp(2, &at); return true;
    case WM_RBUTTONDOWN: buttonDown(3, &at); return true;
    case WM_RBUTTONUP: buttonUp(3, &at); return true;
    case WM_MOUSEWHEEL: {
        // A wheel notch carries no point: it is heard where the frame finds the pointer.
        int button = int16_t(wParam >> 16) > 0 ? 4 : 5;
        buttonDown(button, nullptr);
        buttonUp(button, nullptr);
        return true;
    }
    default: return false;
    }
}

Vec2 windowToGame(const Vec2& pixel) {
    // A minimised window has no viewport yet; there is no game point to give.
    if (!(g_viewportSize.x() > 0 && g_viewportSize.y() > 0)) return Vec2(0, 0);
    return Vec2(float(g_gameSize.x()) * (pixel.x() - g_viewportPos.x()) / g_viewportSize.x(),
                float(g_gameSize.y()) * (pixel.y() - g_viewportPos.y()) / g_viewportSize.y());
}

Vec2 gameToWindow(const Vec2& game) {
    return Vec2(game.x() / float(g_gameSize.x()) * g_viewportSize.x() + g_viewportPos.x(),
                game.y() / float(g_gameSize.y()) * g_viewportSize.y() + g_viewportPos.y());
}

Vec2 cursorGamePos() {
    int x = 0, y = 0;
    if (!pointerClientPos(x, y)) return Vec2(0, 0);
    return windowToGame(Vec2(float(x), float(y)));
}

void showCursor(bool show) {
    g_cursorCounter += show ? 1 : -1;
    applySystemCursor();
}

int cursorDisplayCount() { return g_cursorCounter; }

void pushCursorObject(GameObject* object) {
    if (!object) return;
    if (CursorArt* art = object->findComponentImplementing<CursorArt>()) art->hideCursorArt();
    cursorStack().push_back(StrongPtr<GameObject>(object));
}

void dropDeadCursorObjects() {
    std::vector<StrongPtr<GameObject>>& stack = cursorStack();
    // Asked every frame: nothing is built while every object lives.
    if (std::none_of(stack.begin(), stack.end(), [](const StrongPtr<GameObject>& o) { return o->isDead(); })) return;
    std::vector<StrongPtr<GameObject>> live;
    for (const StrongPtr<GameObject>& o : stack) {
        if (!o->isDead()) live.push_back(o);
    }
    stack.swap(live);
}

GameObject* cursorObject() {
    dropDeadCursorObjects();
    std::vector<StrongPtr<GameObject>>& stack = cursorStack();
    for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
        if ((*it)->isActive()) return it->get();
    }
    return nullptr;
}

bool applyCursorObject() {
    GameObject* object = cursorObject();
    if (!object) return false;
    if (!object->findComponentImplementing<CursorArt>())
        engError("Requested missing component implementing CursorArt on the cursor object");
    return true;
}

void updateSystemCursor() {
    g_cursorObjectShown = g_cursorInClient && applyCursorObject();
    applySystemCursor();
}

void drawCursorObject() {
    if (!g_cursorInClient) return;
    GameObject* object = cursorObject();
    if (!object) return;
    if (CursorArt* art = object->findComponentImplementing<CursorArt>()) art->drawCursorArt(mousePos());
}

void setCursorInClient(bool inside) { g_cursorInClient = inside; }

void resetMouse() {
    if (g_mouseCaptureCount > 0) setMouseCapture(false);
    g_mouseCaptureCount = 0;
    g_cursorInClient = false;
    g_cursorObjectShown = false;
    cursorStack().clear();
    applySystemCursor();
}
