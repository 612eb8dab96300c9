// The ship reticle: the jump to the captain spot, the glide onto the target
// in steps that shrink with the distance, and the stop when the target or
// the last working gun goes.

#include "flow/camera/CoShipReticle.h"

#include "ship/ShipTestLevel.h"
#include "weapons/CoGun.h"
#include "weapons/CoGunManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using namespace shiptest;

// The text between the shipReticle tags is swapped in by reticle(props). With empty props the
// element stays bare, so the reticle runs on its default minMove and lerpScale, which the tests
// measure as 20 and 0.05.
const char* const kReticle = "<go name=\"reticle\"><placement/><swfRender/><shipReticle>%s</shipReticle></go>";

const std::string kSecondTarget =
    "<go name=\"target2\"><placement><transform><translate>500, 500</translate></transform></placement></go>";

// The ship "blue" at (100, 200) with its gun manager, a turret (its barrel's
// "fireSpot" at (170, 200)), the reticle with `props`, and `spots`; buoys
// "target" at (tx, ty) and "target2" at (500, 500) to aim at.
struct ReticleLevel : ShipLevel {
    // The spots go inside the ship, where the reticle looks for its start, while both buoys are
    // siblings of the ship. The props overload of reticle() has to be static because it runs while
    // the base class argument is being built, before any ReticleLevel object exists.
    explicit ReticleLevel(float tx, float ty, const std::string& spots = "", const std::string& props = "",
                          const char* gun = "/turret")
        : ShipLevel(ship("blue", 100, 200, "<gunManager/>" + piece("G", gun, 40, 0) + reticle(props) + spots) +
                    "<go name=\"target\"><placement><transform><translate>" + std::to_string(tx) + ", " +
                    std::to_string(ty) + "</translate></transform></placement></go>" + kSecondTarget) {}
    static std::string reticle(const std::string& props) {
        std::string s = kReticle;
        return s.replace(s.find("%s"), 2, props);
    }
    CoShipReticle* reticle() { return go("/blue.reticle")->co<CoShipReticle>(); }
    Vec2 at() { return positionOf(go("/blue.reticle")); }
    // Writes the gun manager's target directly, so no targeting logic has to run first; a null
    // path clears it. The reticle picks the change up at its next update().
    void aim(const char* path) { go("/blue")->co<CoGunManager>()->m_target = path ? go(path) : nullptr; }
    // Steps only the reticle, not a whole level frame, so the ship and the buoys stay where the
    // constructor put them and distances can be checked exactly.
    void update() { reticle()->update(kDt); }
};

// The offset is relative to the ship: (100, 200) plus (-30, -50) gives the world position (70,
// 150) that the tests below use as the start.
const std::string kCaptain =
    "<go name=\"captainSpot\"><placement><childOffset><translate>-30, -50</translate></childOffset></placement></go>";

float dist(const Vec2& a, const Vec2& b) { return std::hypot(a.x() - b.x(), a.y() - b.y()); }

// A step is 5 % of the remaining distance, but at least minMove and at most the distance itself.
// From 1000 away that is 50; from 300 away 5 % is only 15, so the minimum of 20 applies; from 15
// away the minimum would overshoot, so the reticle moves 15 and arrives.
TEST(CoShipReticle, TheFirstUpdateJumpsToTheSpotAndStepsTowardsTheTarget) {
    // The captain spot lies at (70, 150).
    struct Case {
        const char* what;
        Vec2 target;
        float moved;  // from the spot in the first update
    } cases[] = {
        {"within minMove: reached", {70 + 15, 150}, 15},
        {"1000 away: 5 %", {70 + 1000, 150}, 50},
        {"300 away: minMove", {70, 150 + 300}, 20},
    };
    for (const Case& c : cases) {
        ReticleLevel level(c.target.x(), c.target.y(), kCaptain);
        level.update();
        EXPECT_FALSE(level.reticle()->m_active) << "no target yet";
        level.aim("/target");
        level.update();
        EXPECT_TRUE(level.reticle()->m_active);
        EXPECT_EQ(level.reticle()->m_target.get(), level.go("/target"));
        EXPECT_NEAR(dist(level.at(), Vec2(70, 150)), c.moved, 1e-3f) << c.what;
        // Distance moved plus distance left equals the whole distance only if the reticle lies on
        // the line between spot and target, so this also rules out a sideways step.
        EXPECT_NEAR(dist(level.at(), c.target) + c.moved, dist(Vec2(70, 150), c.target), 1e-3f)
            << c.what << ": straight towards the target";
    }
}

// The start is about 1195 units from the target. Even at the minimum step of 20 that takes some 60
// updates, so 200 leave plenty in which an arrived reticle must also stay put. Equal distances are
// therefore allowed between updates.
TEST(CoShipReticle, NeverPassesTheTarget) {
    for (const char* lerp : {"0.05", "0.5", "1"}) {
        ReticleLevel level(1000, 900, kCaptain, std::string("<lerpScale>") + lerp + "</lerpScale>");
        level.aim("/target");
        float last = 1e9f;
        for (int i = 0; i < 200; ++i) {
            level.update();
            const Vec2 p = level.at();
            // The spot lies left of and above the target: never beyond it.
            ASSERT_LE(p.x(), 1000.0f + 1e-3f) << lerp;
            ASSERT_LE(p.y(), 900.0f + 1e-3f) << lerp;
            const float d = dist(p, Vec2(1000, 900));
            ASSERT_LE(d, last) << lerp;
            last = d;
        }
        EXPECT_NEAR(last, 0.0f, 1e-3f) << lerp;
    }
}

