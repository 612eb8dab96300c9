// The automatic battle camera: the pieces' bounds it frames, the framing
// rules at the fixed scale 0.35, the arrow towards an enemy out of view, and
// the frames it leaves alone, on levels built as the game builds them (1920
// x 1080 game area, so half the framed view is 2742.857 units wide).

#include "flow/camera/CoCameraGameAuto.h"

#include "engine/Input.h"
#include "engine/PointerTestSupport.h"
#include "render/CoTextRender.h"
#include "render/WoGraphical.h"
#include "ship/ShipTestLevel.h"
#include "weapons/CoGunManager.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace shiptest;

const float kHalfW = 1920 * 2.857143f * 0.5f;

// The player's ship "blue" of team 0 at (0, -1000), its core a 40 x 40 plate,
// a camera, the automatic camera and `more`.
std::string battle(const std::string& more) {
    return "<go name=\"theCamera\"><camera/></go><go name=\"auto\"><cameraGameAuto/></go>" +
           ship("blue", 0, -1000,
                "<gunManager/><teamOwned><teamId>0</teamId></teamOwned>" + piece("V", "/core", 0, 0)) +
           more;
}

// Enemy "red" of team 1 at (x, y), its pieces at the offsets.
std::string enemy(float x, float y, std::initializer_list<float> offsets = {0.0f}) {
    std::string body = "<teamOwned><teamId>1</teamId></teamOwned>";
    int i = 0;
    for (float dx : offsets) body += piece("P" + std::to_string(i++), "/core", dx, 0);
    return ship("red", x, y, body);
}

struct AutoLevel : ShipLevel {
    ScopedTestPointer pointer;
    explicit AutoLevel(const std::string& gos, bool templs = true) : ShipLevel(battle(gos), false, templs) {
        resetInput();
    }
    ~AutoLevel() { resetInput(); }
    CoCamera* camera() { return go("/theCamera")->co<CoCamera>(); }
    CoCameraGameAuto* autoCam() { return go("/auto")->co<CoCameraGameAuto>(); }
    WoGraphical* layer() { return WoGraphical::of(*env, "default"); }
    void aimAt(const std::string& path) { go("/blue")->co<CoGunManager>()->m_target = go(path); }
    void frame(float x = 0.0f, float y = 0.0f) {
        pointer.moveTo(Vec2(x, y));
        env->think(kDt);
        env->m_time += kDt;
    }
    // The arrow's point in the world.
    Vec2 arrowWorldPoint() {
        return WoGraphical::of(*env, "ui")->pointToSpace("default", positionOf(autoCam()->m_arrow.get()));
    }
    std::string arrowLabel() { return autoCam()->m_arrow->findChild("textLabel")->co<CoTextRender>()->getText(); }
};

TEST(CoCameraGameAuto, PiecesBoundsCountConnectedPiecesAndBrokenOnesForTwoSeconds) {
    AutoLevel level(enemy(1000, -1000, {0, 400}));
    ViewBox b = piecesBounds(level.go("/red"));
    EXPECT_FLOAT_EQ(b.minX, 980);
    EXPECT_FLOAT_EQ(b.maxX, 1420);
    EXPECT_FLOAT_EQ(b.minY, -1020);
    EXPECT_FLOAT_EQ(b.maxY, -980);
    level.env->m_time = 10.0f;
    level.pieceOf("/red.P1")->disconnect();
    struct Case {
        float after;
        float maxX;
    } cases[] = {{1.9f, 1420}, {2.0f, 1420}, {2.1f, 1020}};
    for (const Case& c : cases) {
        level.env->m_time = 10.0f + c.after;
        EXPECT_FLOAT_EQ(piecesBounds(level.go("/red")).maxX, c.maxX) << c.after << " s after";
    }
    EXPECT_TRUE(piecesBounds(level.go("/theCamera")).isEmpty()) << "no pieces";
}

TEST(CoCameraGameAuto, FramingTable) {
    struct Case {
        const char* what;
        std::string enemyShip;
        float wantX;  // the camera's new target centre x
        bool union_;  // centred on the union (else at the player's height)
    } cases[] = {
        // The union [-20, 2020] is narrower than the view minus 1000: centred.
        {"near right", enemy(2000, -1400), 1000, true},
        // Further right: the player's left edge stays 500 inside the view.
        {"far right", enemy(6000, -1400), -20 - 500 + kHalfW, false},
        {"far left", enemy(-6000, -1400), 20 + 500 - kHalfW, false},
        // Level with the player on the left (E.minX = P.minX), reaching far
        // right: the left-hand rule centres on the union, where the right-hand
        // rule would have held the player 500 inside.
        {"level, reaching right", enemy(0, -1400, {0, 6000}), 3000, true},
    };
    for (const Case& c : cases) {
        AutoLevel level(c.enemyShip);
        level.aimAt("/red.P0");
        level.frame();
        const Vec2 centre = level.camera()->m_target.centre();
        EXPECT_NEAR(centre.x(), c.wantX, 0.01f) << c.what;
        EXPECT_NEAR(centre.y(), c.union_ ? -1200.0f : -1000.0f, 0.01f) << c.what;
        EXPECT_FALSE(level.autoCam()->m_firstFrame) << c.what;
    }
}

