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

TEST_F(DisplaySwitchTest, FullScreenAndBackKeepTheStoredWindowSizeOnTheDisplay) {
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

    // Windowed again, the window stands just off the corner while it fits
    // there, else as near it as the display's edges allow: one as large as
    // the display would otherwise lose its right and bottom edges.
    struct Case {
        int width, height, x, y;
    };
    const Case cases[] = {
        {1000, 600, 80, 80}, {screenWidth, screenHeight, 0, 0}, {screenWidth - 40, screenHeight - 30, 40, 30}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        g_config->setInt("screenSize.x", c.width);
        g_config->setInt("screenSize.y", c.height);
        g_config->setBool("fullScreen", true);
        applyDisplaySettings();
        EXPECT_TRUE(waitForClientSize(screenWidth, screenHeight));
        g_config->setBool("fullScreen", false);
        applyDisplaySettings();
        EXPECT_TRUE(waitForClientSize(c.width, c.height));
        int wx = -1, wy = -1;
        platform::windowPosition(wx, wy);
        EXPECT_EQ(wx, c.x);
        EXPECT_EQ(wy, c.y);
    }
}

}  // namespace
