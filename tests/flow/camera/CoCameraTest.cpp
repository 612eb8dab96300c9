// The level camera: its boxes, move modes, world limits, shake, pan and zoom
// input, the input lock, the ship cycle and the enemy indicators, on levels
// built as the game builds them (1920 x 1080 game area).

#include "flow/camera/CoCamera.h"

#include "engine/Input.h"
#include "engine/InputButtonHandler.h"
#include "engine/PointerTestSupport.h"
#include "object/CoPlacement.h"
#include "render/WoGraphical.h"
#include "ship/ShipTestLevel.h"
#include "ui/CoFocusGroup.h"
#include "ui/CoUiButton.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace shiptest;

const char* const kCamera = "<go name=\"theCamera\"><camera/></go>";

struct CameraLevel : ShipLevel {
    ScopedTestPointer pointer;
    // Without `templs` the templates under "/templs" (the indicators among them) are missing.
    explicit CameraLevel(const std::string& gos = kCamera, bool templs = true) : ShipLevel(gos, false, templs) {
        resetInput();
    }
    ~CameraLevel() { resetInput(); }
    CoCamera* camera() { return go("/theCamera")->co<CoCamera>(); }
    WoGraphical* layer() { return WoGraphical::of(*env, "default"); }
    // One frame as the frame loop runs it: the input with the pointer at the
    // point, then the thinkers.
    void frame(float x = 0.0f, float y = 0.0f) {
        pointer.moveTo(Vec2(x, y));
        env->think(kDt);
        env->m_time += kDt;
    }
    int errorsWith(const std::string& text) {
        int n = 0;
        for (const std::string& line : log.lines("error")) n += line.find(text) != std::string::npos;
        return n;
    }
    float shownHeight() { return layer()->viewportSize().y() / layer()->m_viewScale; }
    float shownMaxY() { return layer()->m_viewCenter.y() + shownHeight() * 0.5f; }
};

TEST(CoCamera, ViewBoxAtAndCurrentScaleTable) {
    CameraLevel level;
    CoCamera* cam = level.camera();
    struct Case {
        ViewBox box;
        float scale;
    } cases[] = {
        {{0, 0, 1920, 1080}, 1.0f},   // the viewport itself
        {{0, 0, 3840, 1080}, 0.5f},   // twice as wide: the width decides
        {{0, 0, 1920, 4320}, 0.25f},  // four times as tall: the height decides
        {{10, 10, 10, 10}, 1080.0f},  // zero size counts as 1 by 1
        {{0, 5, 1920, 5}, 1.0f},      // zero height counts as 1
    };
    for (const Case& c : cases) {
        cam->m_current = c.box;
        EXPECT_FLOAT_EQ(cam->currentScale(), c.scale) << c.box.minX << "," << c.box.maxX << "," << c.box.maxY;
        EXPECT_TRUE(std::isfinite(cam->currentScale()));
    }
    ViewBox b = cam->viewBoxAt(Vec2(100, -300), 0.5f);
    EXPECT_FLOAT_EQ(b.minX, 100 - 1920);
    EXPECT_FLOAT_EQ(b.maxX, 100 + 1920);
    EXPECT_FLOAT_EQ(b.minY, -300 - 1080);
    EXPECT_FLOAT_EQ(b.maxY, -300 + 1080);
}

TEST(CoCamera, ClampViewTable) {
    const Vec2 vp(1920, 1080);
    struct Case {
        Vec2 centre;
        float scale;
        Vec2 wantCentre;
        float wantScale;
    } cases[] = {
        {{0, -1000}, 1.0f, {0, -1000}, 1.0f},                    // inside
        {{0, 0}, 1.0f, {0, 200 - 540}, 1.0f},                    // maxY pulled to 200
        {{0, -6000}, 1.0f, {0, -5500 + 540}, 1.0f},              // minY pushed to -5500
        {{9000, -1000}, 1.0f, {9200 - 960, -1000}, 1.0f},        // right edge
        {{-9000, -1000}, 1.0f, {-9000 + 960, -1000}, 1.0f},      // left edge
        {{0, -1000}, 0.1f, {0, 200 - 2850}, 1080.0f / 5700.0f},  // too tall: exactly 5700 high
        {{-8000, -1000}, 0.05f, {-9000 + 2850 * 16 / 9.0f, 200 - 2850}, 1080.0f / 5700.0f},  // both
    };
    for (const Case& c : cases) {
        Vec2 centre = c.centre;
        float scale = c.scale;
        clampView(centre, scale, vp);
        EXPECT_NEAR(centre.x(), c.wantCentre.x(), 0.05f) << c.centre.x() << "," << c.centre.y() << " " << c.scale;
        EXPECT_NEAR(centre.y(), c.wantCentre.y(), 0.05f) << c.centre.x() << "," << c.centre.y() << " " << c.scale;
        EXPECT_FLOAT_EQ(scale, c.wantScale);
    }
}

