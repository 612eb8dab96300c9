// The heavier weapons in the game's own data: the enemies of mirvMan,
// bigFish and iceGun carry them, bigFish has mines below the surface line
// and a scale that passes its hits on, and in a battle the weapons launch
// what they should.

#include "LogCapture.h"
#include "SampleData.h"
#include "flow/campaign/GameFrame.h"
#include "flow/director/CoDirector.h"
#include "object/CoPlacement.h"
#include "object/Env.h"
#include "object/EnvDir.h"
#include "physics/WoPhysical.h"
#include "shape/CoShapeSource.h"
#include "ship/CoHealth.h"
#include "ship/CoPiece.h"
#include "weapons/CoCannon.h"
#include "weapons/CoCannonShell.h"
#include "weapons/CoExplosive.h"
#include "weapons/CoFlamer.h"
#include "weapons/CoGun.h"
#include "weapons/CoLobTargetSource.h"
#include "weapons/CoMine.h"
#include "weapons/CoMirv.h"
#include "weapons/CoRapidRifle.h"
#include "weapons/CoRocketLauncher.h"
#include "weapons/CoTargetChaser.h"
#include "weapons/CoTimeBomber.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include "TestClock.h"

namespace {

// A level of the campaign with its own default player ship.
struct SampleLevel {
    SampleData data;
    LogCapture errors{"error"};
    Env* env = nullptr;

    explicit SampleLevel(const std::string& dir) {
        const std::string base = "/levels/spLevels/production/" + dir;
        env = createLevelEnv(base + "/level", {{"/playerShip", base + "/playerShip"}}, {});
    }
    ~SampleLevel() {
        g_currentEnv->destroyAllObjects();
        g_currentEnv = nullptr;
    }
    GameObject* go(const std::string& path) { return env->findGo("/activeLevel/" + path); }
    // What went wrong but the sprite art, which needs a renderer that this
    // level has not.
    std::vector<std::string> faults() const {
        std::vector<std::string> out;
        for (const std::string& line : errors.lines())
            if (line.rfind("sprite file ", 0) != 0) out.push_back(line);
        return out;
    }