TEST(CoCameraGameAuto, TheFirstFramingPlacesTheViewAtOnceAndTheScaleIs035) {
    AutoLevel level(enemy(2000, -1000));
    level.go("/theCamera")->setActive(false);  // what the automatic camera writes stays
    level.aimAt("/red.P0");
    EXPECT_TRUE(level.autoCam()->m_firstFrame);
    level.frame();
    EXPECT_FLOAT_EQ(level.layer()->m_viewCenter.x(), 1000);
    EXPECT_FLOAT_EQ(level.layer()->m_viewScale, 0.35f);
    level.layer()->m_viewCenter = Vec2(-300, -1000);
    level.frame();
    EXPECT_FLOAT_EQ(level.layer()->m_viewCenter.x(), -300) << "only the first framing moves the view";
}

TEST(CoCameraGameAuto, TheArrowStandsAtTheEdgeTowardsTheEnemyWithItsDistance) {
    struct Case {
        const char* what;
        float enemyX;
        float arrowX;  // world x of the arrow; NaN: no arrow
        const char* label;
    } cases[] = {
        {"right, on the edge", kHalfW + 250 + 20, kHalfW, "2m"},
        {"right, far", kHalfW + 1000 + 20, kHalfW, "10m"},
        {"left, 200 inside", -kHalfW - 250 - 20, -kHalfW + 200, "2m"},
        {"in view", kHalfW - 100, std::nanf(""), ""},
    };
    for (const Case& c : cases) {
        AutoLevel level(enemy(c.enemyX, -1000));
        level.go("/theCamera")->setActive(false);
        level.aimAt("/red.P0");
        level.frame();  // the first framing moves the view; put it back
        level.layer()->m_viewCenter = Vec2(0, -1000);
        level.frame();
        if (std::isnan(c.arrowX)) {
            EXPECT_FALSE(level.autoCam()->m_arrow) << c.what;
            continue;
        }
        ASSERT_TRUE(level.autoCam()->m_arrow) << c.what;
        EXPECT_EQ(level.autoCam()->m_arrow->getParent(), level.go("/auto"));
        const Vec2 at = level.arrowWorldPoint();
        EXPECT_NEAR(at.x(), c.arrowX, 0.05f) << c.what;
        EXPECT_NEAR(at.y(), -1000, 0.05f) << c.what;
        EXPECT_EQ(level.arrowLabel(), c.label) << c.what;
        // Back in view: the arrow goes.
        level.layer()->m_viewCenter = Vec2(c.enemyX, -1000);
        level.frame();
        EXPECT_FALSE(level.autoCam()->m_arrow) << c.what;
    }
}

TEST(CoCameraGameAuto, WhileThePlayerPansNothingChangesForOneSecond) {
    AutoLevel level(enemy(9000, -1000));
    CoCamera* cam = level.camera();
    level.aimAt("/red.P0");
    level.frame(500, 500);
    mouseButtonDown(2);
    level.frame(400, 500);
    mouseButtonUp(2);
    // The arrow, made before the pan, is taken away to see that none is made.
    ASSERT_TRUE(level.autoCam()->m_arrow);
    level.autoCam()->m_arrow->kill();
    const Vec2 panned = cam->m_target.centre();
    // The camera's activity runs a second from the pan; the automatic camera
    // reads the flag the camera left in the frame before.
    for (int i = 0; i < 59; ++i) {
        level.frame(400, 500);
        ASSERT_EQ(cam->m_target.centre().x(), panned.x()) << "frame " << i;
        ASSERT_FALSE(isLiveObject(level.autoCam()->m_arrow.get())) << "frame " << i;
    }
    for (int i = 0; i < 3; ++i) level.frame(400, 500);
    EXPECT_NE(cam->m_target.centre().x(), panned.x());
    EXPECT_TRUE(isLiveObject(level.autoCam()->m_arrow.get()));
}

TEST(CoCameraGameAuto, ATargetWithoutAShipOrAnEnemyWithoutPiecesSkipsTheFrame) {
    struct Case {
        const char* what;
        std::string more;
        const char* target;
        const char* killed;
    } cases[] = {
        {"no ship above the target",
         "<go name=\"buoy\"><placement><transform><translate>9000, -1000</translate>"
         "</transform></placement></go>",
         "/buoy", nullptr},
        {"no piece left", enemy(9000, -1000), "/red", "/red.P0"},
        {"no target", enemy(9000, -1000), nullptr, nullptr},
    };
    for (const Case& c : cases) {
        AutoLevel level(c.more);
        if (c.target) level.aimAt(c.target);
        if (c.killed) level.go(c.killed)->kill();
        const Vec2 before = level.camera()->m_target.centre();
        for (int i = 0; i < 3; ++i) level.frame();
        EXPECT_EQ(level.camera()->m_target.centre().x(), before.x()) << c.what;
        EXPECT_FALSE(level.autoCam()->m_arrow) << c.what;
        EXPECT_TRUE(level.autoCam()->m_firstFrame) << c.what;
    }
}

TEST(CoCameraGameAuto, AMissingArrowIsReportedOnceAndTheFramingGoesOn) {
    AutoLevel level(enemy(9000, -1000), false);
    level.aimAt("/red.P0");
    for (int i = 0; i < 5; ++i) level.frame();
    int reports = 0;
    for (const std::string& line : level.log.lines("error"))
        reports += line.find("\"/templs/ship/enemyIndicator/arrow\" is missing") != std::string::npos;
    EXPECT_EQ(reports, 1);
    EXPECT_FALSE(level.autoCam()->m_arrow);
    EXPECT_NEAR(level.camera()->m_target.centre().x(), -20 - 500 + kHalfW, 0.01f);
}

}  // namespace
