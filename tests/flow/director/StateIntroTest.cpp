// The intro fly-over: its waypoints over the enemies and the build zone, the
// pauses and arrivals, the skip by a fresh press, the skip-intro flag and
// the build music chosen by the level's path.

#include "flow/director/StateIntro.h"

#include "engine/Input.h"
#include "flow/camera/CoCamera.h"
#include "flow/campaign/GameFrame.h"
#include "flow/director/StateBuild.h"
#include "ship/ShipTestLevel.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace shiptest;

// A ship of one 40 x 40 plate at x, of the team: 0 is ours, any other an enemy.
std::string introTeamShip(const std::string& name, float x, int team) {
    return ship(name, x, 300,
                "<teamOwned><teamId>" + std::to_string(team) + "</teamId></teamOwned>" + piece("p", "/plate", 0, 0));
}
// A 400 x 200 build zone centred on (x, y).
std::string zoneAt(float x, float y) {
    // The vertices are offsets from the translation, so the half sizes 200 and 100 put the centre
    // exactly on (x, y), the point the last waypoint is checked against.
    return "<go name=\"zone\"><placement><transform><translate>" + std::to_string(x) + ", " + std::to_string(y) +
           "</translate></transform></placement><shapeSource><shape><convexPoly><vertices><entry>-200, -100</entry>"
           "<entry>200, -100</entry><entry>200, 100</entry><entry>-200, 100</entry></vertices></convexPoly></shape>"
           "</shapeSource><buildZone/></go>";
}

// A ship level whose director reports each state it makes. The lambda holds this, so the object
// must stay where it was built.
struct IntroLevel : ShipLevel {
    std::vector<std::string> names;
    // `logicName` names the level-logic object, whose template path picks the music.
    explicit IntroLevel(const std::string& gos, const std::string& logicName = "logic")
        : ShipLevel("<go name=\"director\"><director/></go><go name=\"" + logicName +
                    "\" templs=\"/logic\"/><go name=\"theCamera\" templs=\"/camera\"/>" + gos) {
        // Replaced before the first frame, so the list starts with intro; the real states are
        // still made, by makeDirectorState.
        findDirector(env.get())->m_makeState = [this](const std::string& name) {
            names.push_back(name);
            return makeDirectorState(name);
        };
    }
    CoCamera* camera() { return go("/theCamera")->co<CoCamera>(); }
    // Null as soon as the director has left the intro, which the flight loop uses as its end.
    StateIntro* intro() { return dynamic_cast<StateIntro*>(findDirector(env.get())->state()); }
};

