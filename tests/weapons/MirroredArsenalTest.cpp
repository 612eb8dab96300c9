// The game's own gun mounts on a ship that faces left (its placement
// mirrored) rest and fire as the mirror image of the same mount on a ship that
// faces right, at a target mirrored with it: a mirrored rocket launcher once
// hung its barrel straight down and blew its rockets up in its own hull, and a
// mirrored rapid rifle rested pointing down into it.

#include "LogCapture.h"
#include "SampleData.h"
#include "TestClock.h"
#include "flow/campaign/GameFrame.h"
#include "flow/director/CoDirector.h"
#include "object/CoPlacement.h"
#include "object/Env.h"
#include "physics/CoBody.h"
#include "physics/WoPhysical.h"
#include "ship/CoPiece.h"
#include "ship/CoTeamOwned.h"
#include "weapons/CoGun.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const char* const kMirrorArsenalMounts[] = {"cannonMount", "timeBomberMount", "mirvMount",      "rocketMount",
                                            "flamerMount", "iceCannonMount",  "rapidRifleMount"};

// A level of the game's data: ground whose top is y 0, the ship "armed" of
// team 1 at x 0 with the mount on its core (its placement mirrored when
// `mirrored`), and, when `targetX` is not 0, a core of team 0 standing there.
std::string mirrorArsenalLevel(const std::string& mount, bool mirrored, float targetX) {
    const std::string mirror = mirrored ? "<xmirror/>" : "";
    std::string level =
        "<gos><go name=\"director\"><director/></go>"
        "<go name=\"physicsSettings\"><woPhysicalSettings><physicalBits><entry>*</entry>"
        "<remove>bulletPhysical</remove></physicalBits></woPhysicalSettings></go>"
        "<go name=\"ground\"><placement><transform><translate>0, 20</translate></transform></placement>"
        "<shapeSource><shape><convexPoly><vertices><entry>-4000, -20</entry><entry>4000, -20</entry>"
        "<entry>4000, 20</entry><entry>-4000, 20</entry></vertices></convexPoly></shape><density>0</density>"
        "</shapeSource><body><friction>0.8</friction><collideBelong><entry>groundPhysical</entry></collideBelong>"
        "<collideWith><entry>shipPhysical</entry><entry>debrisPhysical</entry></collideWith></body></go>"
        "<go name=\"armed\"><placement><transform><translate>0, -20</translate>" +
        mirror +
        "</transform></placement><ship/><gunManager/><powerManager/><teamOwned><teamId>1</teamId></teamOwned>"
        "<go name=\"root\" templs=\"/ship/core\"><placement/></go>"
        "<go name=\"gun\" templs=\"/templs/arsenal/" +
        mount +
        "\"><placement><childOffset><translate>0, -40</translate></childOffset></placement></go>"
        "<go name=\"weld\" templs=\"/ship/weld\"><placement><childOffset><translate>0, -20</translate>"
        "</childOffset></placement><weld><pieces><entry>parent.gun</entry><entry>parent.root</entry></pieces>"
        "</weld></go></go>";
    if (targetX != 0.0f)
        level += "<go name=\"target\"><placement><transform><translate>" + std::to_string(targetX) +
                 ", -20</translate></transform></placement><ship/><teamOwned><teamId>0</teamId></teamOwned>"
                 "<go name=\"root\" templs=\"/ship/core\"><placement/></go></go>";
    return level + "</gos>";
}

// What the mount did: the world direction of its barrel as its gun first
// fires with nothing to aim at (a rapid rifle's burst then sweeps it away), and
// of the first shot's velocity at a target.
struct MirrorArsenalRun {
    Vec2 rest;
    Vec2 shot;
    bool fired = false;
};

Vec2 mirrorArsenalUnit(const Vec2& v) {
    const float length = v.length();
    return length > 0.0f ? v * (1.0f / length) : v;
}

Vec2 mirrorArsenalBarrel(GameObject* barrel) {
    const Mat3 b = barrel->co<CoPlacement>()->getTransform();
    return Vec2(b(0, 0), b(1, 0));
}

