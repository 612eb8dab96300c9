/*
 * Tests how a cannon shell chooses its hit, explodes, and ends at its range. Most tests launch a
 * shell with ShellLevel::launch, then hand judge a list of hits, which fills the collider's two
 * lists and runs one update without physics. The stepped list holds what the shell's last step
 * met, and the look-ahead list what lies in front of it; they follow different rules about teams
 * and distance. The last test lets a shell fly through real frames instead.
 */
#include "weapons/CoCannonShell.h"

#include "fx/CoTrailFx.h"
#include "physics/CoBody.h"
#include "physics/CoRaycastCollider.h"
#include "ship/CoTeamOwned.h"
#include "weapons/WeaponsTestLevel.h"

#include <gtest/gtest.h>

#include <functional>

using namespace shiptest;
using namespace weapontest;

namespace {

// Team-1 plates E1 and E2 and a team-0 plate O, each its own ship, at the x
// positions given, on the y axis 0.
std::string plates(float e1, float e2, float own) {
    // A plate reaches 20 units from its centre, so the tests place it 20 beyond the hit point they
    // want, and park unused plates at 2000 or -2000.
    return ship("e1", e1, 0, "<teamOwned><teamId>1</teamId></teamOwned>" + piece("P", "/plate", 0, 0)) +
           ship("e2", e2, 0, "<teamOwned><teamId>1</teamId></teamOwned>" + piece("P", "/plate", 0, 0)) +
           ship("own", own, 0, "<teamOwned><teamId>0</teamId></teamOwned>" + piece("P", "/plate", 0, 0));
}

struct ShellLevel {
    ShipLevel level;

    explicit ShellLevel(const std::string& gos) : level(gos) { level.frames(1); }

