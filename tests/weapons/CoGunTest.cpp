/*
 * Checks when a gun may fire, what a shot sets off and how a lost gun is reported. Two limits hold
 * a shot back: the gun's own cooldown, set to one over its effective fire rate after each shot,
 * and the spacing shared by the ship's guns through the manager's m_liveGuns and m_lastShotTime.
 * Some tests run whole battles, where the manager arms the guns; others set the manager's fields
 * and call update() by hand, which isolates one limit at a time.
 */
#include "weapons/CoGun.h"

#include "flow/campaign/CoLevelLogic.h"
#include "physics/CoRevoluteJoint.h"
#include "render/CoAnimator.h"
#include "ship/contracts/BattleListeners.h"
#include "weapons/WeaponsTestLevel.h"

#include <gtest/gtest.h>

using namespace shiptest;
using namespace weapontest;

namespace {

// With n live guns the ship's shots are min(1 / n, 0.2) s apart; each gap is
// at least that and, quantised to steps, at most two steps more.
TEST(CoGun, TheShipsShotsAreSpacedByItsNumberOfLiveGuns) {
    struct Case {
        int guns;
        float spacing;
    };
    for (const Case& c : {Case{1, 0.2f}, Case{2, 0.2f}, Case{3, 0.2f}, Case{4, 0.2f}, Case{5, 0.2f}, Case{8, 0.125f}}) {
        SCOPED_TRACE(c.guns);
        ShipLevel level(kDirector + armedShip(c.guns) + enemy());
        ShotLog shots;
        shots.listenAll(level, c.guns);
        level.env->m_time = 10.0f;
        startBattle(level);
        level.frames(180);
        // 180 updates last 3 s. At a spacing of 0.2 s the slowest allowed gap is about 0.233 s,
        // which asks for at least 12 shots; at 0.125 s it is 18. Without this bound the loop below
        // would pass with no shots at all.
        ASSERT_GE(shots.times.size(), size_t(3.0f / (c.spacing + 2 * kDt)));
        for (size_t i = 1; i < shots.times.size(); ++i) {
            const float gap = shots.times[i] - shots.times[i - 1];
            EXPECT_GE(gap, c.spacing - 1e-4f) << i;
            EXPECT_LE(gap, c.spacing + 2 * kDt + 1e-4f) << i;
        }
    }
}

TEST(CoGun, TheFirstGunFiresInTheUpdateThatArmsItAndTheNextOneASpacingLater) {
    // Guns slow enough that each waits for its own turn.
    ShipLevel level(kDirector + armedShip(3, "<fireRate>0.5</fireRate>") + enemy());
    ShotLog shots;
    shots.listenAll(level, 3);
    CoDirector* director = level.heldDirector();
    level.env->m_time = 10.0f;
    director->m_battleIntroStarted = true;
    level.frames(5);
    EXPECT_TRUE(shots.times.empty()) << "no battle yet";
    director->m_battleStarted = true;
    level.frames(1);
    ASSERT_EQ(shots.times.size(), 1u);
    EXPECT_EQ(shots.guns[0], level.go("/blue.G0"));
    EXPECT_TRUE(managerOf(level)->m_armed);
    level.frames(30);
    // At least two, not exactly two: with 0.2 s between shots the third gun may also have fired
    // within these 30 updates.
    ASSERT_GE(shots.times.size(), 2u);
    EXPECT_EQ(shots.guns[1], level.go("/blue.G1"));
    EXPECT_GE(shots.times[1] - shots.times[0], 0.2f - 1e-4f);
    level.frames(30);
    ASSERT_GE(shots.times.size(), 3u);
    EXPECT_EQ(shots.guns[2], level.go("/blue.G2"));
}

// Each case drives one gun's update by hand, the ship's last shot long past.
struct HandGun {
    ShipLevel level;
    CoGun* gun;
    CoGunManager* manager;
    ShotLog shots;

