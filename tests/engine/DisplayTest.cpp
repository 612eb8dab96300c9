#include "SettingsFixture.h"

#include "LogCapture.h"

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

// Stored sizes the display cannot show are brought within the floor and the
// ceiling (no display is open here, so the ceiling is the fixed one), with a
// log line; a stored text beyond int's range reads as its bound.
TEST_F(SetScreenSizeTest, StoredSizesAreClampedToWhatTheDisplayCanShow) {
    struct Case {
        const char *x, *y;
        int width, height;
        bool logged;
    } cases[] = {
        {"1280", "720", 1280, 720, false},
        {"600", "400", 640, 480, false},  // the floor, raised quietly as always
        {"16384", "16384", 16384, 16384, false},
        {"16385", "720", 16384, 720, true},
        {"1280", "2147483647", 1280, 16384, true},
        {"99999999999", "99999999999", 16384, 16384, true},
        {"-99999999999", "wide", 640, 480, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << " x " << c.y);
        g_config->setString("screenSize.x", c.x);
        g_config->setString("screenSize.y", c.y);
        int width = g_config->getInt("screenSize.x", 1280);
        int height = g_config->getInt("screenSize.y", 720);
        LogCapture log("startup");
        clampScreenSize(width, height);
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(height, c.height);
        EXPECT_EQ(log.saw("larger than the display can show"), c.logged);
    }
}

// A client size beyond int's range has no int value; what is stored stays within the ceiling.
TEST_F(SetScreenSizeTest, HugeClientSizeIsStoredWithinTheCeiling) {
    setScreenSize(Vec2(1e11f, 3e9f));
    EXPECT_EQ(g_config->getInt("screenSize.x", 0), kMaxScreenSide);
    EXPECT_EQ(g_config->getInt("screenSize.y", 0), kMaxScreenSide);
}

}  // namespace