TEST(CoCamera, WithoutSetInitialTheBoxesStartFromTheSpacesView) {
    CameraLevel level;
    CoCamera* cam = level.camera();
    // The space starts centred on (960, 540) at scale 1.
    EXPECT_FLOAT_EQ(cam->m_current.minX, 0);
    EXPECT_FLOAT_EQ(cam->m_current.maxX, 1920);
    EXPECT_FLOAT_EQ(cam->m_current.minY, 0);
    EXPECT_FLOAT_EQ(cam->m_current.maxY, 1080);
    EXPECT_FLOAT_EQ(cam->m_target.maxY, 1080);
    level.frame();
    // The limits move only what is shown.
    EXPECT_FLOAT_EQ(level.layer()->m_viewCenter.y(), 200 - 540);
    EXPECT_FLOAT_EQ(cam->m_current.maxY, 1080);
}

TEST(CoCamera, SetInitialBuildsAHalfScaleBoxWhateverTheInitialScale) {
    CameraLevel level(
        "<go name=\"theCamera\"><camera><setInitial>true</setInitial><initialCenter>100, -800</initialCenter>"
        "<initialScale>2</initialScale></camera></go>");
    CoCamera* cam = level.camera();
    EXPECT_FLOAT_EQ(level.layer()->m_viewScale, 2.0f);
    EXPECT_FLOAT_EQ(cam->m_current.minX, 100 - 1920);
    EXPECT_FLOAT_EQ(cam->m_current.maxY, -800 + 1080);
    EXPECT_FLOAT_EQ(cam->currentScale(), 0.5f);
    level.frame();
    EXPECT_FLOAT_EQ(level.layer()->m_viewScale, 0.5f);
}

TEST(CoCamera, MoveModesTable) {
    CameraLevel level;
    CoCamera* cam = level.camera();
    const Vec2 from(0, -2000);
    struct Case {
        int mode;
        float distance;  // the target lies this far right
        float afterOne;  // centre x moved after one update
    } cases[] = {
        {0, 5000, 5000},  // jump
        {1, 5000, 500},   // step: a tenth of the way
        {1, 1000, 200},   // step: at least 200
        {1, 150, 150},    // step: the rest of the way
        // spring: desired 5 x d capped at 4000; accel capped at 20000 per second.
        {2, 5000, 20000 * kDt * kDt},
    };
    for (const Case& c : cases) {
        cam->lookAt(from, 1.0f, 0);
        level.frame();
        cam->lookAt(Vec2(from.x() + c.distance, from.y()), 1.0f, c.mode);
        level.frame();
        EXPECT_NEAR(cam->m_current.centre().x() - from.x(), c.afterOne, 0.01f) << "mode " << c.mode;
        for (int i = 0; i < 600; ++i) level.frame();
        EXPECT_NEAR(cam->m_current.centre().x() - from.x(), c.distance, 1.0f) << "mode " << c.mode;
    }
}

TEST(CoCamera, APanStopsARunningMove) {
    for (int mode : {1, 2}) {
        CameraLevel level;
        CoCamera* cam = level.camera();
        cam->lookAt(Vec2(0, -2000), 1.0f, 0);
        level.frame(500, 500);
        cam->lookAt(Vec2(5000, -2000), 1.0f, mode);
        level.frame(500, 500);
        const float x = cam->m_current.centre().x();
        mouseButtonDown(2);
        level.frame(490, 500);  // drags 10 units left: the view goes 10 right
        EXPECT_EQ(cam->m_moveMode, 0);
        mouseButtonUp(2);
        for (int i = 0; i < 30; ++i) level.frame(490, 500);
        EXPECT_NEAR(cam->m_current.centre().x(), x + 10, 0.01f) << "mode " << mode;
        EXPECT_TRUE(cam->m_userActive);
    }
}