    // The battle under way, the director held; each frame as the loop runs it.
    void battle(int frames, const std::function<void()>& eachFrame) {
        CoDirector* director = findDirector(env);
        director->getOwner()->setActive(false);
        director->m_battleIntroStarted = true;
        director->m_battleStarted = true;
        for (int i = 0; i < frames; ++i) {
            env->think(kDt);
            env->stepWorlds(kDt);
            env->m_time += kDt;
            eachFrame();
        }
    }
    // The flying objects that carry component C.
    template <class C>
    std::set<GameObject*> flying() {
        std::vector<GameObject*> found;
        WoPhysical::of(*env)->queryBox(Vec2(-20000, -20000), Vec2(20000, 20000), ~0u, found);
        std::set<GameObject*> out;
        for (GameObject* o : found)
            if (o->find<C>() && !o->find<CoPiece>()) out.insert(o);
        return out;
    }
};

TEST(SampleArsenal, MirvMansEnemyLobsShellsBombsAndASplittingMirv) {
    SampleLevel level("1_jungle/02_mirvMan");
    EXPECT_TRUE(level.go("enemyShip.top0")->find<CoCannon>());
    EXPECT_TRUE(level.go("enemyShip.gun")->find<CoMirv>());
    EXPECT_TRUE(level.go("enemyShip.top2")->find<CoTimeBomber>());
    std::set<GameObject*> shells, subShells;
    level.battle(600, [&] {
        for (GameObject* o : level.flying<CoExplosive>()) shells.insert(o);
        for (GameObject* o : level.flying<CoCannonShell>()) subShells.insert(o);
    });
    // The three lobbers fired, and a canister split.
    EXPECT_GE(shells.size(), 3u);
    EXPECT_GE(subShells.size(), 8u);
    EXPECT_TRUE(level.faults().empty()) << level.faults().front();
}

TEST(SampleArsenal, BigFishsEnemyFiresRocketsFlamesAndBurstsOverRisingMines) {
    SampleLevel level("2_ice/01_bigFish");
    EXPECT_TRUE(level.go("enemyShip.top0")->find<CoRapidRifle>());
    EXPECT_TRUE(level.go("enemyShip.gun")->find<CoFlamer>());
    EXPECT_TRUE(level.go("enemyShip.top2")->find<CoRocketLauncher>());
    std::vector<GameObject*> mines;
    // Buried in the ground, at most 40 under its top, not hanging below it.
    GameObject* ground = level.go("ground");
    ASSERT_TRUE(ground);
    const float groundTop = ground->co<CoShapeSource>()->boundsMin().y();  // world units
    for (const char* name : {"ground.mine0", "ground.mine1", "ground.mine2"}) {
        GameObject* mine = level.go(name);
        ASSERT_TRUE(mine && mine->find<CoMine>()) << name;
        EXPECT_GT(positionOf(mine).y(), 0.0f) << name;
        EXPECT_GT(positionOf(mine).y(), groundTop) << name;
        EXPECT_LE(positionOf(mine).y(), groundTop + 40.0f) << name;
        mines.push_back(mine);
    }
    const float deepest = positionOf(mines[0]).y();
    float highest = deepest;
    std::set<GameObject*> rockets, flames, slugs;
    // Where each slug was first seen, and when; held, so no later object
    // takes its address. A slug born inside a piece of its own ship sticks
    // there and rides along with it instead of flying off at 1100 a second.
    struct FirstSight {
        StrongPtr<GameObject> slug;
        Vec2 at;
        float time;
        bool judged;
    };
    std::vector<FirstSight> sightings;
    std::vector<Vec2> stuck;
    level.battle(300, [&] {
        highest = std::min(highest, positionOf(mines[0]).y());
        for (GameObject* o : level.flying<CoTargetChaser>()) rockets.insert(o);
        for (GameObject* o : level.flying<CoExplosive>())
            if (o->co<CoExplosive>()->m_damageType == "fire") flames.insert(o);
        for (GameObject* o : level.flying<CoCannonShell>()) {
            slugs.insert(o);
            auto seen = std::find_if(sightings.begin(), sightings.end(),
                                     [o](const FirstSight& s) { return s.slug.get() == o; });
            if (seen == sightings.end()) {
                sightings.push_back({StrongPtr<GameObject>(o), positionOf(o), level.env->m_time, false});
            } else if (!seen->judged && level.env->m_time - seen->time >= 0.1f) {
                seen->judged = true;
                if ((positionOf(o) - seen->at).length() < 50.0f) stuck.push_back(seen->at);
            }
        }
    });
    EXPECT_GE(rockets.size(), 1u);
    EXPECT_GE(flames.size(), 5u);
    EXPECT_GE(slugs.size(), 4u);
    EXPECT_TRUE(stuck.empty()) << stuck.size() << " of " << sightings.size() << " slugs stuck where they were born, "
                               << "the first at (" << stuck.front().x() << ", " << stuck.front().y() << ")";
    // Five seconds of rising: 300 units nearer the surface line, or on it
    // (where a shot may since have set it off and sunk it again).
    EXPECT_LE(highest, std::max(0.0f, deepest - 300.0f));
    EXPECT_TRUE(level.faults().empty()) << level.faults().front();
}

// bigFish's mines come up where the ground's top is, half out of it, not in
// the air above it where the ships' hulls drive into them: each rests at the
// surface line, which is the ground's top, within its own radius.
TEST(SampleArsenal, BigFishsMinesSurfaceAtTheGroundsTop) {
    SampleLevel level("2_ice/01_bigFish");
    GameObject* ground = level.go("ground");
    ASSERT_TRUE(ground);
    const float groundTop = ground->co<CoShapeSource>()->boundsMin().y();
    std::vector<GameObject*> mines;
    std::vector<float> restY;  // the highest each mine came
    for (const char* name : {"ground.mine0", "ground.mine1", "ground.mine2"}) {
        GameObject* mine = level.go(name);
        ASSERT_TRUE(mine && mine->find<CoMine>()) << name;
        mines.push_back(mine);
        restY.push_back(positionOf(mine).y());
    }
    // Four seconds: time to rise 240 units, one a frame.
    level.battle(240, [&] {
        for (size_t i = 0; i < mines.size(); ++i) restY[i] = std::min(restY[i], positionOf(mines[i]).y());
    });
    for (size_t i = 0; i < mines.size(); ++i) {
        SCOPED_TRACE(i);
        const ShapeBox box = mines[i]->co<CoShapeSource>()->getShape()->bounds(Mat3::identity());
        const float radius = (box.maxY - box.minY) / 2;
        ASSERT_GT(radius, 0.0f);
        EXPECT_NEAR(restY[i], groundTop, radius) << "the ground's top is at " << groundTop;
    }
    EXPECT_TRUE(level.faults().empty()) << level.faults().front();
}

// bigFish's mines lie where the enemy says she laid them, behind her own
// stern, and where no ship the player builds can come: not over the x-range
// the player's ship can hold (the build zone, and the stretch it backs off
// to as far as the left wall's face), with room for a surfaced mine and a
// wheel on top of it beside that range; and clear of the enemy's hull and
// wheels as they stand when the mines arm, so that she does not blow herself
// up for the player at the start.
TEST(SampleArsenal, BigFishsMinesLieBehindTheEnemyOutOfThePlayersReach) {
    SampleLevel level("2_ice/01_bigFish");
    auto boxOf = [](GameObject* object) {
        const CoShapeSource* source = object->find<CoShapeSource>();
        return source && source->getShape() ? source->getShape()->bounds(source->getTransform()) : ShapeBox::empty();
    };
    GameObject* zone = level.go("buildZone");
    GameObject* wall = level.go("wallLeft");
    GameObject* wheel = level.go("playerShip.wheelL");
    GameObject* enemy = level.go("enemyShip");
    ASSERT_TRUE(zone && wall && wheel && enemy);
    ShapeBox wallBox = ShapeBox::empty();
    for (const StrongPtr<GameObject>& tile : wall->children()) wallBox.unite(boxOf(tile.get()));
    const float reachMin = wallBox.maxX;  // the wall's face
    const float reachMax = boxOf(zone).maxX;
    const float wheelRadius = (boxOf(wheel).maxX - boxOf(wheel).minX) / 2;
    ASSERT_GT(wheelRadius, 0.0f);
    ASSERT_LT(reachMin, reachMax);
    // The enemy's hull and wheels where the level puts them.
    std::vector<GameObject*> pieces;
    enemy->collectDescendantsWithComponent(CoPiece::typeKey(), pieces);
    ShapeBox enemyBox = ShapeBox::empty();
    for (GameObject* piece : pieces) enemyBox.unite(boxOf(piece));
    ASSERT_LT(enemyBox.minX, enemyBox.maxX);
    for (const char* name : {"ground.mine0", "ground.mine1", "ground.mine2"}) {
        SCOPED_TRACE(name);
        GameObject* mine = level.go(name);
        ASSERT_TRUE(mine && mine->find<CoMine>());
        const ShapeBox box = boxOf(mine);
        const float radius = (box.maxX - box.minX) / 2;
        ASSERT_GT(radius, 0.0f);
        const float x = positionOf(mine).x();
        const float margin = radius + wheelRadius;
        EXPECT_FALSE(x > reachMin - margin && x < reachMax + margin)
            << "at x " << x << ", within " << margin << " of the player's x-range " << reachMin << " to " << reachMax;
        // Faced left, she has her stern towards +x.
        EXPECT_GT(x - radius, enemyBox.maxX) << "not behind the enemy, whose hull and wheels reach x " << enemyBox.maxX;
    }
    EXPECT_TRUE(level.faults().empty()) << level.faults().front();
}

// The front scale of bigFish's enemy takes no hit itself: each hit goes
// whole to every plate welded to it.
TEST(SampleArsenal, BigFishsFrontScalePassesItsHitsOn) {
    SampleLevel level("2_ice/01_bigFish");
    GameObject* scale = level.go("enemyShip.mid0");
    ASSERT_TRUE(scale);
    EXPECT_TRUE(scale->co<CoHealth>()->m_damageSpreader);
    level.battle(1, [] {});
    std::vector<CoHealth*> neighbours;
    for (const char* name : {"enemyShip.mid1", "enemyShip.low0"}) neighbours.push_back(level.go(name)->co<CoHealth>());
    const float scaleHp = scale->co<CoHealth>()->m_hp;
    std::vector<float> before;
    for (CoHealth* h : neighbours) before.push_back(h->m_hp);
    scale->co<CoHealth>()->damage(20.0f, "crush");
    EXPECT_EQ(scale->co<CoHealth>()->m_hp, scaleHp);
    for (size_t i = 0; i < neighbours.size(); ++i) EXPECT_LT(neighbours[i]->m_hp, before[i]) << i;
    EXPECT_TRUE(level.faults().empty()) << level.faults().front();
}

// IceGun's enemy lobs ice shells high onto the player's top row: their
// bursts freeze the pieces they reach, and a frozen gun fires slower.
TEST(SampleArsenal, IceGunsEnemyFreezesThePlayersGuns) {
    SampleLevel level("2_ice/02_iceGun");
    GameObject* ice = level.go("enemyShip.ice");
    ASSERT_TRUE(ice && ice->find<CoCannon>());
    ASSERT_TRUE(ice->find<CoLobTargetSource>());
    EXPECT_TRUE(ice->co<CoLobTargetSource>()->m_highAngle);
    EXPECT_LT(ice->co<CoLobTargetSource>()->m_offset.y(), 0.0f) << "aimed above the target";
    std::vector<GameObject*> playerGuns;
    level.go("playerShip")->collectDescendantsWithComponent(CoGun::typeName(), playerGuns);
    ASSERT_FALSE(playerGuns.empty());
    float mostIce = 0.0f, slowest = 1.0f;
    std::set<GameObject*> iceShells;
    level.battle(60 * 30, [&] {
        for (GameObject* o : level.flying<CoExplosive>())
            if (o->co<CoExplosive>()->m_damageType == "ice") iceShells.insert(o);
        std::vector<GameObject*> pieces;
        level.go("playerShip")->collectDescendantsWithComponent(CoPiece::typeName(), pieces);
        for (GameObject* p : pieces)
            if (isLiveObject(p)) mostIce = std::max(mostIce, p->co<CoPiece>()->getFreezeLevel());
        for (GameObject* g : playerGuns)
            if (isLiveObject(g))
                slowest = std::min(slowest, g->co<CoGun>()->effectiveFireRate() / g->co<CoGun>()->m_fireRate);
    });
    EXPECT_GE(iceShells.size(), 2u);
    EXPECT_GT(mostIce, 0.0f) << "nothing froze";
    EXPECT_LT(slowest, 1.0f) << "no gun was slowed";
    EXPECT_TRUE(level.faults().empty()) << level.faults().front();
}

}  // namespace
