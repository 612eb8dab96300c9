#include "SettingsFixture.h"

#include "engine/Display.h"

#include <gtest/gtest.h>

namespace {

struct LetterboxCase {
    float w, h;
    float x, y, width, height, pixelScale;
};

TEST(LetterboxTest, FitsTheGameAreaAt16To9) {
    const LetterboxCase cases[] = {
        {1920, 1200, 0, 60, 1920, 1080, 1.0f},     // too tall: bars above and below
        {2560, 1080, 320, 0, 1920, 1080, 1.0f},    // too wide: bars left and right
        {1280, 720, 0, 0, 1280, 720, 0.6666667f},  // exactly 16:9: no bars
        {1920, 1080, 0, 0, 1920, 1080, 1.0f},
        {640, 480, 0, 60, 640, 360, 0.33333334f},         // the smallest window
        {1001, 562, 0, 0, 999.11108f, 562, 0.52037036f},  // a 1.9-pixel excess: position truncated to 0
    };
    for (const LetterboxCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        Letterbox box = computeLetterbox(c.w, c.h);
        EXPECT_FLOAT_EQ(box.pos.x(), c.x);
        EXPECT_FLOAT_EQ(box.pos.y(), c.y);
        EXPECT_FLOAT_EQ(box.size.x(), c.width);
        EXPECT_FLOAT_EQ(box.size.y(), c.height);
        EXPECT_FLOAT_EQ(box.pixelScale, c.pixelScale);
    }
}

using SetScreenSizeTest = SettingsTest;

TEST_F(SetScreenSizeTest, SetsViewportAndBothPixelScales) {
    setScreenSize(Vec2(1920, 1200));
    EXPECT_EQ(g_windowSize, Vec2(1920, 1200));
    EXPECT_EQ(g_viewportPos, Vec2(0, 60));
    EXPECT_EQ(g_viewportSize, Vec2(1920, 1080));
    setScreenSize(Vec2(1280, 720));
    for (int i = 0; i < 2; ++i) {
        EXPECT_FLOAT_EQ(g_pixelScale[i], 0.6666667f);
        EXPECT_FLOAT_EQ(g_invPixelScale[i], 1.5f);
        EXPECT_FLOAT_EQ(g_viewportPos[i], 0);
    }
}

TEST_F(SetScreenSizeTest, WindowedSizeIsStoredFullScreenIsNot) {
    g_config->setBool("fullScreen", false);
    setScreenSize(Vec2(1000, 700));
    EXPECT_EQ(g_config->getInt("screenSize.x", 0), 1000);
    EXPECT_EQ(g_config->getInt("screenSize.y", 0), 700);
    EXPECT_NE(settingsFile().find("<x>1000</x>"), std::string::npos) << settingsFile();

    g_config->setBool("fullScreen", true);
    setScreenSize(Vec2(1920, 1080));
    EXPECT_EQ(g_windowSize, Vec2(1920, 1080));
    EXPECT_EQ(g_config->getInt("screenSize.x", 0), 1000);
    EXPECT_EQ(g_config->getInt("screenSize.y", 0), 700);
}

TEST_F(SetScreenSizeTest, EmptyClientAreaKeepsTheLastLetterboxAndStoredSize) {
    setScreenSize(Vec2(2560, 1080));
    for (float size : {0.0f, -1.0f}) {
        setScreenSize(Vec2(size, size));
        setScreenSize(Vec2(2560, size));
        setScreenSize(Vec2(size, 1080));
        EXPECT_EQ(g_windowSize, Vec2(2560, 1080));
        EXPECT_FLOAT_EQ(g_viewportPos.x(), 320);
        EXPECT_FLOAT_EQ(g_pixelScale.x(), 1.0f);
        EXPECT_FLOAT_EQ(g_invPixelScale.x(), 1.0f);
        EXPECT_EQ(g_config->getInt("screenSize.x", 0), 2560);
        EXPECT_EQ(g_config->getInt("screenSize.y", 0), 1080);
    }
}

}  // namespace
