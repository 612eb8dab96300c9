/*
 * Checks a rifle turret's single shots: where a shell starts, which way and how fast it flies, and
 * what it takes from its gun. It also covers how the rifle sets up its joint, how it reports
 * missing parts, and how target sources fill a gun's hit list. RifleLevel builds the ship and runs
 * one update; a test then places barrel and fire spot with aim(), calls onFire() and collects the
 * result with shellsNear(). The shells are looked up with no update in between, so they are still
 * at the fire spot.
 */
#include "weapons/CoRifle.h"

#include "physics/CoBody.h"
#include "physics/CoRevoluteJoint.h"
#include "physics/WoPhysical.h"
#include "ship/CoTeamOwned.h"
#include "weapons/CoCannonShell.h"
#include "weapons/CoCannonTargetSource.h"
#include "weapons/CoLobTargetSource.h"
#include "weapons/WeaponsTestLevel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace shiptest;
using namespace weapontest;

namespace {

// Ship "blue" of team 0 with a rifle turret G0 at (40, 0); `turretXml` holds
// extra elements of the turret, `rifleXml` the rifle's properties.
std::string rifleShip(const std::string& rifleXml = "<bulletTempl>/shell</bulletTempl>",
                      const std::string& turretXml = "", const std::string& offset = "") {
    // G0 is written out by hand so that `offset` can go inside its childOffset, as the mirroring
    // test needs. Its gun gives 10 / 2 = 5 damage a shot.
    return ship("blue", 0, 0,
                "<gunManager/><teamOwned><teamId>0</teamId></teamOwned>" + piece("V", "/core", 0, 0) +
                    "<go name=\"G0\" templs=\"/turret\"><placement><childOffset><translate>40, 0</translate>" + offset +
                    "</childOffset></placement><gun><fireRate>2</fireRate><dps>10</dps></gun>"
                    "<cannonTargetSource/><rifle>" +
                    rifleXml + "</rifle>" + turretXml + "</go>");
}

struct RifleLevel {
    ShipLevel level;
    GameObject* gun;

    explicit RifleLevel(const std::string& gos) : level(gos), gun(level.go("/blue.G0")) { level.frames(1); }