TEST(CoShipReticle, StartsAtTheCaptainSpotElseTheFireSpotElseTheOrigin) {
    struct Case {
        const char* what;
        std::string spots;
        const char* gun;
        Vec2 start;
    } cases[] = {
        {"captain spot", kCaptain, "/turret", {70, 150}},
        {"fire spot", "", "/turret", {170, 200}},
        {"neither", "", "/gunPlate", {0, 0}},
    };
    for (const Case& c : cases) {
        // Standing still: no step at all.
        ReticleLevel level(500, 500, c.spots, "<minMove>0</minMove><lerpScale>0</lerpScale>", c.gun);
        // Moves the reticle far away first. Otherwise the "neither" case could pass merely because
        // the reticle had never left the origin.
        level.go("/blue.reticle")->co<CoPlacement>()->setTransform(Mat3::translation(Vec2(-999, -999)));
        level.aim("/target");
        level.update();
        EXPECT_NEAR(level.at().x(), c.start.x(), 1e-3f) << c.what;
        EXPECT_NEAR(level.at().y(), c.start.y(), 1e-3f) << c.what;
    }
}

// Losing the target clears m_active and m_target but leaves the reticle standing. The next target
// counts as a fresh start, so the path begins at the captain spot and not where the reticle
// stopped.
TEST(CoShipReticle, StopsWhenTheTargetDiesAndStartsAgainFromTheSpot) {
    ReticleLevel level(1070, 150, kCaptain);
    level.aim("/target");
    for (int i = 0; i < 3; ++i) level.update();
    const Vec2 stopped = level.at();
    level.go("/target")->kill();
    level.update();
    EXPECT_FALSE(level.reticle()->m_active);
    EXPECT_EQ(level.reticle()->m_target, nullptr);
    EXPECT_EQ(level.at(), stopped);
    level.update();
    EXPECT_EQ(level.at(), stopped);

    // The next target: from the captain spot again.
    level.aim("/target2");
    level.update();
    EXPECT_TRUE(level.reticle()->m_active);
    // About 554 units, so the 5 % step is about 27.7. That is above the minimum of 20, which is
    // why the plain factors 0.05 and 0.95 hold below.
    const float spotToTarget = dist(Vec2(70, 150), Vec2(500, 500));
    EXPECT_NEAR(dist(level.at(), Vec2(70, 150)), spotToTarget * 0.05f, 1e-3f);
    EXPECT_NEAR(dist(level.at(), Vec2(500, 500)), spotToTarget * 0.95f, 1e-3f);
}

TEST(CoShipReticle, StopsWhenTheLastGunStopsWorkingAndGlidesToANewTargetWithoutAJump) {
    ReticleLevel level(1070, 150, kCaptain);
    level.aim("/target");
    level.update();
    const Vec2 first = level.at();
    EXPECT_NEAR(first.x(), 70 + 50, 1e-3f);
    // Another live target while following: no jump back to the spot.
    level.aim("/blue.G");
    level.update();
    EXPECT_GT(dist(level.at(), Vec2(70, 150)), 10.0f);
    // The gun is well within 400 units, the distance below which 5 % falls under 20, so the
    // minimum step applies. Measuring it from the previous position shows that a switch between
    // live targets continues the glide.
    EXPECT_NEAR(dist(level.at(), first), 20.0f, 1e-3f) << "a minMove step from where it stood";
    level.go("/blue.G")->co<CoGun>()->m_disabled = true;
    // Aims at a live target again, so that the disabled gun, the ship's only one, is the sole
    // reason for the stop.
    level.aim("/target");
    level.update();
    EXPECT_FALSE(level.reticle()->m_active);
    const Vec2 stopped = level.at();
    level.update();
    EXPECT_EQ(level.at(), stopped);
}

TEST(CoShipReticle, HasWorkingGunCountsLiveGunsThatAreNotDisabled) {
    ReticleLevel level(0, 0);
    GameObject* ship = level.go("/blue");
    EXPECT_TRUE(hasWorkingGun(ship));
    level.go("/blue.G")->co<CoGun>()->m_disabled = true;
    EXPECT_FALSE(hasWorkingGun(ship)) << "disabled";
    // Enabled again before the kill, so that the next false result comes from the gun's death
    // alone.
    level.go("/blue.G")->co<CoGun>()->m_disabled = false;
    level.go("/blue.G")->kill();
    EXPECT_FALSE(hasWorkingGun(ship)) << "dead";
    EXPECT_FALSE(hasWorkingGun(level.go("/target"))) << "no gun at all";
}

}  // namespace