TEST(CoCamera, ZoomingOutPastTheHeightLimitShowsExactly5700) {
    CameraLevel level;
    CoCamera* cam = level.camera();
    cam->lookAt(Vec2(0, -2000), 0.25f, 0);
    level.frame();
    // Out notch by notch until the picture stops changing.
    int notchesPastLimit = 0;
    for (int i = 0; i < 20; ++i) {
        cam->zoomStep(-1);
        level.frame();
        if (cam->m_current.height() > 5700) ++notchesPastLimit;
    }
    EXPECT_FLOAT_EQ(level.shownHeight(), 5700);
    ASSERT_GT(notchesPastLimit, 0);
    // As many notches back in before the picture changes.
    for (int i = 0; i < notchesPastLimit; ++i) {
        EXPECT_FLOAT_EQ(level.shownHeight(), 5700) << i;
        cam->zoomStep(1);
        level.frame();
    }
    EXPECT_LT(level.shownHeight(), 5699);
}

TEST(CoCamera, ThreeNotchesInOneFrameZoomOnceBy2ToThe06) {
    CameraLevel level;
    CoCamera* cam = level.camera();
    cam->lookAt(Vec2(0, -2000), 0.5f, 0);
    level.frame();
    for (int i = 0; i < 3; ++i) cam->zoomStep(1);
    level.frame();
    EXPECT_NEAR(cam->currentScale(), 0.5f * std::pow(2.0f, 0.6f), 1e-4f);
    EXPECT_EQ(cam->m_zoomSteps, 0);
}

TEST(CoCamera, TheShakeMovesOnlyYAndShrinksAsTheViewZoomsIn) {
    float amplitude[2];
    const float scales[2] = {0.5f, 2.0f};
    for (int i = 0; i < 2; ++i) {
        CameraLevel level;
        CoCamera* cam = level.camera();
        cam->lookAt(Vec2(0, -2000), scales[i], 0);
        level.frame();
        cam->shake();
        level.frame();
        EXPECT_FLOAT_EQ(level.layer()->m_viewCenter.x(), 0);
        amplitude[i] = level.layer()->m_viewCenter.y() - (-2000);
        EXPECT_NEAR(amplitude[i], 5 * std::cos(80 * 0.15f) / scales[i], 1e-3f);
        EXPECT_FLOAT_EQ(cam->m_current.centre().y(), -2000);  // the boxes stay
        for (int f = 0; f < 10; ++f) level.frame();
        EXPECT_FLOAT_EQ(level.layer()->m_viewCenter.y(), -2000) << "over after 0.15 s";
    }
    EXPECT_LT(std::fabs(amplitude[1]), std::fabs(amplitude[0]));
}

TEST(CoCamera, LockedInputKeepsNotchesAndTheMouseForAfterTheLock) {
    {
        CameraLevel level;
        CoCamera* cam = level.camera();
        cam->lookAt(Vec2(0, -2000), 1.0f, 0);
        level.frame(500, 500);
        cam->m_inputLocked = true;
        mouseButtonDown(2);
        level.frame(450, 500);
        level.frame(400, 500);
        EXPECT_FLOAT_EQ(cam->m_current.centre().x(), 0);
        EXPECT_FALSE(cam->m_userActive);
        cam->m_inputLocked = false;
        level.frame(400, 500);
        // The whole motion since the lock: 100 units at scale 1.
        EXPECT_NEAR(cam->m_current.centre().x(), 100, 1e-3f);
        EXPECT_TRUE(cam->m_userActive);
    }
    {
        CameraLevel level;
        CoCamera* cam = level.camera();
        cam->lookAt(Vec2(0, -2000), 1.0f, 0);
        level.frame();
        cam->m_inputLocked = true;
        cam->zoomStep(1);
        level.frame();
        cam->zoomStep(1);
        level.frame();
        EXPECT_FLOAT_EQ(cam->currentScale(), 1.0f);
        cam->m_inputLocked = false;
        level.frame();
        // Both notches at once.
        EXPECT_NEAR(cam->currentScale(), std::pow(2.0f, 0.4f), 1e-4f);
    }
}

