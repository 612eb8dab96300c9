#include "engine/Display.h"

#include "engine/EngError.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "platform/Window.h"

#include <string>

float g_windowSize[2] = {0, 0};
float g_viewportPos[2] = {0, 0};
float g_viewportSize[2] = {0, 0};
const int g_gameSize[2] = {1920, 1080};
float g_pixelScale[2] = {1, 1};
float g_invPixelScale[2] = {1, 1};
bool g_quitRequested = false;

namespace {

const float kWideRatio = 1.7777778f;  // 16:9
const float kTallRatio = 0.5625f;     // 9:16

// Display settings. Until the settings store exists these are the defaults
// and nothing is stored.
bool settingFullScreen() { return false; }
void settingScreenSize(int& w, int& h) {
    w = 1280;
    h = 720;
}
void storeScreenSize(int, int) {}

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
    void onClientResized(int width, int height) override { setScreenSize(float(width), float(height)); }
    void onKey(int keyCode, bool pressed) override {
        if (pressed) {
            keyDown(keyCode);
        } else {
            keyUp(keyCode);
        }
    }
};

}  // namespace

Letterbox computeLetterbox(float w, float h) {
    Letterbox box;
    box.size[0] = w;
    box.size[1] = h;
    float ratio = w / h;
    if (ratio > kWideRatio) {
        float excess = w - kWideRatio * h;
        box.pos[0] = float(int(excess * 0.5f));
        box.size[0] = w - excess;
    } else if (ratio < kWideRatio) {
        float excess = h - kTallRatio * w;
        box.pos[1] = float(int(excess * 0.5f));
        box.size[1] = h - excess;
    }
    box.pixelScale = box.size[0] / float(g_gameSize[0]);
    return box;
}

void setScreenSize(float w, float h) {
    // A minimised window reports no area; keep the last letterbox rather than
    // divide by zero, and keep the stored size.
    if (!(w > 0 && h > 0)) return;
    g_windowSize[0] = w;
    g_windowSize[1] = h;
    Letterbox box = computeLetterbox(w, h);
    for (int i = 0; i < 2; ++i) {
        g_viewportPos[i] = box.pos[i];
        g_viewportSize[i] = box.size[i];
        g_pixelScale[i] = box.pixelScale;
        g_invPixelScale[i] = 1.0f / box.pixelScale;
    }
    if (!settingFullScreen()) storeScreenSize(int(w), int(h));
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
    g_windowSize[0] = float(desc.width);
    g_windowSize[1] = float(desc.height);

    platform::WindowResult result = platform::openWindow(desc);
    if (!result.ok) {
        engError(formatMessage("Create window failed: %s", result.error.c_str()));
        return false;
    }
    if (!result.multisampled) {
        logChannelMessage("startup", "no 4x multisample format, using a plain one: %s",
                          result.fallbackReason.c_str());
    }

    // The window may not have the size asked for (a small display, a window
    // manager); the letterbox follows what it got.
    int w = 0, h = 0;
    platform::windowClientSize(w, h);
    setScreenSize(float(w), float(h));
    return true;
}

void applyDisplaySettings() {
    bool fullScreen = settingFullScreen();
    int x, y, w, h;
    wantedWindowSize(fullScreen, x, y, w, h);
    g_windowSize[0] = float(w);
    g_windowSize[1] = float(h);
    if (!fullScreen) {
        // Windowed: keep the stored client size, just off the screen corner.
        x = 80;
        y = 80;
    }
    platform::setWindowGeometry(fullScreen, x, y, w, h);
}

void pumpMessages() {
    DisplayEvents events;
    platform::pumpEvents(events);
}

void swapBuffers() { platform::swapBuffers(); }
