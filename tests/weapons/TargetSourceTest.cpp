#include "weapons/CoCannonTargetSource.h"
#include "weapons/CoLobTargetSource.h"
#include "weapons/CoPowerLobTargetSource.h"

#include "physics/CoBody.h"
#include "physics/CoRevoluteJoint.h"
#include "physics/WoPhysical.h"
#include "weapons/CoGunManager.h"
#include "weapons/WeaponsTestLevel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

using namespace shiptest;
using namespace weapontest;

namespace {

const float kPi = 3.14159265f;

// The angle brought into (-pi, pi], so pi and -pi compare equal.
float wrapped(float a) {
    while (a > kPi) a -= 2 * kPi;
    while (a <= -kPi) a += 2 * kPi;
    return a;
}

// A lone target object at the position, with an "aimSpot" child at the
// offset when one is given.
std::string marker(const std::string& name, const Vec2& at, const Vec2* aimSpot = nullptr) {
    std::string spot;
    if (aimSpot)
        spot = "<go name=\"aimSpot\"><placement><childOffset><translate>" + std::to_string(aimSpot->x()) + ", " +
               std::to_string(aimSpot->y()) + "</translate></childOffset></placement></go>";
    return "<go name=\"" + name + "\"><placement><transform><translate>" + std::to_string(at.x()) + ", " +
           std::to_string(at.y()) + "</translate></transform></placement>" + spot + "</go>";
}

GunAimFrame frameAt(const Vec2& pivot, float gunAngle, bool mirrored) {
    GunAimFrame frame;
    frame.gunTransform = Mat3::rotation(gunAngle);
    frame.gunTransform.setMirrored(mirrored);
    frame.jointTransform = Mat3::translation(pivot);
    frame.jointTransform.setMirrored(mirrored);
    return frame;
}

TEST(CoCannonTargetSource, AimsAtThePointBelowTheAimSpotMinusTheGunsRotation) {
    struct Case {
        const char* name;
        Vec2 target;  // the aim spot, from the pivot (100, 50)
        float gunAngle;
        bool mirrored;
        float jointAngle;
    };
    const float r = 0.3f;
    const Case cases[] = {
        {"straight left", Vec2(-500, -15), r, false, kPi - r},
        {"straight left, mirrored", Vec2(-500, -15), r, true, -r},
        {"down right", Vec2(100, 85), r, false, kPi / 4 - r},
        {"down right, mirrored", Vec2(100, 85), r, true, -3 * kPi / 4 - r},
        {"straight right, unrotated", Vec2(300, -15), 0.0f, false, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Vec2 pivot(100, 50);
        ShipLevel level(marker("t", pivot + c.target));
        level.frames(1);
        const AimSolution aim =
            CoCannonTargetSource::computeAim(frameAt(pivot, c.gunAngle, c.mirrored), level.go("/t"));
        EXPECT_NEAR(wrapped(aim.jointAngle - c.jointAngle), 0.0f, 1e-5f);
    }
}

TEST(CoCannonTargetSource, TheScoredLineRunsToTheAimSpotItself) {
    const Vec2 spot(0, -40);
    ShipLevel level(marker("t", Vec2(400, 15), &spot));
    level.frames(1);
    const AimSolution aim = CoCannonTargetSource::computeAim(frameAt(Vec2(0, 0), 0.0f, false), level.go("/t"));
    // The aim point (400, -10) is 15 below the spot (400, -25).
    EXPECT_NEAR(aim.jointAngle, std::atan2(-10.0f, 400.0f), 1e-6f);
    const Vec2 toSpot = Vec2(400, -25) * (1.0f / Vec2(400, -25).length());
    EXPECT_NEAR(aim.direction.x(), toSpot.x(), 1e-6f);
    EXPECT_NEAR(aim.direction.y(), toSpot.y(), 1e-6f);
}

// Each update aims anew at whatever moved: the target, the joint's pivot, the
// gun's rotation or its mirroring. The angle is the one worked out afresh,
// bit for bit, also when the update before saw the same and gave it again.
TEST(CoCannonTargetSource, EachUpdateFollowsWhateverMovedSinceTheLast) {
    const Vec2 kSpotOffset(30, -60);
    ShipLevel level(ship("blue", 0, 0,
                         "<gunManager/><teamOwned><teamId>0</teamId></teamOwned>" + piece("V", "/core", 0, 0) +
                             "<go name=\"G0\" templs=\"/turret\"><placement><childOffset><translate>40, 0</translate>"
                             "</childOffset></placement><cannonTargetSource/></go>") +
                    marker("t", Vec2(600, -100)) + marker("spotted", Vec2(500, 300), &kSpotOffset) +
                    marker("s", Vec2(-200, 400)));
    level.frames(1);
    GameObject* gun = level.go("/blue.G0");
    GameObject* target = level.go("/t");
    GameObject* spotted = level.go("/spotted");
    auto* source = gun->co<CoCannonTargetSource>();
    CoRevoluteJoint* joint = level.go("/blue.G0.joint")->co<CoRevoluteJoint>();
    managerOf(level)->m_target = target;
    CoPlacement* gunPlacement = gun->co<CoPlacement>();
    CoPlacement* jointPlacement = joint->getOwner()->co<CoPlacement>();
    Mat3 secondColumnTurned = Mat3::translation(Vec2(40, 0)) * Mat3::rotation(0.7f);
    secondColumnTurned(0, 1) = -std::sin(1.2f);
    secondColumnTurned(1, 1) = std::cos(1.2f);
    // Mirroring changes the first column alone.
    Mat3 mirrored = secondColumnTurned;
    mirrored.setMirrored(true);
    struct Case {
        const char* name;
        std::function<void()> move;
    };
    const Case cases[] = {
        {"nothing moved", [] {}},
        {"the target moved", [&] { target->co<CoPlacement>()->setTransform(Mat3::translation(Vec2(-300, 200))); }},
        {"the pivot moved", [&] { jointPlacement->setTransform(Mat3::translation(Vec2(100, 60))); }},
        {"the gun turned", [&] { gunPlacement->setTransform(Mat3::translation(Vec2(40, 0)) * Mat3::rotation(0.7f)); }},
        // The rotation is read off the second column alone.
        {"only the gun's second column turned", [&] { gunPlacement->setTransform(secondColumnTurned); }},
        {"the gun was mirrored", [&] { gunPlacement->setTransform(mirrored); }},
        {"nothing moved again", [] {}},
        // A store count says nothing of a placement the angle was not read from.
        {"the joint child's placement was replaced by one with as many stores",
         [&] {
             auto* replacement = new CoPlacement();
             while (replacement->storeCount() < jointPlacement->storeCount())
                 replacement->setTransform(Mat3::translation(Vec2(-90, 35)));
             joint->getOwner()->setComponent(CoPlacement::typeKey(), replacement);
         }},
        {"another target, with an aim spot",
         [&] {
             target = spotted;
             managerOf(level)->m_target = target;
         }},
        {"its aim spot moved",
         [&] { level.go("/spotted.aimSpot")->co<CoPlacement>()->setTransform(Mat3::translation(Vec2(80, 90))); }},
        {"another child named its aim spot", [&] { spotted->nameChild("aimSpot", level.go("/s")); }},
        {"its aim spot died and was dropped",
         [&] {
             level.go("/s")->kill();
             std::vector<GameObject*> none;
             spotted->collectDescendantsWithComponent("noSuchComponent", none);
         }},
        {"back to the first target",
         [&] {
             target = level.go("/t");
             managerOf(level)->m_target = target;
         }},
        // Its placement then moves without a store of its own until it is read.
        {"it follows another on demand",
         [&] {
             target->co<CoPlacement>()->followOnDemand(spotted->co<CoPlacement>(), Mat3::translation(Vec2(0, 40)),
                                                       nullptr);
         }},
        {"what it follows moved",
         [&] { spotted->co<CoPlacement>()->setTransform(Mat3::translation(Vec2(250, -350))); }},
        {"what it follows moved again",
         [&] { spotted->co<CoPlacement>()->setTransform(Mat3::translation(Vec2(-150, 50))); }},
        // A placement put in another's place is the one read from then on.
        {"the joint child's placement was replaced",
         [&] {
             auto* replacement = new CoPlacement();
             replacement->setTransform(Mat3::translation(Vec2(-70, 20)));
             joint->getOwner()->setComponent(CoPlacement::typeKey(), replacement);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.move();
        source->update(1.0f / 60.0f);
        GunAimFrame frame;
        ASSERT_TRUE(source->buildFrame(frame));
        const float fresh = CoCannonTargetSource::computeAim(frame, target).jointAngle;
        EXPECT_EQ(std::memcmp(&joint->m_targetAngle, &fresh, sizeof fresh), 0)
            << joint->m_targetAngle << " against " << fresh;
    }
}

TEST(CoLobTargetSource, SolvesTheMirroredProblemForATargetOnTheLeft) {
    const float r = 0.2f;
    const Vec2 pivot(0, 0);
    ShipLevel level(marker("right", Vec2(600, -15)) + marker("left", Vec2(-600, -15)));
    level.frames(1);
    GunAimFrame frame = frameAt(pivot, r, false);
    frame.shotSpeed = 700;
    frame.gravity = 200;
    const AimSolution right = CoLobTargetSource::computeAim(frame, level.go("/right"), Vec2(0, 0));
    const AimSolution left = CoLobTargetSource::computeAim(frame, level.go("/left"), Vec2(0, 0));
    const float theta = right.jointAngle + r;
    EXPECT_LT(theta, 0.0f) << "a lob starts upward";
    EXPECT_NEAR(wrapped(left.jointAngle + r - (CoLobTargetSource::kPi - theta)), 0.0f, 1e-5f);
    EXPECT_FLOAT_EQ(left.flightTime, right.flightTime);
    EXPECT_FLOAT_EQ(left.launchVelocity.x(), -right.launchVelocity.x());
    // A mirrored joint sees the left target as the right one and negates the angle.
    GunAimFrame mirroredFrame = frameAt(pivot, 0.0f, true);
    mirroredFrame.shotSpeed = 700;
    mirroredFrame.gravity = 200;
    const AimSolution mirrored = CoLobTargetSource::computeAim(mirroredFrame, level.go("/left"), Vec2(0, 0));
    EXPECT_NEAR(mirrored.jointAngle, -theta, 1e-5f);
    EXPECT_FLOAT_EQ(mirrored.launchVelocity.x(), -right.launchVelocity.x());
}

TEST(CoLobTargetSource, SamplesTheArcInStepsOfTheSinglePrecisionFifthOfASecond) {
    struct Case {
        float flightTime;
        size_t points;
    };
    for (const Case& c : {Case{0.3f, 2}, Case{1.0f, 4}, Case{1.01f, 5}, Case{0.0f, 2}}) {
        SCOPED_TRACE(c.flightTime);
        const Vec2 pivot(10, 20), w(300, -200);
        const float g = 200;
        const std::vector<Vec2> points = CoLobTargetSource::sampleLobPath(pivot, w, g, c.flightTime);
        ASSERT_EQ(points.size(), c.points);
        EXPECT_EQ(points.front(), pivot);
        const float t = c.flightTime;
        EXPECT_NEAR(points.back().x(), pivot.x() + w.x() * t, 1e-3f);
        EXPECT_NEAR(points.back().y(), pivot.y() + (g * 0.5f * t + w.y()) * t, 1e-3f);
    }
}

TEST(CoLobTargetSource, NeverGivesAnInvalidAngleOrTime) {
    struct Case {
        const char* name;
        Vec2 d;
        float v, g;
        float angle;  // expected, or NaN for "any finite"
        float time;
    };
    const float any = std::nanf("");
    const Case cases[] = {
        {"shot speed 0 keeps the first guess of the time", Vec2(300, 0), 0.0f, 200.0f, any, 2.0f},
        {"no gravity aims straight", Vec2(300, 300), 600.0f, 0.0f, kPi / 4, any},
        {"straight below aims straight down", Vec2(0, 300), 600.0f, 200.0f, kPi / 2, any},
        {"straight above aims straight up", Vec2(0, -300), 600.0f, 200.0f, -kPi / 2, any},
        {"out of reach still aims", Vec2(50000, 0), 300.0f, 200.0f, any, any},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (bool high : {false, true}) {
            const LobSolution lob = CoLobTargetSource::solveLob(c.d, Vec2(0, 0), c.v, c.g, high);
            ASSERT_TRUE(std::isfinite(lob.angle));
            ASSERT_TRUE(std::isfinite(lob.flightTime));
            if (!std::isnan(c.angle)) {
                EXPECT_NEAR(lob.angle, c.angle, 1e-5f);
            }
            if (!std::isnan(c.time)) {
                EXPECT_FLOAT_EQ(lob.flightTime, c.time);
            }
        }
    }
}

// The lob gun G0 of ship "blue" aims, by its own update, at a marker whose
// aim spot lies 40 above (600, 25); a shot at the joint's target angle,
// followed to the aim point's x, lands 15 below the spot moved by "offset".
TEST(CoLobTargetSource, LobsOntoThePointFifteenBelowTheAimSpotMovedByTheOffset) {
    struct Case {
        const char* name;
        const char* props;
        Vec2 offset;
    };
    const Case cases[] = {
        {"no offset", "", Vec2(0, 0)},
        {"an offset", "<offset>40, -60</offset>", Vec2(40, -60)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Vec2 spot(0, -40);
        ShipLevel level(
            ship("blue", 0, 0,
                 "<gunManager/><teamOwned><teamId>0</teamId></teamOwned>" +
                     piece("G0", "/turret", 40, 0, std::string("<lobTargetSource>") + c.props + "</lobTargetSource>")) +
            marker("t", Vec2(600, 25), &spot));
        level.frames(1);
        // Gravity from now on only, so that nothing moves before the aim.
        const float g = 200;
        WoPhysical::of(*level.env)->setGravity(Vec2(0, g));
        level.go("/blue")->co<CoGunManager>()->m_target = level.go("/t");
        CoLobTargetSource* source = level.go("/blue.G0")->co<CoLobTargetSource>();
        const float v = 700;
        source->m_shotSpeed = v;
        source->update(kDt);

        const Vec2 aim = Vec2(600, -15) + c.offset + Vec2(0, 15);
        const Vec2 pivot = positionOf(level.go("/blue.G0.joint"));
        const float angle = level.go("/blue.G0.joint")->co<CoRevoluteJoint>()->m_targetAngle +
                            rotationOf(level.go("/blue.G0")->co<CoPlacement>()->getTransform());
        const float t = (aim.x() - pivot.x()) / (v * std::cos(angle));
        ASSERT_GT(t, 0.0f);
        const float y = pivot.y() + v * std::sin(angle) * t + 0.5f * g * t * t;
        EXPECT_NEAR(y, aim.y(), 1.0f);
    }
}

// A ball launched at the solved angle in the real world, gravity on, lands
// where the moving target will be after the flight time.
TEST(CoLobTargetSource, AShotAtTheSolvedAngleMeetsTheTarget) {
    struct Case {
        Vec2 d;  // the target from the launch point
        Vec2 u;  // its velocity
        bool high;
    };
    const Case cases[] = {
        {Vec2(400, 0), Vec2(0, 0), false},   {Vec2(600, -100), Vec2(0, 0), false}, {Vec2(500, 150), Vec2(0, 0), false},
        {Vec2(400, 0), Vec2(60, 0), false},  {Vec2(700, 0), Vec2(-80, 0), false},  {Vec2(400, 0), Vec2(0, 0), true},
        {Vec2(-450, 50), Vec2(0, 0), false},
    };
    const std::string ball =
        "<go name=\"ball\"><placement/><shapeSource><shape><circle><radius>2</radius></circle></shape>"
        "<density>1</density></shapeSource><body><sensor>true</sensor></body></go>";
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.d.x() << ", " << c.d.y() << " moving " << c.u.x() << " high " << c.high);
        ShipLevel level(ball, true);
        const float v = 700;
        const float g = WoPhysical::of(*level.env)->getGravity().y();
        ASSERT_GT(g, 0.0f);
        // The solver works on targets to the right; a left one is mirrored.
        const bool flip = c.d.x() < 0;
        const Vec2 d(flip ? -c.d.x() : c.d.x(), c.d.y()), u(flip ? -c.u.x() : c.u.x(), c.u.y());
        const LobSolution lob = CoLobTargetSource::solveLob(d, u, v, g, c.high);
        const float angle = flip ? CoLobTargetSource::kPi - lob.angle : lob.angle;
        CoBody* body = level.go("/ball")->co<CoBody>();
        body->setLinearVelocity(Vec2(v * std::cos(angle), v * std::sin(angle)));
        const int steps = int(std::lround(lob.flightTime / kDt));
        ASSERT_GT(steps, 10);
        // The miss: how near the ball comes to where the target is at the time.
        float miss = 1e9f;
        for (int i = 1; i <= 2 * steps; ++i) {
            level.frames(1);
            const Vec2 target = c.d + c.u * (float(i) * kDt);
            miss = std::min(miss, (positionOf(level.go("/ball")) - target).length());
        }
        EXPECT_LT(miss, 12.0f);
    }
}

}  // namespace

namespace {

// A power-lob gun G0 of ship "blue" with a target marker "t" at the position.
struct PowerLobLevel {
    ShipLevel level;
    CoPowerLobTargetSource* source;

    PowerLobLevel(const Vec2& target, const Vec2& launchDir)
        : level(ship("blue", 0, 0,
                     "<gunManager/><teamOwned><teamId>0</teamId></teamOwned>" +
                         piece("G0", "/turret", 40, 0, "<powerLobTargetSource/>")) +
                    marker("t", target),
                true),
          source(level.go("/blue.G0")->co<CoPowerLobTargetSource>()) {
        source->m_launchDir = launchDir;
        level.frames(1);
        level.go("/blue")->co<CoGunManager>()->m_target = level.go("/t");
        source->update(kDt);
    }
};

TEST(CoPowerLobTargetSource, FindsThePowerThatLandsOnTheTarget) {
    // Launched level from the fire spot (70, 0), the shot drops 50 over 300.
    PowerLobLevel p(Vec2(370, 50), Vec2(1, 0));
    const float g = WoPhysical::of(*p.level.env)->getGravity().y();
    // The ship falls for the one frame before the search: measure the drop from where the spot is.
    const float drop = 50.0f - p.source->m_launchPoint.y();
    const float power = 300.0f / std::sqrt(2.0f * drop / g);
    EXPECT_NEAR(p.source->m_launchPoint.x(), 70.0f, 1e-3f);
    EXPECT_NEAR(p.source->m_launchVelocity.x(), power, 0.05f);
    EXPECT_NEAR(p.source->m_launchVelocity.y(), 0.0f, 1e-3f);
    EXPECT_EQ(p.source->m_target.get(), p.level.go("/t"));
}

TEST(CoPowerLobTargetSource, ASearchThatNoPowerMovesSidewaysEndsAtHalfPower) {
    // Straight down: no power changes the shot's x, so the search never narrows.
    PowerLobLevel p(Vec2(370, 50), Vec2(0, 1));
    EXPECT_NEAR(p.source->m_launchVelocity.x(), 0.0f, 1e-3f);
    EXPECT_NEAR(p.source->m_launchVelocity.y(), 0.5f * p.source->m_maxPower, 1e-3f);
}

}  // namespace
