// Switches the live window between windowed and full screen, in this process,
// the way the options menu does.

#include "engine/SettingsFixture.h"

#include "engine/Display.h"
#include "platform/Window.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <chrono>
#include <thread>

namespace {

using DisplaySwitchTest = SettingsTest;

// Pumps window events until the client area has that size.
bool waitForClientSize(int width, int height) {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < end) {
        pumpMessages();
        int w = 0, h = 0;
        platform::windowClientSize(w, h);
        if (w == width && h == height && g_windowSize == Vec2(float(width), float(height))) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

TEST_F(DisplaySwitchTest, FullScreenAndBackKeepTheStoredWindowSize) {
    Display* x = XOpenDisplay(nullptr);
    ASSERT_NE(x, nullptr) << "needs an X display; run the tests under xvfb-run";
    int screenWidth = WidthOfScreen(DefaultScreenOfDisplay(x));
    int screenHeight = HeightOfScreen(DefaultScreenOfDisplay(x));
    XCloseDisplay(x);

    g_config->setInt("screenSize.x", 1000);
    g_config->setInt("screenSize.y", 600);
    ASSERT_TRUE(initDisplay(false));
    EXPECT_TRUE(waitForClientSize(1000, 600));

    g_config->setBool("fullScreen", true);
    applyDisplaySettings();
    EXPECT_TRUE(waitForClientSize(screenWidth, screenHeight));
    EXPECT_EQ(g_config->getInt("screenSize.x", 0), 1000);

    g_config->setBool("fullScreen", false);
    applyDisplaySettings();
    EXPECT_TRUE(waitForClientSize(1000, 600));
    EXPECT_EQ(g_config->getInt("screenSize.x", 0), 1000);
    EXPECT_EQ(g_config->getInt("screenSize.y", 0), 600);
    EXPECT_FALSE(g_quitRequested);
}

}  // namespace