    explicit HandGun(const std::string& gunProps, int guns = 1)
        : level(kDirector + armedShip(guns, gunProps) + enemy()) {
        gun = gunOf(level, "/blue.G0");
        manager = managerOf(level);
        // The manager's own update does not run here, so the count it would make is set by hand.
        // The last shot at -100 against a time of 5 leaves 105 s, far more than any spacing, and
        // only the gun's own state can hold the shot back.
        manager->m_liveGuns = guns;
        manager->m_lastShotTime = -100.0f;
        level.env->m_time = 5.0f;
        shots.listen(level, gun->getOwner());
    }
};

TEST(CoGun, ACooldownBelowTheStepRunsOutAndFiresOnlyInTheNextUpdate) {
    HandGun h("<fireRate>1</fireRate>");
    h.gun->m_cooldown = 0.5f * kDt;
    h.gun->update(kDt);
    // The update that brings the cooldown to 0 or below does not fire as well; the shot waits for
    // the next one. That wait is part of the extra steps allowed for in the spacing test.
    EXPECT_TRUE(h.shots.times.empty());
    EXPECT_LE(h.gun->m_cooldown, 0.0f);
    h.gun->update(kDt);
    EXPECT_EQ(h.shots.times.size(), 1u);
    // The half step by which the cooldown went below 0 is not credited to the next shot: it starts
    // again at the full 1 / fireRate.
    EXPECT_FLOAT_EQ(h.gun->m_cooldown, 1.0f);
    EXPECT_EQ(h.manager->m_lastShotTime, 5.0f);
}

TEST(CoGun, IceSlowsTheRatesAndTheNextShotWaits) {
    struct Case {
        float ice;
        float wait;  // after a shot at fireRate 2
    };
    // Both rates are divided by 1 + ice. At ice 3 the fireRate of 2 becomes 0.5, a wait of 2 s,
    // and the dps of 8 becomes 2. The damage of one shot, dps over fireRate, stays 4 throughout.
    for (const Case& c : {Case{0, 0.5f}, Case{1, 1.0f}, Case{3, 2.0f}}) {
        SCOPED_TRACE(c.ice);
        HandGun h("<fireRate>2</fireRate><dps>8</dps>");
        h.level.pieceOf("/blue.G0")->setFreezeLevel(c.ice);
        EXPECT_FLOAT_EQ(h.gun->effectiveFireRate(), 1.0f / c.wait);
        EXPECT_FLOAT_EQ(h.gun->effectiveDps(), 4.0f / c.wait);
        h.gun->update(kDt);
        ASSERT_EQ(h.shots.times.size(), 1u);
        EXPECT_FLOAT_EQ(h.gun->m_cooldown, c.wait);
    }
}

TEST(CoGun, AHeldGunKeepsItsCooldownAndResumesWithAFullOne) {
    ShipLevel level(kDirector + armedShip(1, "<fireRate>2</fireRate>") + enemy());
    level.env->m_time = 10.0f;
    startBattle(level);
    level.frames(2);
    CoGun* gun = gunOf(level, "/blue.G0");
    const float left = gun->m_cooldown;
    // The first of the two updates arms the gun and fires, which sets 0.5; the second takes one
    // step off.
    EXPECT_NEAR(left, 0.5f - kDt, 1e-5f);
    const size_t thinkers = level.env->getThinker()->size();
    gun->holdFire();
    level.frames(60);
    EXPECT_EQ(gun->m_cooldown, left);
    EXPECT_TRUE(gun->isThinkIdle()) << "a held gun costs its thinker nothing";
    gun->resumeFire();
    EXPECT_FALSE(gun->m_held);
    // Resuming starts a full cooldown and drops the rest kept during the hold, so holding and
    // resuming cannot bring a shot forward.
    EXPECT_FLOAT_EQ(gun->m_cooldown, 0.5f);
    gun->resumeFire();  // not held: armed already, so it is not registered again
    // A second entry in the thinker would run the gun's update twice a step and halve its
    // cooldown, hence the count here and the single step checked after the next update.
    EXPECT_EQ(level.env->getThinker()->size(), thinkers);
    level.frames(1);
    EXPECT_FLOAT_EQ(gun->m_cooldown, 0.5f - kDt) << "the resumed gun counts down again";
}

TEST(CoGun, ADisabledGunWhoseObjectLivesStillCountsForTheSpacing) {
    // Six live guns space shots 1/6 s apart, five 0.2 s: a shot 0.18 s after
    // the last one is due only while the disabled sixth still counts.
    ShipLevel level(kDirector + armedShip(6) + enemy());
    // Only the intro is started: the manager counts the guns but does not arm them, so no shot
    // comes before the update made by hand below.
    level.heldDirector()->m_battleIntroStarted = true;
    level.pieceOf("/blue.G5")->disconnect();
    EXPECT_TRUE(gunOf(level, "/blue.G5")->m_disabled);
    level.frames(1);
    CoGunManager* manager = managerOf(level);
    EXPECT_EQ(manager->m_liveGuns, 6);
    ShotLog shots;
    shots.listen(level, level.go("/blue.G0"));
    manager->m_lastShotTime = level.env->m_time - 0.18f;
    gunOf(level, "/blue.G0")->update(kDt);
    EXPECT_EQ(shots.times.size(), 1u);

    GameObject* disabled = level.go("/blue.G5");
    ShotLog none;
    none.listen(level, disabled);
    // Moves the last shot far into the past, so the spacing no longer holds the gun back and only
    // its disabled state can explain the missing shot.
    manager->m_lastShotTime = -100.0f;
    disabled->co<CoGun>()->update(kDt);
    EXPECT_TRUE(none.times.empty()) << "a disabled gun never fires";
}

// Records the requests an animator is given.
struct GunAnimRecorder {
    std::vector<AnimPlayParams> requests;
    void playAnim(AnimPlayParams* p) { requests.push_back(*p); }
    AnimPlayParams* currentAnim() { return nullptr; }
    bool hasAnim(const std::string&) const { return true; }
};

TEST(CoGun, AShotPlaysItsSoundRaisesTheFireEventAndRecoilsTheBarrel) {
    struct Case {
        const char* props;
        std::vector<std::string> sounds;
        size_t anims;
    };
    // A shot asks for two animations in order: "fire" once, clearing what was queued, then "idle"
    // looping and queued behind it. If "idle" cleared the queue too, it would cut the recoil off.
    // With noAnim the sound still plays but the barrel gets no request.
    for (const Case& c : {Case{"<soundFire>fire</soundFire>", {"fire"}, 2}, Case{"", {}, 2},
                          Case{"<soundFire>fire</soundFire><noAnim>true</noAnim>", {"fire"}, 0}}) {
        SCOPED_TRACE(c.props);
        HandGun h(c.props);
        GunAnimRecorder barrel;
        GameObject* barrelObject = h.level.go("/blue.G0")->findChild("barrel");
        StrongPtr<CoAnimator> animator(new CoAnimator);
        barrelObject->setComponent(CoAnimator::typeName(), animator.get());
        animator->setSource(&barrel);
        // Drops sounds made while the level was set up, so the list holds those of the shot alone.
        h.level.sounds.clear();
        h.gun->update(kDt);
        ASSERT_EQ(h.shots.times.size(), 1u);
        EXPECT_EQ(h.level.sounds.effects(), c.sounds);
        ASSERT_EQ(barrel.requests.size(), c.anims);
        if (c.anims == 0) continue;
        EXPECT_EQ(barrel.requests[0].m_name, "fire");
        EXPECT_TRUE(barrel.requests[0].m_clearQueue);
        EXPECT_TRUE(barrel.requests[0].m_loopSet);
        EXPECT_FALSE(barrel.requests[0].m_loop);
        EXPECT_EQ(barrel.requests[1].m_name, "idle");
        EXPECT_FALSE(barrel.requests[1].m_clearQueue);
        EXPECT_TRUE(barrel.requests[1].m_loopSet);
        EXPECT_TRUE(barrel.requests[1].m_loop);
    }
}

TEST(CoGun, AScoredShotIsAnsweredByTheHandlersIntoTheCallersRecord) {
    HandGun h("");
    GameObject* target = h.level.go("/red.V");
    int calls = 0;
    // The handler writes into the caller's own record, taken by reference, so several handlers can
    // add their hits to one list.
    h.gun->m_scoreShotEvent->subscribe(h.gun->getOwner(), [&](GameObject* aimedAt, ScoreShotInfo& info) {
        ++calls;
        info.hits.push_back({StrongPtr<GameObject>(aimedAt), 0.5f});
    });
    ScoreShotInfo info;
    h.gun->scoreShot(target, info);
    EXPECT_EQ(calls, 1);
    ASSERT_EQ(info.hits.size(), 1u);
    EXPECT_EQ(info.hits[0].m_go.get(), target);
    EXPECT_EQ(info.hits[0].m_rate, 0.5f);
    EXPECT_TRUE(h.shots.times.empty()) << "scoring fires nothing";
}

TEST(CoGun, RatesThatAreNotAboveZeroAreRefusedAndNeverDividedBy) {
    for (const char* props : {"<fireRate>0</fireRate>", "<fireRate>-2</fireRate>", "<dps>0</dps>"}) {
        SCOPED_TRACE(props);
        HandGun h(props);
        EXPECT_TRUE(h.level.log.saw("error", "is not above 0"));
        // Each case gives one bad rate and leaves the other unset, and both fields must read 1: a
        // refused value falls back to the same number as a missing one.
        EXPECT_EQ(h.gun->m_fireRate, 1.0f);
        EXPECT_EQ(h.gun->m_dps, 1.0f);
    }
    // A rate set by code, or ice that rounds the factor to 0, waits a second.
    HandGun h("");
    // Assigned after loading, so the check on the properties does not see it. The update itself
    // has to handle the zero rate, and it waits 1 s instead of dividing.
    h.gun->m_fireRate = 0.0f;
    h.gun->update(kDt);
    EXPECT_EQ(h.gun->m_cooldown, 1.0f);
    EXPECT_TRUE(h.level.log.saw("error", "leaves no time between shots"));
    EXPECT_NE(h.level.log.lines("error").back().find("/blue.G0"), std::string::npos) << "names the template";
}

TEST(CoGun, TheGunsManagerMayGoFirstWithoutLeavingItADanglingPointer) {
    // Declared outside the block so that the gun outlives the level with its ship and manager; the
    // gun's link to the manager must then read as null.
    StrongPtr<GameObject> gun;
    {
        ShipLevel level(kDirector + armedShip(1) + enemy());
        gun = level.go("/blue.G0");
        EXPECT_EQ(gun->co<CoGun>()->gunManagerObject(), level.go("/blue"));
    }
    EXPECT_EQ(gun->co<CoGun>()->gunManagerObject(), nullptr);
    gun->co<CoGun>()->update(kDt);  // no manager: nothing to space by, no shot
}

TEST(CoGun, LosingTheLastGunReportsItToTheLevelLogicOnce) {
    struct Case {
        const char* templ;
        bool jointless;
    };
    // The turret has a joint and the gun plate has none. Both losses must reach the level logic,
    // and only the jointless gun adds a line to the log.
    for (const Case& c : {Case{"/turret", false}, Case{"/gunPlate", true}}) {
        SCOPED_TRACE(c.templ);
        ShipLevel level(kDirector + kLogic +
                        ship("red", 0, 0,
                             "<teamOwned><teamId>1</teamId></teamOwned>" + piece("V", "/core", 0, 0) +
                                 piece("G", c.templ, 40, 0) + weld("w", 20, 0, {"V", "G"})));
        CoLevelLogic* logic = level.go("/logic")->co<CoLevelLogic>();
        level.frames(1);
        level.destroy("/red.G");
        level.frames(2);
        EXPECT_TRUE(logic->isBattleEnding());
        EXPECT_EQ(logic->m_losingTeam, 1);
        // Two updates follow the destruction, so a gun that reported itself again in the second
        // would be counted here.
        EXPECT_EQ(logic->m_reports, 1);
        EXPECT_EQ(level.log.saw("WTFWTF", "jointless gun"), c.jointless);
    }
}

// Counts the guns reported lost, in place of the level logic.
class CoGunLostProbe : public ComponentT<CoGunLostProbe>, public GunLostListener {
public:
    static constexpr const char* className = "CoGunLostProbe";
    struct MyDef : ComponentDefT<CoGunLostProbe> {
        // The probe sits on an object of its own and is not handed to the gun by the test, so it
        // has to be found through the environment.
        MyDef() { m_trackInEnv = true; }
    };
    void onGunLost(GameObject* gun) override { m_lost.push_back(gun); }
    std::vector<GameObject*> m_lost;
};

TEST(CoGun, AGunBrokenOffAndThenDestroyedIsReportedLostOnce) {
    ShipLevel level(kDirector + ship("red", 0, 0,
                                     "<teamOwned><teamId>1</teamId></teamOwned>" + piece("V", "/core", 0, 0) +
                                         piece("G", "/turret", 40, 0) + weld("w", 20, 0, {"V", "G"})));
    StrongPtr<GameObject> listener(new GameObject);
    // The object is made by hand, not from the level text, so it is given its place in the
    // environment before start() and is killed by the test at the end.
    listener->m_envDir = level.env->m_rootDir.get();
    StrongPtr<CoGunLostProbe> probe(new CoGunLostProbe);
    listener->setComponent(CoGunLostProbe::typeName(), probe.get());
    listener->start();

    GameObject* gun = level.go("/red.G");
    level.pieceOf("/red.G")->disconnect();
    level.frames(2);
    // The gun now goes through both kinds of loss, broken off first and destroyed later. A report
    // for each would end the level logic's count of guns wrongly, so the second must stay silent.
    level.destroy("/red.G");
    level.frames(2);
    // Compares addresses only; the destroyed gun is not read.
    EXPECT_EQ(probe->m_lost, std::vector<GameObject*>{gun});
    listener->kill();
}

TEST(CoGun, ADisconnectedGunSwitchesItsAimingMotorOff) {
    ShipLevel level(kDirector + ship("red", 0, 0,
                                     "<teamOwned><teamId>1</teamId></teamOwned>" + piece("V", "/core", 0, 0) +
                                         piece("G", "/turret", 40, 0)));
    CoRevoluteJoint* joint = level.go("/red.G")->findChild("joint")->co<CoRevoluteJoint>();
    EXPECT_TRUE(joint->m_enableMotor);
    level.pieceOf("/red.G")->disconnect();
    EXPECT_TRUE(gunOf(level, "/red.G")->m_disabled);
    // Switched off by the disconnection itself, as no update runs in this test. The motor was on
    // just before, so the change cannot come from the template.
    EXPECT_FALSE(joint->m_enableMotor);
    EXPECT_FALSE(level.log.saw("WTFWTF", "jointless gun"));
}

}  // namespace