    CoRifle* rifle() { return gun->co<CoRifle>(); }
    // Puts the barrel and the fire spot where the test wants them.
    void aim(const Mat3& barrel, const Mat3& fireSpot) {
        // Both transforms are in world coordinates: a spot put at (600, 400) launches its shell
        // there, although the turret sits at (40, 0).
        level.go("/blue.G0.barrel")->co<CoPlacement>()->setTransform(barrel);
        level.go("/blue.G0.barrel.fireSpot")->co<CoPlacement>()->setTransform(fireSpot);
    }
    // The shells whose bodies lie within 20 units of the point.
    std::vector<GameObject*> shellsNear(const Vec2& at) {
        std::vector<GameObject*> found, shells;
        // Bodies are searched by box, so this is a square of 40 units a side, not a circle. Muzzle
        // effects in it are dropped by the shell test below.
        WoPhysical::of(*level.env)->queryBox(at - Vec2(20, 20), at + Vec2(20, 20), 1, found);
        for (GameObject* o : found)
            if (o->find<CoCannonShell>()) shells.push_back(o);
        return shells;
    }
};

TEST(CoRifle, LaunchesAlongTheBarrelAtTheFireSpotsTransform) {
    struct Case {
        const char* name;
        Mat3 barrel;
        Vec2 velocity;
    };
    Mat3 mirrored = Mat3::identity();
    mirrored.setMirrored(true);
    const float a = 0.6f;
    // The velocity is the barrel's whole matrix applied to (700, 0), not just its angle: a scale
    // of 2 doubles the speed to 1400, a mirrored barrel turns it to -700, and a turn of 0.6 gives
    // about (578, 395). No fireVel is set, so 700 is the speed used without one.
    const Case cases[] = {
        {"unturned", Mat3::identity(), Vec2(700, 0)},
        {"rotated", Mat3::rotation(a), Vec2(700 * std::cos(a), 700 * std::sin(a))},
        {"scaled x2", Mat3::scale(Vec2(2, 2)), Vec2(1400, 0)},
        {"mirrored", mirrored, Vec2(-700, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RifleLevel r(rifleShip());
        // The fire spot's own rotation differs from the barrel's: the launch
        // follows the barrel, the placement the spot.
        const Mat3 spot = Mat3::translation(Vec2(600, 400)) * Mat3::rotation(1.1f);
        r.aim(c.barrel, spot);
        r.rifle()->onFire();
        const std::vector<GameObject*> shells = r.shellsNear(Vec2(600, 400));
        ASSERT_EQ(shells.size(), 1u);
        GameObject* shell = shells[0];
        const Vec2 v = shell->co<CoBody>()->getLinearVelocity();
        EXPECT_NEAR(v.x(), c.velocity.x(), 1e-2f);
        EXPECT_NEAR(v.y(), c.velocity.y(), 1e-2f);
        const Mat3 placed = shell->co<CoPlacement>()->getTransform();
        EXPECT_NEAR(placed.getAngle(), 1.1f, 1e-5f);
        EXPECT_NEAR(placed.getPosition().x(), 600.0f, 1e-3f);
        EXPECT_NEAR(placed.getPosition().y(), 400.0f, 1e-3f);
        EXPECT_EQ(shell->co<CoTeamOwned>()->m_teamId, 0);
        EXPECT_EQ(shell->co<CoCannonShell>()->m_shooter.get(), r.gun);
        // The shell has no parent, so it flies free of the ship that fired it.
        EXPECT_EQ(shell->getParent(), nullptr);
        // The shell's second filter group is the gun's first one; mirv canisters and rockets take
        // the gun's second.
        EXPECT_EQ(shell->co<CoBody>()->m_filterGroup2, r.gun->co<CoBody>()->m_filterGroup);
    }
}

TEST(CoRifle, EachShellCarriesTheDamageOfOneShotAtAnyIceLevel) {
    for (float ice : {0.0f, 1.0f, 3.0f}) {
        SCOPED_TRACE(ice);
        RifleLevel r(rifleShip());
        r.gun->co<CoPiece>()->setFreezeLevel(ice);
        r.aim(Mat3::identity(), Mat3::translation(Vec2(600, 400)));
        r.rifle()->onFire();
        const std::vector<GameObject*> shells = r.shellsNear(Vec2(600, 400));
        ASSERT_EQ(shells.size(), 1u);
        // One shot is dps over fireRate, 10 / 2 = 5, and the freeze level must not change it.
        EXPECT_FLOAT_EQ(shells[0]->co<CoCannonShell>()->m_maxDamage, 5.0f);
    }
}

TEST(CoRifle, StartsItsJointAsAServoRestingByItsMirroring) {
    for (bool mirrored : {false, true}) {
        SCOPED_TRACE(mirrored);
        RifleLevel r(rifleShip("<bulletTempl>/shell</bulletTempl>", "", mirrored ? "<xmirror/>" : ""));
        CoRevoluteJoint* joint = r.level.go("/blue.G0.joint")->co<CoRevoluteJoint>();
        // The resting angle changes sign with the mirroring, so turrets on both sides rest at
        // mirrored poses.
        EXPECT_FLOAT_EQ(joint->m_targetAngle, mirrored ? 0.05f : -0.05f);
        EXPECT_TRUE(joint->m_enableTargetAngle);
        EXPECT_FALSE(joint->m_enableLimit);
        EXPECT_TRUE(joint->m_enableMotor);
        EXPECT_FLOAT_EQ(joint->m_targetAngleGain, 30.0f);
        EXPECT_FLOAT_EQ(r.gun->co<CoCannonTargetSource>()->m_range, 5000.0f);
    }
}

TEST(CoRifle, FiresWithOrWithoutAMuzzleEffect) {
    for (bool effect : {false, true}) {
        SCOPED_TRACE(effect);
        RifleLevel r(rifleShip(std::string("<bulletTempl>/shell</bulletTempl>") +
                               (effect ? "<fireEffectTempl>/shellImpact</fireEffectTempl>" : "")));
        r.aim(Mat3::identity(), Mat3::translation(Vec2(600, 400)));
        r.rifle()->onFire();
        EXPECT_EQ(r.shellsNear(Vec2(600, 400)).size(), 1u);
        // The log is checked in both passes because a missing effect template is allowed and must
        // not be reported, unlike a missing bullet template.
        EXPECT_FALSE(r.level.log.saw("error", "rifle"));
    }
}

TEST(CoRifle, WithoutWhatAShotNeedsItSkipsItsShotsAndSaysSoOnce) {
    struct Case {
        const char* name;
        std::string rifleXml;
        const char* removed;  // a child to take away before firing
        const char* says;
    };
    // Each row leaves out one thing a shot needs. The first does it through the XML; the others
    // kill a child after the level is built, so the rifle must cope with a part that was there at
    // its start.
    const Case cases[] = {
        {"no bullet template", "", nullptr, "has no bulletTempl"},
        {"no fire spot", "<bulletTempl>/shell</bulletTempl>", "/blue.G0.barrel.fireSpot", "\"fireSpot\""},
        {"no barrel", "<bulletTempl>/shell</bulletTempl>", "/blue.G0.barrel", "\"barrel\""},
        {"no joint", "<bulletTempl>/shell</bulletTempl>", "/blue.G0.joint", "\"joint\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RifleLevel r(rifleShip(c.rifleXml));
        if (c.removed) {
            r.level.go(c.removed)->kill();
            // The kill is followed by an update, so the child is gone by the time the rifle looks
            // for it.
            r.level.frames(1);
        }
        for (int shot = 0; shot < 3; ++shot) r.rifle()->onFire();
        EXPECT_TRUE(r.shellsNear(Vec2(70, 0)).empty());
        // Three shots and a single error line: the rifle reports the lack once and then stays
        // silent. With just one line in the log, both checks below match the same message.
        EXPECT_EQ(r.level.log.lines("error").size(), 1u);
        EXPECT_TRUE(r.level.log.saw("error", c.says));
        EXPECT_TRUE(r.level.log.saw("error", "rifle on /blue.G0 has no"));
    }
}

TEST(CoRifle, ItsTargetSourceScoresAStraightLineFromTheStart) {
    const std::string shootable =
        "<body><collideWith merge=\"true\"><entry>bulletPhysical</entry></collideWith></body>";
    // merge="true" adds bulletPhysical to what the plates already collide with, so that the
    // scoring line can meet them.
    ShipLevel level(
        rifleShip() +
        ship("red", 3000, 0, "<teamOwned><teamId>1</teamId></teamOwned>" + piece("P", "/plate", 0, 0, shootable)) +
        ship("far", 5500, 0, "<teamOwned><teamId>1</teamId></teamOwned>" + piece("P", "/plate", 0, 0, shootable)));
    level.frames(1);
    CoGun* gun = level.go("/blue.G0")->co<CoGun>();
    ScoreShotInfo info;
    // The far plate is the target asked for, yet only the red one is listed: the hits are what the
    // line meets, not the target passed in.
    gun->scoreShot(level.go("/far.P"), info);
    // The line ends 5000 units out: the plate at 3000 lies on it, the one at 5500 not.
    ASSERT_EQ(info.hits.size(), 1u);
    EXPECT_EQ(info.hits[0].m_go.get(), level.go("/red.P"));
}

TEST(CoLobTargetSource, OverridingTheScoreLeavesTheGunsHitListEmpty) {
    const std::string shootable =
        "<body><collideWith merge=\"true\"><entry>bulletPhysical</entry></collideWith></body>";
    for (bool override : {false, true}) {
        SCOPED_TRACE(override);
        const std::string lob = std::string("<lobTargetSource><overrideTargetScore>") + (override ? "true" : "false") +
                                "</overrideTargetScore></lobTargetSource>";
        ShipLevel level(
            ship("blue", 0, 0,
                 "<gunManager/><teamOwned><teamId>0</teamId></teamOwned>" + piece("G0", "/turret", 40, 0, lob)) +
            ship("red", 600, 0, "<teamOwned><teamId>1</teamId></teamOwned>" + piece("P", "/plate", 0, 0, shootable)));
        level.frames(1);
        // This turret carries no weapon that would set the shot speed, so the test gives the
        // source one by hand.
        level.go("/blue.G0")->co<CoLobTargetSource>()->m_shotSpeed = 700;
        ScoreShotInfo info;
        level.go("/blue.G0")->co<CoGun>()->scoreShot(level.go("/red.P"), info);
        // Without the override the plate must show up in the list, which proves that the empty
        // list of the other pass comes from the override and not from a miss.
        EXPECT_EQ(info.hits.empty(), override);
    }
}

}  // namespace