// Plays the level, the director held in battle, until the gun's first shot
// (with no target: `rest`) or the first flying object of team 1 after it
// (with a target: `shot`); six seconds at the most.
void playMirrorArsenalLevel(SampleData& data, const std::string& mount, bool mirrored, float targetX,
                            MirrorArsenalRun& run) {
    LogCapture errors("error");
    const std::string folder =
        std::string("mirrorArsenal_") + mount + (mirrored ? "_m" : "_u") + (targetX != 0.0f ? "_t" : "_r");
    data.scratch().write("save/objects/" + folder + "/level/objects.xml", mirrorArsenalLevel(mount, mirrored, targetX));
    Env* env = createLevelEnv("/save/" + folder + "/level", {}, {});
    ASSERT_TRUE(env);
    CoDirector* director = findDirector(env);
    ASSERT_TRUE(director);
    director->getOwner()->setActive(false);
    director->m_battleIntroStarted = true;
    director->m_battleStarted = true;
    GameObject* gun = env->findGo("/activeLevel/armed.gun");
    GameObject* barrel = env->findGo("/activeLevel/armed.gun.barrel");
    ASSERT_TRUE(gun && barrel);
    bool gunFired = false;
    gun->co<CoGun>()->m_fireEvent->subscribe(gun, [&]() {
        if (!gunFired) run.rest = mirrorArsenalBarrel(barrel);
        gunFired = true;
    });
    const bool untilShot = targetX != 0.0f;
    for (int i = 0; i < int(6.0f / kDt) && !(untilShot ? run.fired : gunFired); ++i) {
        env->think(kDt);
        env->stepWorlds(kDt);
        env->m_time += kDt;
        std::vector<GameObject*> found;
        WoPhysical::of(*env)->queryBox(Vec2(-4000, -4000), Vec2(4000, 4000), ~0u, found);
        for (GameObject* o : found) {
            const CoTeamOwned* team = o->find<CoTeamOwned>();
            if (!o->find<CoPiece>() && o != barrel && team && team->m_teamId == 1 && o->find<CoBody>()) {
                run.shot = mirrorArsenalUnit(o->co<CoBody>()->getLinearVelocity());
                run.fired = true;
            }
        }
    }
    EXPECT_TRUE(gunFired);
    // All but the sprite art, which needs a renderer that this level has not.
    for (const std::string& line : errors.lines()) EXPECT_EQ(line.rfind("sprite file ", 0), 0u) << line;
    env->destroyAllObjects();
    g_currentEnv = nullptr;
}

}  // namespace

TEST(MirroredArsenal, EachMountRestsAndFiresAsTheMirrorImageOfItsUnmirroredSelf) {
    const float kTargetX = 900.0f;
    SampleData data;
    for (const char* mount : kMirrorArsenalMounts) {
        SCOPED_TRACE(mount);
        MirrorArsenalRun right, left;
        ASSERT_NO_FATAL_FAILURE(playMirrorArsenalLevel(data, mount, false, 0.0f, right));
        ASSERT_NO_FATAL_FAILURE(playMirrorArsenalLevel(data, mount, true, 0.0f, left));
        // At rest: never into its own hull, and mirrored as the ship is.
        EXPECT_LT(right.rest.y(), 0.1f) << right.rest.x() << ", " << right.rest.y();
        EXPECT_NEAR(left.rest.x(), -right.rest.x(), 0.02f);
        EXPECT_NEAR(left.rest.y(), right.rest.y(), 0.02f);

        MirrorArsenalRun rightShot, leftShot;
        ASSERT_NO_FATAL_FAILURE(playMirrorArsenalLevel(data, mount, false, kTargetX, rightShot));
        ASSERT_NO_FATAL_FAILURE(playMirrorArsenalLevel(data, mount, true, -kTargetX, leftShot));
        ASSERT_TRUE(rightShot.fired && leftShot.fired);
        // Toward the target's side (a rocket leaves straight up and homes).
        EXPECT_GT(rightShot.shot.x(), -0.05f) << rightShot.shot.x() << ", " << rightShot.shot.y();
        EXPECT_LT(rightShot.shot.y(), 0.1f) << rightShot.shot.x() << ", " << rightShot.shot.y();
        EXPECT_NEAR(leftShot.shot.x(), -rightShot.shot.x(), 0.02f);
        EXPECT_NEAR(leftShot.shot.y(), rightShot.shot.y(), 0.02f);
    }
}
