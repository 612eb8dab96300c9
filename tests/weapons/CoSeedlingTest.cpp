#include "weapons/CoSeedling.h"

#include "physics/CoBody.h"
#include "physics/CoRevoluteJoint.h"
#include "render/AnimPlayParams.h"
#include "render/CoAnimator.h"
#include "ship/CoTeamOwned.h"
#include "weapons/CoLobChaser.h"
#include "weapons/CoSeedlingLauncher.h"
#include "weapons/WeaponsTestLevel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <unistd.h>

using namespace shiptest;
using namespace weapontest;

namespace {

// Ship "blue" of team 0: its core at the origin and a launcher G0 at (40, 0),
// its arm's pivot on the piece and its attach point 20 pixels up.
std::string launcherShip(const std::string& props = "", const std::string& templ = "/catapult") {
    return ship(
        "blue", 0, 0,
        "<gunManager/><teamOwned><teamId>0</teamId></teamOwned>" + piece("V", "/core", 0, 0) +
            piece("G0", templ, 40, 0,
                  "<gun><fireRate>1</fireRate><dps>10</dps></gun><seedlingLauncher>" + props + "</seedlingLauncher>") +
            weld("W", 20, 0, {"V", "G0"}));
}

// A ship of the team holding one plate at (x, y).
std::string target(const std::string& name, int team, float x, float y = 0) {
    return ship(name, x, y,
                "<teamOwned><teamId>" + std::to_string(team) + "</teamId></teamOwned>" + piece("V", "/plate", 0, 0));
}

// An animation source whose current clip lasts while `busy`.
struct ClipSource {
    std::vector<std::string> names;
    bool busy = false;
    StrongPtr<AnimPlayParams> current;
    void playAnim(AnimPlayParams* p) {
        names.push_back(p->m_name);
        current = p;
        busy = true;
    }
    AnimPlayParams* currentAnim() { return busy ? current.get() : nullptr; }
    bool hasAnim(const std::string&) const { return true; }
};

struct SeedLevel {
    ShipLevel level;
    GameObject* gun;
    ClipSource clips;

