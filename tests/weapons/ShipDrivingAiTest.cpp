// The driving AIs on the ship tests' level: the physics world is off, so a
// piece stands where the test puts it, and each frame is one update of both
// AIs with the ships' gun manager targets set by the test.

#include "object/CoPlacement.h"
#include "physics/WoPhysical.h"
#include "ship/CoPowerManager.h"
#include "weapons/CoEnemyShipAi.h"
#include "weapons/CoPlayerShipAi.h"
#include "weapons/WeaponsTestLevel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace shiptest;
using namespace weapontest;

namespace {

// Ship `name` of the team at x (mirrored when asked): a gun manager, a power
// manager, the AIs in `ais`, a core V and `guns` turrets welded to it.
std::string drivenShip(const std::string& name, float x, int team, const std::string& ais, int guns = 0,
                       bool mirrored = false) {
    std::string body = "<gunManager/><powerManager/>" + ais + "<teamOwned><teamId>" + std::to_string(team) +
                       "</teamId></teamOwned>" + piece("V", "/core", 0, 0);
    // Each gun welded to the core: the ship keeps a gun while any one lives.
    for (int i = 0; i < guns; ++i) {
        const std::string gun = "G" + std::to_string(i);
        body += piece(gun, "/turret", 40.0f * float(i + 1), 0, "<gun><fireRate>0.001</fireRate></gun>") +
                weld("W" + std::to_string(i), 20, 0, {"V", gun.c_str()});
    }
    const std::string place =
        std::string("<translate>") + std::to_string(x) + ", 0</translate>" + (mirrored ? "<scale>-1, 1</scale>" : "");
    return "<go name=\"" + name + "\"><placement><transform>" + place + "</transform></placement><ship/>" + body +
           "</go>";
}

struct DriveLevel {
    explicit DriveLevel(const std::string& gos) : level(kDirector + gos) {
        WoPhysical::of(*level.env)->m_enabled = false;
        startBattle(level);
    }
    // Puts the ship's victory piece at world x.
    void placeCore(const std::string& ship, float x) {
        GameObject* core = level.go("/" + ship + ".V");
        Mat3 m = core->co<CoPlacement>()->getStoredTransform();
        m(0, 2) = x;
        core->co<CoPlacement>()->setTransform(m);
    }
    void aim(const std::string& ship, const std::string& target) {
        managerOf(level, "/" + ship)->m_target = level.go(target);
    }
    CoPowerManager* power(const std::string& ship) { return level.go("/" + ship)->co<CoPowerManager>(); }
    // The ship's signed drive in world direction.
    float worldDrive(const std::string& ship) { return worldDriveOf(level.go("/" + ship)); }
    void update(float dt = kDt) { level.env->think(dt); }

    ShipLevel level;
};

float signOf(float v) { return v > 0.0f ? 1.0f : (v < 0.0f ? -1.0f : 0.0f); }

}  // namespace

