#include "engine/Display.h"

#include "core/EngError.h"
#include "core/Log.h"
#include "core/Strings.h"
#include "engine/Config.h"
#include "engine/Keyboard.h"
#include "engine/Mouse.h"
#include "object/contracts/Services.h"
#include "platform/Window.h"

#include <algorithm>
#include <cmath>
#include <string>

Vec2 g_windowSize;
Vec2 g_viewportPos;
Vec2 g_viewportSize;
const Matrix<int, 2, 1> g_gameSize(1920, 1080);
Vec2 g_pixelScale(1, 1);
Vec2 g_invPixelScale(1, 1);
bool g_quitRequested = false;

namespace {

const float kWideRatio = 1.7777778f;  // 16:9
const float kTallRatio = 0.5625f;     // 9:16

bool settingFullScreen() { return g_config->getBool("fullScreen", false); }
void settingScreenSize(int& w, int& h) {
    w = g_config->getInt("screenSize.x", 1280);
    h = g_config->getInt("screenSize.y", 720);
    clampScreenSize(w, h);
}

// The size the window should have: the primary display in full screen, else
// the stored size.
void wantedWindowSize(bool fullScreen, int& x, int& y, int& w, int& h) {
    x = y = 0;
    if (fullScreen && platform::primaryScreenBounds(x, y, w, h)) return;
    x = y = 0;
    settingScreenSize(w, h);
}

class DisplayEvents : public platform::WindowEventHandler {
public:
    void onCloseRequested() override { g_quitRequested = true; }
    void onClientResized(int width, int height) override { setScreenSize(Vec2(float(width), float(height))); }
    void onKeyMessage(const platform::KeyMessage& m) override { ::onKeyMessage(m.message, m.virtualKey, m.lParam); }
    void onMouseMessage(const platform::MouseMessage& m) override { ::onMouseMessage(m.message, m.wParam, m.lParam); }
    void onPointerInClient(bool inside) override { setCursorInClient(inside); }
};

}  // namespace

void clampScreenSize(int& width, int& height) {
    int maxWidth = kMaxScreenSide, maxHeight = kMaxScreenSide;
    int x, y, screenWidth, screenHeight;
    if (platform::primaryScreenBounds(x, y, screenWidth, screenHeight) && screenWidth > 0 && screenHeight > 0) {
        maxWidth = std::max(std::min(screenWidth, kMaxScreenSide), kMinScreenWidth);
        maxHeight = std::max(std::min(screenHeight, kMaxScreenSide), kMinScreenHeight);
    }
    const int w = std::min(std::max(width, kMinScreenWidth), maxWidth);
    const int h = std::min(std::max(height, kMinScreenHeight), maxHeight);
    // Sizes below the floor are raised quietly, as they always were.
    if (width > maxWidth || height > maxHeight) {
        logLine("startup", formatMessage("stored screen size %dx%d is larger than the display can show; using %dx%d",
                                         width, height, w, h)
                               .c_str());
    }
    width = w;
    height = h;
}

Letterbox computeLetterbox(float w, float h) {
    Letterbox box;
    box.size = Vec2(w, h);
    float ratio = w / h;
    if (ratio > kWideRatio) {
        float excess = w - kWideRatio * h;
        // Whole pixels; floor, not a cast to int, which overflows on a huge window.
        box.pos[0] = std::floor(excess * 0.5f);
        box.size[0] = w - excess;
    } else if (ratio < kWideRatio) {
        float excess = h - kTallRatio * w;
        box.pos[1] = std::floor(excess * 0.5f);
        box.size[1] = h - excess;
    }
    box.pixelScale = box.size.x() / float(g_gameSize.x());
    return box;
}

void setScreenSize(const Vec2& size) {
    // A minimised window reports no area; keep the last letterbox rather than
    // divide by zero, and keep the stored size.
    if (!(size.x() > 0 && size.y() > 0)) return;
    g_windowSize = size;
    Letterbox box = computeLetterbox(size.x(), size.y());
    g_viewportPos = box.pos;
    g_viewportSize = box.size;
    g_pixelScale = Vec2(box.pixelScale, box.pixelScale);
    g_invPixelScale = Vec2(1.0f / box.pixelScale, 1.0f / box.pixelScale);
    if (!settingFullScreen()) {
        // Bounded before the conversion: a float beyond int's range has no int value.
        g_config->setInt("screenSize.x", int(std::min(size.x(), float(kMaxScreenSide))));
        g_config->setInt("screenSize.y", int(std::min(size.y(), float(kMaxScreenSide))));
    }
    services().pixelScaleChanged();
}

bool initDisplay(bool show) {
    logLine("startup", "registerWndClass");
    std::string error;
    if (!platform::initVideo(error)) {
        engError(formatMessage("Register window class failed: %s", error.c_str()));
        return false;
    }

    logLine("startup", "createWindow");
    bool fullScreen = settingFullScreen();
    platform::WindowDesc desc;
    desc.title = "Tarnwing";
    wantedWindowSize(fullScreen, desc.x, desc.y, desc.width, desc.height);
    desc.borderless = fullScreen;
    desc.show = show;
    g_windowSize = Vec2(float(desc.width), float(desc.height));

    platform::WindowResult result = platform::openWindow(desc);
    if (!result.ok) {
        engError(formatMessage("Create window failed: %s", result.error.c_str()));
        return false;
    }
    if (!result.multisampled) {
        logChannelMessage("startup", "no 4x multisample format, using a plain one: %s", result.fallbackReason.c_str());
    }

    // The window may not have the size asked for (a small display, a window
    // manager); the letterbox follows what it got.
    int w = 0, h = 0;
    platform::windowClientSize(w, h);
    setScreenSize(Vec2(float(w), float(h)));
    return true;
}

void applyDisplaySettings() {
    bool fullScreen = settingFullScreen();
    int x, y, w, h;
    wantedWindowSize(fullScreen, x, y, w, h);
    g_windowSize = Vec2(float(w), float(h));
    if (!fullScreen) {
        // Windowed: keep the stored client size, just off the screen corner,
        // but never so far that an edge leaves the display (a window as large
        // as a small display would lose its right and bottom 80 pixels).
        x = y = 80;
        int sx, sy, sw, sh;
        if (platform::primaryScreenBounds(sx, sy, sw, sh)) {
            x = std::max(sx, std::min(sx + x, sx + sw - w));
            y = std::max(sy, std::min(sy + y, sy + sh - h));
        }
    }
    platform::setWindowGeometry(fullScreen, x, y, w, h);
}

void pumpMessages() {
    // Keeps the system arrow off while the game draws its own pointer.
    updateSystemCursor();
    DisplayEvents events;
    platform::pumpEvents(events);
}

void swapBuffers() { platform::swapBuffers(); }
