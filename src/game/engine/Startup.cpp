/*
 * Brings the engine up in a fixed order and then runs the main loop. gameMain starts the console,
 * settles the frame rate and its period, and creates the render manager before initEngine sets up
 * screen size, clock, input and display. The shader is created only after that succeeds, and a
 * failed display ends the program with a failure code.
 */
#include "engine/Startup.h"

#include "engine/Clock.h"
#include "engine/ConsoleLogImpl.h"
#include "engine/Display.h"
#include "engine/EngError.h"
#include "engine/FrameLoop.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "render/RenderManager.h"

#include <GL/glew.h>
#include <IL/il.h>

#include <algorithm>
#include <cstdlib>

namespace {

// Start-up settings. Until the settings store exists these are the defaults.
int settingMaxFrameRate() { return kDefaultFrameRate; }
bool settingMouseControl() { return true; }
void settingScreenSize(int& w, int& h) {
    h = 720;
    w = 1280;
}

}  // namespace

void initCoreServices() {
    static bool done = false;
    if (done) return;
    done = true;
    consoleStart();
}

// Returns a rate of at least 1: a setting of 1 passes unchanged, while 0 or -5 is logged and
// replaced by the default.
int checkedFrameRate(int setting) {
    if (setting >= 1) return setting;
    // The frame wait divides by the rate and the step is its reciprocal.
    logLine("startup", formatMessage("maxFrameRate %d is below 1; running at %d", setting, kDefaultFrameRate).c_str());
    return kDefaultFrameRate;
}

bool initEngine(bool show) {
    logLine("startup", "begin");
    g_mouseControl = settingMouseControl();

    int width = 0, height = 0;
    settingScreenSize(width, height);
    // Raises each side to at least 640 by 480; 1280 by 720 passes unchanged.
    width = std::max(width, 640);
    height = std::max(height, 480);
    setScreenSize(float(width), float(height));

    logLine("startup", "time");
    clockInit();
    logLine("startup", "input");
    initInput();
    logLine("startup", "display");
    if (!initDisplay(show)) return false;

    glEnable(GL_TEXTURE_2D);
    // The input state must be valid before the first frame.
    updateInput();
    // GLEW loads its function pointers from the current GL context, so this has to follow
    // initDisplay.
    glewInit();
    ilInit();

    GLint maxTextureSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTextureSize);
    logChannelMessage("startup", "max texture size %d", int(maxTextureSize));
    return true;
}

int gameMain() {
    initCoreServices();

    g_maxFrameRate = checkedFrameRate(settingMaxFrameRate());
    g_framePeriod = 1.0f / float(g_maxFrameRate);

    RenderManager::create();
    if (!initEngine(true)) return EXIT_FAILURE;
    g_renderManager->createShader();

    mainLoop();
    return EXIT_SUCCESS;
}