    // A shell of team 0 from the template at the point; `setup` may change it
    // before it starts.
    CoCannonShell* launch(const Vec2& at, const Vec2& velocity = Vec2(0, 0), const char* templ = "/shell",
                          const std::function<void(CoCannonShell*)>& setup = {}) {
        // This pointer is released on return, so the raw one handed back relies on the level
        // keeping the shell.
        StrongPtr<GameObject> shell =
            level.env->findTempl(templ)->instantiate(level.env->m_rootDir.get(), nullptr, false, nullptr, true);
        // Position, team and velocity are all set ahead of start(), because distances are counted
        // from the launch point.
        shell->co<CoPlacement>()->setTransform(Mat3::translation(at));
        // The team and body are looked up with find, since a bare template may have neither.
        if (auto* team = shell->find<CoTeamOwned>()) team->m_teamId = 0;
        if (auto* body = shell->find<CoBody>()) body->setLinearVelocity(velocity);
        if (setup) setup(shell->co<CoCannonShell>());
        shell->start();
        return shell->co<CoCannonShell>();
    }
    float hp(const std::string& path) { return level.healthOf(path)->m_hp; }
};

using Records = std::vector<std::pair<const char*, Vec2>>;

// Fills the shell's collider lists as its collider would, then runs the
// shell's own update alone.
void judge(ShellLevel& s, CoCannonShell* shell, const Records& stepped, const Records& ahead) {
    // A record is an object's path and the point where it was struck; old entries are cleared, so
    // each call stands alone.
    auto fill = [&](CoRaycastCollider::HitList& list, const Records& records) {
        list.clear();
        for (const auto& r : records) list.emplace_back(new RaycastColliderHit(s.level.go(r.first), r.second));
    };
    fill(shell->m_raycastCollider->m_hits, stepped);
    fill(shell->m_raycastCollider->m_prevHitsAhead, ahead);
    // A whole frame would move the shell and refill the lists, so the component is updated by
    // itself.
    shell->update(kDt);
}

TEST(CoCannonShell, HitsCountFrom120UnitsOfTheLaunchPointOn) {
    struct Case {
        float distance;
        bool hit;
    };
    // The limit is inclusive: a hit at 119 is ignored and one at 120 counts.
    for (const Case& c : {Case{119, false}, Case{120, true}, Case{500, true}}) {
        SCOPED_TRACE(c.distance);
        // The plate's near face lies exactly at the hit point, within reach of the blast.
        ShellLevel s(plates(c.distance + 20, 2000, -2000));
        CoCannonShell* shell = s.launch(Vec2(0, 0));
        judge(s, shell, {{"/e1.P", Vec2(c.distance, 0)}}, {});
        EXPECT_EQ(shell->isDone(), c.hit);
        EXPECT_EQ(shell->getOwner()->isDead(), c.hit);
        EXPECT_EQ(s.hp("/e1.P") < 100.0f, c.hit);
        EXPECT_EQ(s.level.sounds.count("shellHit"), c.hit ? 1 : 0);
    }
}

TEST(CoCannonShell, PastItsRangeItStandsOnTheRangeCircleAndDiesWithoutAHit) {
    ShellLevel s(plates(170, 2000, -2000));
    CoCannonShell* shell = s.launch(Vec2(0, 0), Vec2(0, 0), "/shell", [](CoCannonShell* c) { c->m_maxRange = 100; });
    // The shell is put 50 units past its range of 100 by hand, level with the plate's near face.
    shell->m_placement->setTransform(Mat3::translation(Vec2(150, 0)));
    // An enemy hit is offered in the same update, but being past the range is decided first, so it
    // does no damage.
    judge(s, shell, {{"/e1.P", Vec2(150, 0)}}, {});
    EXPECT_TRUE(shell->getOwner()->isDead());
    // The shell is pulled back along its path from 150 to 100 before it dies.
    EXPECT_NEAR(positionOf(shell->getOwner()).x(), 100.0f, 1e-3f);
    EXPECT_NEAR(positionOf(shell->getOwner()).y(), 0.0f, 1e-3f);
    EXPECT_EQ(s.hp("/e1.P"), 100.0f);
    EXPECT_TRUE(s.level.sounds.effects().empty());
}

TEST(CoCannonShell, TheSteppedListSkipsItsOwnTeamAndStopsAtTheFirstEnemyOutOfRange) {
    {
        ShellLevel s(plates(220, 2000, 150));
        CoCannonShell* shell = s.launch(Vec2(0, 0));
        // The own plate at 130 comes first in the list and is passed over, so the enemy at 200
        // takes the hit.
        judge(s, shell, {{"/own.P", Vec2(130, 0)}, {"/e1.P", Vec2(200, 0)}}, {});
        EXPECT_TRUE(shell->getOwner()->isDead());
        EXPECT_LT(s.hp("/e1.P"), 100.0f);
        EXPECT_EQ(s.hp("/own.P"), 100.0f);
    }
    {
        ShellLevel s(plates(420, 220, -2000));
        CoCannonShell* shell =
            s.launch(Vec2(0, 0), Vec2(0, 0), "/shell", [](CoCannonShell* c) { c->m_maxRange = 300; });
        // The list is taken in its own order, not by distance. The enemy at 400 lies beyond the
        // range of 300 and ends the search, so the one at 200 is not reached.
        judge(s, shell, {{"/e1.P", Vec2(400, 0)}, {"/e2.P", Vec2(200, 0)}}, {});
        EXPECT_FALSE(shell->isDone());
        EXPECT_EQ(s.hp("/e2.P"), 100.0f);
    }
}

TEST(CoCannonShell, OfTwoCandidatesTheNearerWinsAndATieGoesToTheSteppedList) {
    // e1's plate stands right of the shell; the look-ahead record on e2 lies
    // below it, where the blast reaches nothing: e1 is hurt only when its
    // stepped record was chosen.
    // On the same object the stepped record wins even when the other is nearer.
    struct Case {
        const char* aheadObject;
        float aheadDistance;
        // Whether the stepped record was chosen, which shows as damage on e1.
        bool stepped;
    };
    // The stepped hit is always 200 away: a look-ahead hit at 200 loses the tie, while 199 wins.
    // At 150 it wins on another object but loses on the same one.
    for (const Case& c :
         {Case{"/e2.P", 200, true}, Case{"/e2.P", 199, false}, Case{"/e2.P", 150, false}, Case{"/e1.P", 150, true}}) {
        SCOPED_TRACE(std::string(c.aheadObject) + " " + std::to_string(c.aheadDistance));
        ShellLevel s(plates(220, -2000, 2000));
        CoCannonShell* shell = s.launch(Vec2(0, 0));
        judge(s, shell, {{"/e1.P", Vec2(200, 0)}}, {{c.aheadObject, Vec2(0, c.aheadDistance)}});
        EXPECT_TRUE(shell->getOwner()->isDead());
        EXPECT_EQ(s.level.sounds.count("shellHit"), 1);
        EXPECT_EQ(s.hp("/e1.P") < 100.0f, c.stepped);
    }
}

TEST(CoCannonShell, TheLookAheadListTakesAnyTeam) {
    ShellLevel s(plates(2000, -2000, 220));
    CoCannonShell* shell = s.launch(Vec2(0, 0));
    // In the stepped list this plate would be passed over as the shell's own team; here it sets
    // off the shell.
    judge(s, shell, {}, {{"/own.P", Vec2(200, 0)}});
    EXPECT_TRUE(shell->getOwner()->isDead());
    EXPECT_EQ(s.level.sounds.count("shellHit"), 1);
    EXPECT_EQ(s.hp("/own.P"), 100.0f) << "the blast still spares its own attached piece";
}

TEST(CoCannonShell, IceWidensTheBlastByTheFreezeLevelOfThePieceHit) {
    struct Case {
        float freeze;
        float radius;
    };
    // The cases fit 50 + 20 times the square root of the freeze level: level 1 adds 20 and level 4
    // adds 40, not 80.
    for (const Case& c : {Case{0, 50}, Case{1, 70}, Case{4, 90}}) {
        SCOPED_TRACE(c.freeze);
        ShellLevel s(plates(220, 2000, -2000));
        s.level.pieceOf("/e1.P")->setFreezeLevel(c.freeze);
        // Inside the lambda c is the shell, not the case of the loop.
        CoCannonShell* shell = s.launch(Vec2(0, 0), Vec2(0, 0), "/shell", [](CoCannonShell* c) {
            c->m_radius = 50;
            c->m_damageType = "ice";
        });
        judge(s, shell, {{"/e1.P", Vec2(200, 0)}}, {});
        EXPECT_NEAR(shell->m_radius, c.radius, 1e-4f);
    }
}

TEST(CoCannonShell, WithoutExplodingAHitRaisesTheHitEventOnceAndTheShellStays) {
    ShellLevel s(plates(220, 320, -2000));
    CoCannonShell* shell = s.launch(Vec2(0, 0), Vec2(0, 0), "/shell", [](CoCannonShell* c) { c->m_explode = false; });
    std::vector<std::pair<GameObject*, Vec2>> hits;
    shell->m_hitEvent->subscribe(shell->getOwner(), [&](GameObject* o, Vec2 p) { hits.emplace_back(o, p); });
    judge(s, shell, {{"/e1.P", Vec2(200, 0)}}, {});
    // The second hit is on a different plate, so it is the shell that remembers having hit, not
    // the object struck.
    judge(s, shell, {{"/e2.P", Vec2(300, 0)}}, {});
    // The entries are read by index below, so the test must stop if the count is wrong.
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].first, s.level.go("/e1.P"));
    EXPECT_EQ(hits[0].second.x(), 200.0f);
    EXPECT_FALSE(shell->getOwner()->isDead());
    EXPECT_EQ(s.hp("/e1.P"), 100.0f);
    EXPECT_EQ(s.level.sounds.count("shellHit"), 1);
}