// Only the outermost enemies get a waypoint, and the build zone comes last. With enemies at 1500
// and 800 the flight visits 1500 and then the zone; with our own ship at -3000 and an enemy at
// -1200 the left waypoint is -1200.
TEST(StateIntro, FliesOverTheEnemiesToTheBuildZone) {
    struct Case {
        const char* what;
        std::string gos;
        std::vector<Vec2> waypoints;
    };
    const std::vector<Case> cases = {
        {"no enemies: the build zone alone", zoneAt(0, 100) + introTeamShip("ours", 900, 0), {Vec2(0, 100)}},
        {"enemies to the right only",
         zoneAt(0, 100) + introTeamShip("e1", 1500, 1) + introTeamShip("e2", 800, 1),
         {Vec2(1500, -100), Vec2(0, 100)}},
        {"both sides: rightmost, leftmost, build zone",
         zoneAt(0, 100) + introTeamShip("e1", -1200, 1) + introTeamShip("e2", 1500, 2) +
             introTeamShip("ours", -3000, 0),
         {Vec2(1500, -100), Vec2(-1200, -100), Vec2(0, 100)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        resetInput();
        IntroLevel level(c.gos);
        // The first frame enters the state. After it the waypoints must be listed, the physics off
        // and the camera's input locked.
        level.frames(1);
        StateIntro* intro = level.intro();
        ASSERT_TRUE(intro);
        EXPECT_FALSE(WoPhysical::of(*level.env)->m_enabled);
        EXPECT_TRUE(level.camera()->m_inputLocked);
        ASSERT_EQ(intro->m_waypoints.size(), c.waypoints.size());
        for (size_t i = 0; i < c.waypoints.size(); ++i) {
            EXPECT_FLOAT_EQ(intro->m_waypoints[i].x(), c.waypoints[i].x()) << i;
            EXPECT_FLOAT_EQ(intro->m_waypoints[i].y(), c.waypoints[i].y()) << i;
        }
        // The camera reaches each waypoint in turn: within 5 in x, then 0.5 s of pause.
        size_t reached = 0;
        int frames = 0;
        // Negative until the first arrival, which has no earlier pause to measure.
        float lastArrival = -1.0f;
        for (; level.intro() && frames < 6000; ++frames) {
            const float cx = level.camera()->m_current.centre().x();
            // The bound on reached is tested first, because the intro runs on through its last
            // pause after the final waypoint is counted.
            if (reached < c.waypoints.size() && std::fabs(cx - c.waypoints[reached].x()) < StateIntro::kArrival) {
                if (lastArrival >= 0.0f) {
                    // The gap covers the pause and the flight to the next waypoint, so 0.5 s is a
                    // lower bound; 0.01 s is left for rounding.
                    EXPECT_GE(level.env->m_time - lastArrival, 0.49f) << "the pause";
                }
                lastArrival = level.env->m_time;
                ++reached;
            }
            level.frames(1);
        }
        EXPECT_EQ(reached, c.waypoints.size());
        // With one waypoint there is no flight between points, so the whole length can be checked:
        // one pause, give or take two and a half frames.
        if (c.waypoints.size() == 1) {
            EXPECT_NEAR(float(frames) * kDt, 0.5f, 2.5f * kDt) << "one pause, then on";
        }
        EXPECT_EQ(level.names, (std::vector<std::string>{"intro", "talky", "displayUnlocks", "build"}));
        EXPECT_FALSE(level.camera()->m_inputLocked) << "the exit gives the camera back";
        EXPECT_NEAR(level.camera()->m_current.centre().x(), c.waypoints.back().x(), StateIntro::kArrival);
    }
}

TEST(StateIntro, OnlyAFreshPressSkipsTheFlight) {
    resetInput();
    IntroLevel level(zoneAt(0, 100) + introTeamShip("e1", 3000, 1) + introTeamShip("e2", -3000, 1));
    // Pressed before the first frame, so the intro begins with the key already down. The same two
    // calls made during the flight do skip it.
    keyDown(13);  // Return, held from the level select
    updateInput();
    level.frames(30);
    ASSERT_TRUE(level.intro()) << "a press held from before does not skip";
    keyUp(13);
    updateInput();
    level.frames(2);
    ASSERT_TRUE(level.intro());
    keyDown(13);
    updateInput();
    level.frames(1);
    EXPECT_FALSE(level.intro());
    EXPECT_EQ(level.names, (std::vector<std::string>{"intro", "talky", "displayUnlocks", "build"}));
    CoCamera* camera = level.camera();
    EXPECT_EQ(camera->m_moveMode, StateIntro::kFastMove);
    const ViewBox want = camera->viewBoxAt(Vec2(0, 100), StateIntro::kScale);
    // The skip sends the camera off in a fast move, so its target is compared and not its current
    // view.
    EXPECT_FLOAT_EQ(camera->m_target.centre().x(), 0.0f);
    EXPECT_FLOAT_EQ(camera->m_target.centre().y(), 100.0f);
    EXPECT_FLOAT_EQ(camera->m_target.width(), want.width());
    keyUp(13);
    updateInput();
    resetInput();
}

TEST(StateIntro, TheSkipIntroFlagGoesStraightToTheBuildPhase) {
    resetInput();
    // The zone stands away from 0, so a camera left at the origin would not pass.
    IntroLevel level(zoneAt(400, 100) + introTeamShip("e1", 3000, 1));
    g_skipIntro = true;
    level.frames(1);
    EXPECT_FALSE(g_skipIntro) << "cleared";
    // The flag passes over the dialogue and the unlock messages too, not just the flight.
    EXPECT_EQ(level.names, (std::vector<std::string>{"intro", "build"}));
    EXPECT_TRUE(dynamic_cast<StateBuild*>(findDirector(level.env.get())->state()));
    CoCamera* camera = level.camera();
    EXPECT_FLOAT_EQ(camera->m_current.centre().x(), 400.0f) << "the camera is over the build zone at once";
    EXPECT_FLOAT_EQ(camera->m_current.centre().y(), 100.0f);
    EXPECT_FLOAT_EQ(camera->currentScale(), StateIntro::kScale);
    EXPECT_FALSE(camera->m_inputLocked);
    EXPECT_FALSE(WoPhysical::of(*level.env)->m_enabled);
}

TEST(StateIntro, TheBuildMusicFollowsTheLevelPath) {
    struct Case {
        const char* logicName;
        const char* music;
    };
    // Precedence counts, not the place in the name: jungle wins over village and ice, and village
    // wins over ice although ice_village_logic begins with ice.
    const Case cases[] = {
        {"jungleVillageIceLogic", "builderJungle"},
        {"ice_village_logic", "builderVillage"},
        {"iceLogic", "builderIce"},
        {"labLogic", "builderLab"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.logicName);
        IntroLevel level(zoneAt(0, 0), c.logicName);
        level.frames(1);
        ASSERT_FALSE(level.sounds.music().empty());
        EXPECT_EQ(level.sounds.music().front(), c.music);
    }
    // musicForPath gives a C string, so the characters are compared and not the pointers. In these
    // paths the folder decides, 2_ice or 1_jungle.
    EXPECT_STREQ(StateIntro::musicForPath("/levels/spLevels/production/2_ice/01_bigFish/level/logic"), "builderIce");
    EXPECT_STREQ(StateIntro::musicForPath("/levels/spLevels/production/1_jungle/01_laserBoss/level/logic"),
                 "builderJungle");
}

}  // namespace