TEST(CoCamera, ALivePanHolderPansAndADeadOneIsLetGo) {
    CameraLevel level("<go name=\"theCamera\"><camera/></go><go name=\"holder\"/>");
    CoCamera* cam = level.camera();
    cam->lookAt(Vec2(0, -2000), 1.0f, 0);
    level.frame(500, 500);
    cam->m_panHolder = level.go("/holder");
    level.frame(500, 400);
    EXPECT_NEAR(cam->m_current.centre().y(), -1900, 1e-3f);
    level.go("/holder")->kill();
    level.frame(500, 300);
    EXPECT_NEAR(cam->m_current.centre().y(), -1900, 1e-3f);
    EXPECT_EQ(cam->m_panHolder.get(), nullptr);
}

std::string threeShips() {
    return std::string(kCamera) + ship("a", -3000, -100, piece("V", "/core", 0, 0)) +
           ship("b", 500, -100, piece("V", "/core", 0, 0)) + ship("c", 4000, -100, piece("V", "/core", 0, 0));
}

TEST(CoCamera, CycleAdvancesFromShipToShipAndWrapsToTheLeftmost) {
    CameraLevel level(threeShips());
    CoCamera* cam = level.camera();
    cam->lookAt(Vec2(0, -500), 1.0f, 0);
    level.frame();
    const float want[] = {500, 4000, -3000, 500};
    for (float x : want) {
        cam->cycleShips();
        EXPECT_FLOAT_EQ(cam->m_target.centre().x(), x);
        EXPECT_FLOAT_EQ(cam->m_target.centre().y(), 200);
        EXPECT_EQ(cam->m_moveMode, 1);
    }
}

TEST(CoCamera, AMissingIndicatorTemplateIsReportedOnceAndTheCameraGoesOn) {
    CameraLevel level(threeShips() + "<go name=\"hud\"><focusGroup/></go>", false);
    CoCamera* cam = level.camera();
    cam->setFocusGroup(level.go("/hud"));
    cam->m_indicatorsOn = true;
    cam->lookAt(Vec2(500, -500), 1.0f, 0);
    for (int i = 0; i < 5; ++i) level.frame();
    EXPECT_EQ(level.errorsWith("enemy indicator \"/templs/ship/enemyIndicator/right\" is missing"), 1);
    EXPECT_EQ(level.errorsWith("enemy indicator \"/templs/ship/enemyIndicator/left\" is missing"), 1);
    EXPECT_EQ(cam->m_rightIndicator.get(), nullptr);
    EXPECT_FLOAT_EQ(level.layer()->m_viewCenter.x(), 500);
}

}  // namespace

namespace {

TEST(CoCamera, AnIndicatorClickMovesTheViewToTheShipWithItsTopAt200) {
    CameraLevel level(threeShips() + "<go name=\"hud\"><focusGroup/></go>");
    CoCamera* cam = level.camera();
    cam->setFocusGroup(level.go("/hud"));
    cam->m_indicatorsOn = true;
    cam->lookAt(Vec2(500, -500), 1.0f, 0);
    level.frame();
    ASSERT_TRUE(cam->m_rightIndicator);
    ASSERT_TRUE(cam->m_leftIndicator);
    EXPECT_EQ(cam->m_rightIndicator->getParent(), level.go("/hud"));
    cam->m_rightIndicator->co<CoUiButton>()->m_clickEvent->fire();
    for (int i = 0; i < 120; ++i) level.frame();
    EXPECT_FLOAT_EQ(level.layer()->m_viewCenter.x(), 4000);
    EXPECT_FLOAT_EQ(level.shownMaxY(), 200);
    // Out of the way once no ship lies beyond; off when switched off.
    EXPECT_FALSE(cam->m_rightIndicator);
    cam->m_indicatorsOn = false;
    level.frame();
    EXPECT_FALSE(cam->m_leftIndicator);
}

}  // namespace