TEST(CoPlayerShipAi, KeepsItsDistanceWithABandAndStopsPastTheMiddle) {
    struct Step {
        float distance;  // target's x minus the victory piece's
        float drive;     // sign of the world drive after the update
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"standing inside the band stays", {{2500, 0}, {2100, 0}, {2599, 0}}},
        {"beyond the band closes, stops under 2300", {{2601, 1}, {2400, 1}, {2300, 1}, {2299, 0}, {2400, 0}}},
        {"inside the band backs off, stops beyond 2300", {{1999, -1}, {2250, -1}, {2300, -1}, {2301, 0}}},
        {"a target on the left", {{-2700, -1}, {-2299, 0}, {-1500, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DriveLevel level(drivenShip("blue", 0, 0, "<playerShipAi/>") + drivenShip("red", 3000, 1, ""));
        level.aim("blue", "/red.V");
        for (const Step& s : c.steps) {
            SCOPED_TRACE(s.distance);
            level.placeCore("red", s.distance);
            level.update();
            EXPECT_EQ(signOf(level.worldDrive("blue")), s.drive);
        }
    }
}

TEST(CoPlayerShipAi, CommandGrowsWithTheDistanceAndAddsATargetDrivingTheSameWay) {
    struct Case {
        float distance;
        float redDrive;  // the target ship's world drive
        float command;   // blue's world drive after one update from standing
    };
    const Case cases[] = {
        {3300, 0, 1.0f},       // e = 800: full command
        {2700, 0, 0.25f},      // e = 200
        {2601, 0, 0.2f},       // e = 101: held up to 0.2
        {2700, 0.5f, 0.75f},   // the target drives away the same way: added
        {2700, -0.5f, 0.25f},  // the other way: not
        {1000, -0.5f, -1.0f},  // backing off with a target coming: e = 1100, plus -0.5, held to 1
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.distance);
        DriveLevel level(drivenShip("blue", 0, 0, "<playerShipAi/>") + drivenShip("red", 3000, 1, ""));
        level.aim("blue", "/red.V");
        level.placeCore("red", c.distance);
        level.power("red")->m_throttle = std::fabs(c.redDrive);
        level.power("red")->m_throttleSign = c.redDrive < 0 ? -1.0f : 1.0f;
        level.update();
        EXPECT_NEAR(level.worldDrive("blue"), c.command, 1e-5f);
    }
}

TEST(CoPlayerShipAi, DriveChoosesTheThrottleByTheShipsOwnFacing) {
    struct Case {
        const char* name;
        bool mirrored;
        float x;
        float throttle;
        float sign;
    };
    const Case cases[] = {
        {"forward", false, 0.5f, 0.5f * 3.0f, 1},
        {"backward", false, -0.5f, 0.5f * 5.0f, -1},
        {"mirrored told +x", true, 0.5f, 0.5f * 5.0f, -1},
        {"mirrored told -x", true, -1.0f, 3.0f, 1},
        {"stop", false, 0.0f, 0.0f, 1},
        {"mirrored stop", true, 0.0f, 0.0f, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DriveLevel level(drivenShip("blue", 0, 0,
                                    "<playerShipAi><forwardThrottle>3</forwardThrottle>"
                                    "<backwardThrottle>5</backwardThrottle></playerShipAi>",
                                    0, c.mirrored));
        CoPowerManager* power = level.power("blue");
        power->m_throttleSign = -c.sign;  // drive writes both
        level.level.go("/blue")->co<CoPlayerShipAi>()->drive(c.x);
        EXPECT_FLOAT_EQ(power->m_throttle, c.throttle);
        EXPECT_EQ(power->m_throttleSign, c.sign);
    }
}

TEST(CoPlayerShipAi, WithoutATargetOrVictoryPieceTheDriveStays) {
    DriveLevel level(drivenShip("blue", 0, 0, "<playerShipAi/>") + drivenShip("red", 3000, 1, ""));
    level.aim("blue", "/red.V");
    level.update();
    ASSERT_FLOAT_EQ(level.worldDrive("blue"), 0.625f);  // D = 3000: e = 500
    level.level.destroy("/red.V");
    level.placeCore("blue", 2000);
    level.update();
    EXPECT_FLOAT_EQ(level.worldDrive("blue"), 0.625f);
}

namespace {

const std::string kEnemyAis =
    "<playerShipAi/><enemyShipAi><startDirection>-2</startDirection><forwardThrottle>0.25</forwardThrottle>"
    "<backwardThrottle>0.375</backwardThrottle></enemyShipAi>";

// Blue (the player) at 0 aiming at red's core; red (the enemy, two guns) at
// 3000 aiming at blue's core.
struct EnemyLevel : DriveLevel {
    EnemyLevel()
        : DriveLevel(drivenShip("blue", 0, 0, "") + drivenShip("red", 3000, 1, kEnemyAis, 2) +
                     drivenShip("green", -3000, 1, "")) {
        aim("blue", "/red.V");
        aim("red", "/blue.V");
    }
    CoEnemyShipAi* ai() { return level.go("/red")->co<CoEnemyShipAi>(); }
};

}  // namespace

TEST(CoEnemyShipAi, AdvancesTowardsMinusXUntilBeyondMinus5000ThenHoldsAndRetreats) {
    EnemyLevel level;
    EXPECT_FALSE(level.level.go("/red")->co<CoPlayerShipAi>()->m_driving);
    level.update();
    EXPECT_EQ(level.ai()->m_state, CoEnemyShipAi::kAdvance);
    // Unmirrored, told -2: backward with twice its backward throttle.
    EXPECT_FLOAT_EQ(level.power("red")->m_throttle, 2 * 0.375f);
    EXPECT_EQ(level.power("red")->m_throttleSign, -1.0f);
    level.placeCore("red", -5000);
    level.update();
    EXPECT_EQ(level.ai()->m_state, CoEnemyShipAi::kAdvance);
    level.placeCore("red", -5001);
    level.update();
    EXPECT_EQ(level.ai()->m_state, CoEnemyShipAi::kHold);
    EXPECT_EQ(level.power("red")->m_throttle, 0.0f);
    EXPECT_EQ(level.power("red")->m_throttleSign, 1.0f);
    EXPECT_TRUE(level.level.log.saw("enemyShipAi", "state 1"));
    // 8 s of aimed-at updates: 31 quarter seconds hold, the 32nd retreats.
    for (int i = 0; i < 31; ++i) level.update(0.25f);
    EXPECT_EQ(level.ai()->m_state, CoEnemyShipAi::kHold);
    level.update(0.25f);
    EXPECT_EQ(level.ai()->m_state, CoEnemyShipAi::kRetreat);
    EXPECT_FLOAT_EQ(level.power("red")->m_throttle, 2 * 0.25f);
    EXPECT_EQ(level.power("red")->m_throttleSign, 1.0f);
    EXPECT_TRUE(level.level.log.saw("enemyShipAi", "state 2"));
}

TEST(CoEnemyShipAi, DamageCutsTheAdvanceAndTheHoldShort) {
    struct Case {
        const char* name;
        const char* destroyed;  // a gun destroyed, or null
        float coreHp;           // the core's hit points afterwards (of 100)
    };
    const Case cases[] = {
        {"one of two guns lost", "/red.G0", 100},
        {"victory piece hurt", nullptr, 89.9f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EnemyLevel level;
        level.update();
        ASSERT_EQ(level.ai()->m_state, CoEnemyShipAi::kAdvance);
        if (c.destroyed) level.level.destroy(c.destroyed);
        level.level.healthOf("/red.V")->m_hp = c.coreHp;
        level.update();
        EXPECT_EQ(level.ai()->m_state, CoEnemyShipAi::kHold);
        level.update();
        EXPECT_EQ(level.ai()->m_state, CoEnemyShipAi::kRetreat);
    }
    // Just at 0.9 of its hit points and with both guns it is not damaged.
    EnemyLevel level;
    level.update();
    level.level.healthOf("/red.V")->m_hp = 90.0f;
    level.update();
    EXPECT_EQ(level.ai()->m_state, CoEnemyShipAi::kAdvance);
}

TEST(CoEnemyShipAi, AimElsewhereHandsTheDrivingOverInTheSameFrameAndBack) {
    EnemyLevel level;
    level.update();
    level.placeCore("red", -5001);
    level.update();
    ASSERT_EQ(level.ai()->m_state, CoEnemyShipAi::kHold);
    for (int i = 0; i < 4; ++i) level.update(0.25f);
    // Blue aims at green: red's player-ship AI drives in this very frame, with
    // red's throttles. Red's core is 5001 left of blue's: it closes in (+x,
    // backward for red) at full command.
    level.aim("blue", "/green.V");
    level.update(0.25f);
    CoPlayerShipAi* player = level.level.go("/red")->co<CoPlayerShipAi>();
    EXPECT_TRUE(player->m_driving);
    EXPECT_FLOAT_EQ(player->m_forwardThrottle, 0.25f);
    EXPECT_FLOAT_EQ(level.worldDrive("red"), 0.25f);
    EXPECT_EQ(level.ai()->m_state, CoEnemyShipAi::kHold);
    EXPECT_FLOAT_EQ(level.ai()->m_timer, 7.0f);  // the hold's clock waits
    // Aimed at again: the hold goes on where it stopped.
    level.aim("blue", "/red.V");
    level.update(0.25f);
    EXPECT_FALSE(player->m_driving);
    EXPECT_FLOAT_EQ(level.ai()->m_timer, 6.75f);
    for (int i = 0; i < 26; ++i) level.update(0.25f);
    EXPECT_EQ(level.ai()->m_state, CoEnemyShipAi::kHold);
    level.update(0.25f);
    EXPECT_EQ(level.ai()->m_state, CoEnemyShipAi::kRetreat);
}

TEST(CoEnemyShipAi, WaitsForTheBattleAndItsVictoryPiece) {
    ShipLevel level(kDirector + drivenShip("blue", 0, 0, "") + drivenShip("red", 3000, 1, kEnemyAis, 1));
    WoPhysical::of(*level.env)->m_enabled = false;
    managerOf(level, "/red")->m_target = level.go("/blue.V");
    managerOf(level, "/blue")->m_target = level.go("/red.V");
    CoDirector* director = level.heldDirector();
    level.env->think(kDt);
    CoEnemyShipAi* ai = level.go("/red")->co<CoEnemyShipAi>();
    EXPECT_EQ(ai->m_state, CoEnemyShipAi::kWaiting);
    director->m_battleIntroStarted = true;
    director->m_battleStarted = true;
    level.env->think(kDt);
    EXPECT_EQ(ai->m_state, CoEnemyShipAi::kAdvance);
    EXPECT_EQ(ai->m_guns.size(), 1u);
}