TEST(CoCannonShell, AShellWithoutItsDistancesOrDamageIsLoggedAndRemovesItself) {
    for (const char* missing : {"radius", "maxDamage", "maxRange"}) {
        SCOPED_TRACE(missing);
        std::string props;
        // Writes two of the three settings with the value 50 and leaves out the one under test.
        for (const char* p : {"radius", "maxDamage", "maxRange"})
            if (std::string(p) != missing) props += std::string("<") + p + ">50</" + p + ">";
        // With instance set to false this is only a template, which launch then finds by its path.
        ShellLevel s("<go name=\"bare\" instance=\"false\"><placement/><cannonShell>" + props + "</cannonShell></go>");
        CoCannonShell* shell = s.launch(Vec2(0, 0), Vec2(0, 0), "/bare");
        // Several frames give a repeated report the chance to show.
        s.level.frames(3);
        EXPECT_TRUE(shell->getOwner()->isDead());
        int reports = 0;
        for (const std::string& line : s.level.log.lines("error"))
            if (line.find(std::string("has no ") + missing) != std::string::npos) ++reports;
        EXPECT_EQ(reports, 1);
    }
}

TEST(CoCannonShell, AFlyingShellLaysItsTrailHitsTheEnemyAndLeavesItsImpact) {
    // The tracer builds on the plain shell and adds just the trail and impact templates.
    ShellLevel s(plates(400, 2000, -2000) +
                 "<go name=\"tracer\" templs=\"/shell\" instance=\"false\"><cannonShell>"
                 "<trailTempl>/shellTrail</trailTempl><effectTempl>/shellImpact</effectTempl></cannonShell></go>");
    CoCannonShell* shell = s.launch(Vec2(0, 0), Vec2(1200, 0), "/tracer");
    GameObject* trail = nullptr;
    // The trail is a separate object in the level, recognised by having this shell as its target.
    for (const StrongPtr<GameObject>& o : s.level.env->m_objects)
        if (auto* fx = o->find<CoTrailFx>()) trail = fx->m_target == shell->getOwner() ? o.get() : trail;
    ASSERT_TRUE(trail);
    // Both ends share one grey and differ in alpha, 0.5 against 0, so the trail fades out along
    // its length.
    EXPECT_EQ(trail->co<CoTrailFx>()->m_color1, Vec4(0.7f, 0.7f, 0.7f, 0.5f));
    EXPECT_EQ(trail->co<CoTrailFx>()->m_color0, Vec4(0.7f, 0.7f, 0.7f, 0.0f));
    EXPECT_EQ(positionOf(trail), Vec2(0, 0));

    // The plate's face is 380 units away, about 0.32 s at a speed of 1200, and the frames must
    // cover that.
    s.level.frames(30);
    EXPECT_TRUE(shell->getOwner()->isDead());
    EXPECT_LT(s.hp("/e1.P"), 100.0f);
    EXPECT_EQ(s.level.sounds.count("shellHit"), 1);
    GameObject* impact = nullptr;
    // The impact is told apart by its timedKill component, and dead objects are left out.
    for (const StrongPtr<GameObject>& o : s.level.env->m_objects)
        if (o->hasComponent("timedKill") && !o->isDead()) impact = o.get();
    ASSERT_TRUE(impact);
    // The impact stands on the plate's near face, 400 - 20 = 380, not at its centre.
    EXPECT_NEAR(positionOf(impact).x(), 380.0f, 1.0f);
    EXPECT_NEAR(positionOf(impact).y(), 0.0f, 1.0f);
}

}  // namespace