namespace {

float leftIndicatorX(bool withLeftBar) {
    const std::string bar = withLeftBar ? "<go name=\"bar\"><builderLeftBar/></go>" : "";
    CameraLevel level(threeShips() + "<go name=\"hud\"><focusGroup/></go>" + bar);
    CoCamera* cam = level.camera();
    cam->setFocusGroup(level.go("/hud"));
    cam->m_indicatorsOn = true;
    cam->lookAt(Vec2(500, -500), 1.0f, 0);
    level.frame();
    if (!cam->m_leftIndicator) return -1.0f;
    return cam->m_leftIndicator->co<CoPlacement>()->getTransform().getPosition().x();
}

// The left indicator stands clear of the builder's left bar while it is up.
TEST(CoCamera, TheLeftIndicatorMovesClearOfTheBuildersLeftBar) {
    EXPECT_FLOAT_EQ(leftIndicatorX(false), 0.0f);
    EXPECT_FLOAT_EQ(leftIndicatorX(true), 0.19f * 1920.0f);
}

}  // namespace

namespace {

TEST(CoCamera, AnEndedLevelFreesTheCameraWithWhatItHeld) {
    CameraLevel level(threeShips() + "<go name=\"hud\"><focusGroup/></go><go name=\"holder\"/>");
    CoCamera* cam = level.camera();
    cam->setFocusGroup(level.go("/hud"));
    cam->m_indicatorsOn = true;
    cam->m_panHolder = level.go("/holder");
    cam->lookAt(Vec2(500, -500), 1.0f, 0);
    level.frame();
    ASSERT_TRUE(cam->m_rightIndicator);
    ASSERT_TRUE(cam->m_zoomInHandler);
    WeakPtr<GameObject> cameraObject(level.go("/theCamera"));
    WeakPtr<Component> camera(cam);
    WeakPtr<GameObject> hud(level.go("/hud"));
    WeakPtr<GameObject> holder(level.go("/holder"));
    WeakPtr<GameObject> indicator(cam->m_rightIndicator.get());
    level.env->destroyAllObjects();
    level.env = new Env(level.templates.get());
    EXPECT_FALSE(cameraObject);
    EXPECT_FALSE(camera);
    EXPECT_FALSE(hud);
    EXPECT_FALSE(holder);
    EXPECT_FALSE(indicator);
}

// The key bindings the camera makes in a focus group are the group's: once
// the groups are cleared, a level let go of without being ended still frees
// the camera instead of the camera and its bindings holding each other.
TEST(CoCamera, ItsKeyBindingsDoNotKeepItAlive) {
    CameraLevel level(std::string(kCamera) + "<go name=\"hud\"><focusGroup/></go>");
    GameObject* hudObject = level.go("/hud");
    // The level's input reset took the group off the stack; a HUD put up
    // later has its own on it.
    hudObject->co<CoFocusGroup>()->start(0);
    CoCamera* cam = level.camera();
    cam->setFocusGroup(hudObject);
    ASSERT_TRUE(cam->m_zoomInHandler);
    WeakPtr<GameObject> cameraObject(level.go("/theCamera"));
    WeakPtr<GameObject> hud(hudObject);
    resetInput();
    level.env = new Env(level.templates.get());
    EXPECT_FALSE(cameraObject);
    EXPECT_FALSE(hud);
}

}  // namespace

namespace {

TEST(CoCamera, TheLimitsHoldForEveryViewportShape) {
    const Vec2 viewports[] = {{1920, 1080}, {1280, 720}, {1000, 1000}, {800, 1200}};
    for (const Vec2& vp : viewports) {
        // Far out, far down and far left: exactly 5700 high, the top at 200, the left edge at -9000.
        Vec2 centre(-20000, -9000);
        float scale = 0.01f;
        clampView(centre, scale, vp);
        const ViewBox b = viewBoxAt(centre, scale, vp);
        EXPECT_NEAR(b.height(), 5700, 0.05f) << vp.x() << "x" << vp.y();
        EXPECT_NEAR(b.maxY, 200, 0.05f) << vp.x() << "x" << vp.y();
        EXPECT_NEAR(b.minY, -5500, 0.05f) << vp.x() << "x" << vp.y();
        EXPECT_NEAR(b.minX, -9000, 0.05f) << vp.x() << "x" << vp.y();
        // Close in at the right end: the scale stays, the right edge is 9200.
        centre = Vec2(20000, -1000);
        scale = 2.0f;
        clampView(centre, scale, vp);
        EXPECT_FLOAT_EQ(scale, 2.0f);
        EXPECT_NEAR(viewBoxAt(centre, scale, vp).maxX, 9200, 0.01f) << vp.x() << "x" << vp.y();
    }
}

}  // namespace