    explicit SeedLevel(const std::string& gos, bool gravity = false) : level(gos, gravity), gun(level.go("/blue.G0")) {
        level.frames(1);
    }
    CoSeedlingLauncher* launcher() { return gun->co<CoSeedlingLauncher>(); }
    CoGun* gunCo() { return gun->co<CoGun>(); }
    void aimAt(const std::string& path) { level.go("/blue")->co<CoGunManager>()->m_target = level.go(path); }
    Vec2 launch() {
        Vec2 at, velocity;
        launcher()->computeLaunch(at, velocity);
        return velocity;
    }
    // The live seedlings.
    std::vector<GameObject*> seedlings() {
        std::vector<GameObject*> found;
        for (const StrongPtr<GameObject>& o : level.env->m_objects)
            if (!o->isDead() && o->find<CoSeedling>()) found.push_back(o.get());
        return found;
    }
    // Fires and runs frames until the seedling leaves; its animator plays through `clips`.
    GameObject* throwOne() {
        launcher()->onFire();
        for (int i = 0; i < 120 && seedlings().empty(); ++i) level.frames(1);
        if (seedlings().empty()) return nullptr;
        GameObject* seedling = seedlings().front();
        seedling->co<CoAnimator>()->setSource(&clips);
        return seedling;
    }
    // A seedling made as the launcher makes one, at the point, started.
    GameObject* seedlingAt(const Vec2& at, int team = 0) {
        GoTempl* t = level.env->findTempl("/seedling");
        StrongPtr<GameObject> made = t->instantiate(level.env->m_rootDir.get(), nullptr, false, nullptr, true);
        made->co<CoPlacement>()->setTransform(Mat3::translation(at));
        made->co<CoTeamOwned>()->m_teamId = team;
        made->co<CoSeedling>()->m_dps = 10;
        made->co<CoSeedling>()->m_launcher = gun;
        made->co<CoLobChaser>()->m_ship = level.go("/blue");
        made->co<CoAnimator>()->setSource(&clips);
        made->start();
        return made.get();
    }
    float hp(const std::string& path) { return level.healthOf(path)->m_hp; }
};

TEST(CoSeedlingLauncher, ThrowsAlongPlusOrMinusOneTwoAndFacesTheTargetsSide) {
    struct Case {
        const char* name;
        float targetX;
        float dirX;           // the throw's x direction
        bool barrelMirrored;  // the barrel faces the target's side
    };
    // The launch point and the launcher both stand at x = 40; without gravity
    // a target high above is reached at full power.
    const Case cases[] = {
        {"right", 800, 1, false},
        {"left", -800, -1, true},
        {"exactly above the launch point: left for the throw, right for the barrel", 40, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SeedLevel s(launcherShip() + target("red", 1, c.targetX, -3000));
        s.aimAt("/red.V");
        s.level.frames(1);
        const Vec2 v = s.launch();
        ASSERT_GT(std::fabs(v.x()), 0.01f);
        EXPECT_EQ(v.x() > 0 ? 1.0f : -1.0f, c.dirX);
        EXPECT_NEAR(v.y(), -2.0f * std::fabs(v.x()), 1e-3f) << "along (+-1, -2)";
        EXPECT_EQ(s.level.go("/blue.G0.barrel")->co<CoPlacement>()->getTransform().isMirrored(), c.barrelMirrored);
    }
}

TEST(CoSeedlingLauncher, PowerSearchEdges) {
    struct Case {
        const char* name;
        std::string props;
        bool withTarget;
        float targetX;
        float targetVx;  // the target's velocity along x
        Vec2 expected;
        float tolerance;
    };
    const Case cases[] = {
        {"no target: half the default power on the diagonal", "", false, 800, 0, Vec2(601.04f, -601.04f), 0.01f},
        {"a power of 0.01 is not searched: half of it", "<maxPower>0.01</maxPower>", true, 800, 0, Vec2(0.005f, -0.01f),
         1e-6f},
        // Above the launch point and moving left at half the power, the first
        // evaluation has no answer (0 / 0): counted short, the search moves up
        // and then, the target lying below, settles at half the power.
        {"an evaluation that is not a number counts as short", "", true, 40, -850, Vec2(-850.0f, -1700.0f), 0.05f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SeedLevel s(launcherShip(c.props) + target("red", 1, c.targetX, 300));
        if (c.withTarget) s.aimAt("/red.V");
        s.level.frames(1);
        if (c.targetVx != 0) s.level.go("/red.V")->co<CoBody>()->setLinearVelocity(Vec2(c.targetVx, 0));
        const Vec2 v = s.launch();
        EXPECT_NEAR(v.x(), c.expected.x(), c.tolerance);
        EXPECT_NEAR(v.y(), c.expected.y(), c.tolerance * 2);
    }
}

TEST(CoSeedlingLauncher, ThePowerSearchEndsWhereFloatsAreTooCoarseToNarrowIt) {
    // Above 131072 neighbouring floats lie 0.015625 apart, more than the
    // search's tolerance; a target high above is out of reach, so every pass
    // falls short and the bracket closes on maxPower without ever getting
    // narrow enough. Solved in a process of its own, so that a search that
    // never ends fails here instead of hanging the run.
    const std::string props = "<maxPower>131072.015625</maxPower>";
    auto solve = [&props]() {
        SeedLevel s(launcherShip(props) + target("red", 1, 800, -3000));
        s.aimAt("/red.V");
        s.level.frames(1);
        return s.launch();
    };
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ASSERT_EXIT(
        {
            alarm(10);
            solve();
            _exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    const Vec2 v = solve();
    EXPECT_NEAR(v.x(), 131072.0f, 0.05f) << "full power";
    EXPECT_NEAR(v.y(), -2.0f * v.x(), 0.1f);
}

TEST(CoSeedlingLauncher, ReleasesFacingItsFlightAndHoldsTheGun) {
    for (float targetX : {800.0f, -800.0f}) {
        SCOPED_TRACE(targetX);
        SeedLevel s(launcherShip() + target("red", 1, targetX, -3000));
        s.aimAt("/red.V");
        s.level.frames(1);
        ASSERT_TRUE(isLiveObject(s.launcher()->m_preFireSeedling.get()));
        GameObject* seedling = s.throwOne();
        ASSERT_TRUE(seedling);
        const Vec2 v = s.launcher()->m_launchVel;
        EXPECT_EQ(v.x() < 0, targetX < 0);
        EXPECT_EQ(seedling->co<CoPlacement>()->getTransform().isMirrored(), v.x() < 0);
        EXPECT_EQ(seedling->co<CoSeedling>()->m_launcher.get(), s.gun);
        EXPECT_FLOAT_EQ(seedling->co<CoSeedling>()->m_dps, 10.0f);
        EXPECT_EQ(seedling->co<CoTeamOwned>()->m_teamId, 0);
        EXPECT_EQ(s.launcher()->m_state, CoSeedlingLauncher::kWaiting);
        EXPECT_TRUE(s.gunCo()->m_held);
        EXPECT_FALSE(isLiveObject(s.launcher()->m_preFireSeedling.get())) << "the loaded seedling left the arm";
        // The wait runs out and the arm goes back to rest; the gun stays held.
        s.level.frames(40);
        EXPECT_EQ(s.launcher()->m_state, CoSeedlingLauncher::kAiming);
        EXPECT_TRUE(s.gunCo()->m_held);
    }
}

TEST(CoSeedlingLauncher, TracesEverySwingingFrame) {
    SeedLevel s(launcherShip() + target("red", 1, 800, -3000));
    s.aimAt("/red.V");
    s.level.frames(1);
    s.launcher()->onFire();
    // A slow arm: the swing lasts, and no frame of it goes untraced.
    GameObject* jointObject = s.level.go("/blue.G0.joint");
    jointObject->co<CoRevoluteJoint>()->setMotorSpeed(1.0f);
    const int frames = 4;
    s.level.frames(frames);
    ASSERT_EQ(s.launcher()->m_state, CoSeedlingLauncher::kSwinging);
    const std::vector<std::string> traces = s.level.log.lines("go");
    ASSERT_EQ(traces.size(), 3u * frames);
    // The launcher's template by name; the joint's object, its component and
    // its physics joint by identities that stay the same from frame to frame.
    const auto hexWords = [](const std::string& line) {
        std::vector<std::string> words;
        std::string word;
        for (char c : line.substr(4) + " ") {
            if (c != ' ') {
                word += c;
                continue;
            }
            EXPECT_EQ(word.find_first_not_of("0123456789abcdef"), std::string::npos) << line;
            words.push_back(word);
            word.clear();
        }
        return words;
    };
    for (int f = 0; f < frames; ++f) {
        SCOPED_TRACE(f);
        EXPECT_EQ(traces[3 * f], "test G0");
        ASSERT_EQ(traces[3 * f + 1].rfind("foo ", 0), 0u);
        ASSERT_EQ(traces[3 * f + 2].rfind("foo ", 0), 0u);
        const std::vector<std::string> ids = hexWords(traces[3 * f + 1]);
        ASSERT_EQ(ids.size(), 2u);
        EXPECT_NE(ids[0], ids[1]) << "the object and its component";
        const std::vector<std::string> physics = hexWords(traces[3 * f + 2]);
        ASSERT_EQ(physics.size(), 1u);
        EXPECT_NE(physics[0], "0") << "the arm's joint is made";
        EXPECT_EQ(traces[3 * f + 1], traces[1]);
        EXPECT_EQ(traces[3 * f + 2], traces[2]);
    }
}

TEST(CoSeedlingLauncher, AnArmOfNoLengthThrowsAtOnceWithoutAnInfiniteMotorSpeed) {
    SeedLevel s(launcherShip("", "/stubCatapult") + target("red", 1, 800, -3000));
    s.aimAt("/red.V");
    s.level.frames(1);
    s.launcher()->onFire();
    EXPECT_TRUE(std::isfinite(s.level.go("/blue.G0.joint")->co<CoRevoluteJoint>()->getMotorSpeed()));
    EXPECT_EQ(s.seedlings().size(), 1u);
    EXPECT_TRUE(s.gunCo()->m_held);
}

TEST(CoSeedlingLauncher, TheSeedlingsEndReloadsTheLauncherOnce) {
    struct Case {
        const char* name;
        void (*end)(SeedLevel& s, GameObject* seedling);
        bool resumed;
    };
    const Case cases[] = {
        {"killed anywhere (off the map)", [](SeedLevel&, GameObject* seedling) { seedling->kill(); }, true},
        {"back home",
         [](SeedLevel& s, GameObject* seedling) {
             seedling->co<CoSeedling>()->onGroundContact(nullptr, nullptr);
             s.level.frames(120);
         },
         true},
        // Shot off its ship, the launcher ends its seedling at once and stays down.
        {"launcher shot off", [](SeedLevel& s, GameObject*) { s.level.pieceOf("/blue.G0")->disconnect(); }, false},
        {"launcher destroyed", [](SeedLevel& s, GameObject*) { s.level.destroy("/blue.G0"); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SeedLevel s(launcherShip() + target("red", 1, 800, -3000));
        s.aimAt("/red.V");
        s.level.frames(1);
        StrongPtr<GameObject> seedling = s.throwOne();
        ASSERT_TRUE(seedling);
        c.end(s, seedling.get());
        EXPECT_TRUE(seedling->isDead()) << "in the same frame";
        EXPECT_EQ(s.gunCo()->m_held, !c.resumed);
        EXPECT_EQ(isLiveObject(s.launcher()->m_preFireSeedling.get()), c.resumed);
        EXPECT_FALSE(s.launcher()->m_awaitingSeedling);
    }
}

TEST(CoSeedlingLauncher, AnArmWithoutItsPlacementsIsSaidOnceAndNeverLoaded) {
    for (const char* templ : {"/unplacedBarrelCatapult", "/unplacedAttachCatapult"}) {
        SCOPED_TRACE(templ);
        SeedLevel s(launcherShip("", templ) + target("red", 1, 800, -3000));
        s.aimAt("/red.V");
        s.level.frames(5);
        s.launcher()->onFire();
        s.level.frames(5);
        EXPECT_FALSE(isLiveObject(s.launcher()->m_preFireSeedling.get()));
        EXPECT_EQ(s.launcher()->m_state, CoSeedlingLauncher::kAiming);
        EXPECT_TRUE(s.seedlings().empty());
        const std::vector<std::string> errors = s.level.log.lines("error");
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find("placed \"attachPoint\""), std::string::npos) << errors[0];
    }
}

TEST(CoSeedling, LandsOnAnEnemyAndLeapsOffItsOwnShipOncePerFlight) {
    SeedLevel s(launcherShip() + target("red", 1, 300));
    GameObject* seedling = s.seedlingAt(Vec2(300, -25));
    CoSeedling* co = seedling->co<CoSeedling>();
    EXPECT_EQ(co->m_state, CoSeedling::kFlying);

    // Its own ship: stopped dead, leaping; a second touch of it changes nothing.
    seedling->co<CoBody>()->setLinearVelocity(Vec2(30, 40));
    co->onShipContact(s.level.go("/blue.V"), nullptr);
    EXPECT_EQ(co->m_state, CoSeedling::kLeaping);
    EXPECT_TRUE(co->m_ownShipLeap);
    EXPECT_EQ(seedling->co<CoLobChaser>()->m_ship.get(), s.level.go("/blue")) << "a leap is steered as the flight was";
    EXPECT_NEAR(seedling->co<CoBody>()->getLinearVelocity().length(), 0.0f, 1e-4f);
    EXPECT_EQ(s.clips.names, std::vector<std::string>{"leap"});
    co->onShipContact(s.level.go("/blue.V"), nullptr);
    EXPECT_EQ(s.clips.names.size(), 1u);

    // An enemy piece: pinned to it, sabotaging, the flag cleared.
    co->onShipContact(s.level.go("/red.V"), nullptr);
    EXPECT_EQ(co->m_state, CoSeedling::kSabotaging);
    EXPECT_FALSE(co->m_ownShipLeap);
    EXPECT_EQ(co->m_victim.get(), s.level.go("/red.V"));
    ASSERT_TRUE(co->m_joint);
    EXPECT_EQ(co->m_joint->co<CoRevoluteJoint>()->m_body1.get(), s.level.go("/red.V"));
    EXPECT_EQ(s.clips.names.back(), "sabatoge");
    EXPECT_EQ(s.level.sounds.count("seedlingLand"), 1);
    EXPECT_FALSE(seedling->co<CoLobChaser>()->m_ship) << "pinned, it is steered no more";
    // Landed, it hears no more contacts.
    co->onShipContact(s.level.go("/blue.V"), nullptr);
    EXPECT_EQ(co->m_state, CoSeedling::kSabotaging);
}

TEST(CoSeedling, OffItsVictimItFliesUnderItsChaserAgain) {
    struct Case {
        const char* name;
        void (*end)(SeedLevel& s);
    };
    const Case cases[] = {
        {"the victim destroyed", [](SeedLevel& s) { s.level.destroy("/red.V"); }},
        {"the victim broken off", [](SeedLevel& s) { s.level.pieceOf("/red.V")->disconnect(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Under gravity, so that the chaser has a meeting to steer for; the
        // launcher's ship aims at "green", down and to the right.
        SeedLevel s(launcherShip() + target("red", 1, 300) + target("green", 1, 600, 200), true);
        s.aimAt("/green.V");
        GameObject* seedling = s.seedlingAt(Vec2(300, -25));
        CoSeedling* co = seedling->co<CoSeedling>();
        CoLobChaser* chaser = seedling->co<CoLobChaser>();
        co->onShipContact(s.level.go("/red.V"), nullptr);
        ASSERT_EQ(co->m_state, CoSeedling::kSabotaging);
        c.end(s);
        s.level.frames(1);
        EXPECT_EQ(co->m_state, CoSeedling::kLeaping);
        EXPECT_EQ(chaser->m_ship.get(), s.level.go("/blue"));
        s.level.frames(20);
        EXPECT_EQ(chaser->m_target.get(), s.level.go("/green.V"));
        EXPECT_GT(seedling->co<CoBody>()->getLinearVelocity().x(), 20.0f) << "steered towards the target";
    }
}

TEST(CoSeedling, PaysCrushAtItsRatePerFinishedClip) {
    struct Case {
        const char* name;
        int clipFrames;  // frames the clip lasts
        bool breakOff;   // the victim breaks off before the clip ends
    };
    const Case cases[] = {{"short clip", 10, false}, {"long clip", 40, false}, {"broken off mid-clip", 20, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SeedLevel s(launcherShip() + target("red", 1, 300));
        GameObject* seedling = s.seedlingAt(Vec2(300, -25));
        CoSeedling* co = seedling->co<CoSeedling>();
        co->onShipContact(s.level.go("/red.V"), nullptr);
        const float before = s.hp("/red.V");
        s.level.frames(c.clipFrames);
        if (c.breakOff) s.level.pieceOf("/red.V")->disconnect();
        s.clips.busy = false;
        s.level.frames(1);
        if (c.breakOff) {
            EXPECT_EQ(co->m_state, CoSeedling::kLeaping);
            EXPECT_FLOAT_EQ(s.hp("/red.V"), before) << "unpaid time is lost";
            continue;
        }
        // dps 10 for every second since landing; a plate takes crush twice over.
        const float seconds = float(c.clipFrames + 1) * kDt;
        EXPECT_NEAR(before - s.hp("/red.V"), 10.0f * seconds * 2.0f, 1e-3f);
        EXPECT_EQ(s.clips.names.back(), "sabatoge");
        EXPECT_EQ(std::count(s.clips.names.begin(), s.clips.names.end(), "sabatoge"), 2);
        EXPECT_FLOAT_EQ(co->m_damageTime, 0.0f);
    }
}

TEST(CoSeedling, ReturnsFromTheGroundAtItsDistancePlusOneHundredPerSecond) {
    SeedLevel s(launcherShip() + target("red", 1, 800, -3000));
    GameObject* seedling = s.seedlingAt(Vec2(340, 0));
    CoSeedling* co = seedling->co<CoSeedling>();
    s.gunCo()->holdFire();
    s.launcher()->m_awaitingSeedling = true;
    co->onGroundContact(nullptr, nullptr);
    EXPECT_EQ(co->m_state, CoSeedling::kReturning);
    EXPECT_EQ(s.level.sounds.count("seedlingReturn"), 1);
    EXPECT_EQ(s.clips.names.back(), "grapplePull");
    EXPECT_NEAR(co->m_returnSpeed, 300.0f, 0.01f) << "one second of flight";
    EXPECT_TRUE(seedling->co<CoPlacement>()->getTransform().isMirrored()) << "facing its launcher";
    s.level.frames(6);
    EXPECT_NEAR(co->m_returnSpeed, 300.0f + 100.0f * 6 * kDt, 0.01f);
    for (int i = 0; i < 120 && !seedling->isDead(); ++i) s.level.frames(1);
    EXPECT_TRUE(seedling->isDead());
    EXPECT_FALSE(s.gunCo()->m_held) << "the launcher resumed";
    EXPECT_TRUE(isLiveObject(s.launcher()->m_preFireSeedling.get()));
}

}  // namespace
