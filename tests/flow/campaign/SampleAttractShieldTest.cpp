// The iceGun attract battle on the sample data: the enemy's back laser burns
// along its top row towards the attract ship, whose front carries a
// force-shield plate raised above its deck where the beam passes. The beam
// must stop on that shell and spend its damage ticks there for nothing.

#include "SampleLevelPlay.h"
#include "flow/campaign/CoLevelLogic.h"
#include "fx/CoTileLineBetween.h"
#include "object/CoPlacement.h"
#include "ship/CoHealth.h"
#include "weapons/CoBackLaser.h"

#include <cmath>
#include "TestClock.h"

namespace {

// Index of iceGun in the attract sequence.
int iceGunAttractIndex() {
    for (int i = 0; i < CoGame::kAttractCount; ++i)
        if (std::string(CoGame::kAttractKeys[i]) == "iceGun") return i;
    return -1;
}

// Half the side of a plate, with a little slack for the beam's end on its face.
const float kShieldHalfSide = 20.0f + 0.5f;

}  // namespace

TEST(SampleAttractShield, TheIceGunLaserStopsOnTheAttractShipsShieldAndHarmsNothing) {
    SampleData data;
    const int index = iceGunAttractIndex();
    ASSERT_GE(index, 0);
    StrongPtr<Env> env = openSampleAttractBattle(index);
    ASSERT_TRUE(env) << "not in attract mode";
    CoGame* game = findCoGame(*env);
    GameObject* ship = env->findGo("/activeLevel/playerShip");
    GameObject* enemy = env->findGo("/activeLevel/enemyShip");
    ASSERT_TRUE(ship && enemy);
    const StrongPtr<GameObject> shield = ship->findChild("shield");
    const StrongPtr<GameObject> laserObject = enemy->findChild("laser");
    ASSERT_TRUE(shield && laserObject);
    // A shell has nothing to lose: the beam stops there and takes no hit points.
    EXPECT_EQ(shield->find<CoHealth>(), nullptr);

    int framesOnShield = 0;
    int ticksOnShield = 0;
    int endsOffTheFace = 0;
    for (int t = 0; t < int((CoLevelLogic::kAttractBattleTime + 5.0f) / kDt) && !game->hasNextLevel(); ++t) {
        const CoBackLaser* before = laserObject->isDead() ? nullptr : laserObject->co<CoBackLaser>();
        const float nextTick = before ? before->m_nextDamageTime : 0.0f;
        stepSampleLevel(*env);
        if (laserObject->isDead() || shield->isDead()) continue;
        const CoBackLaser* laser = laserObject->co<CoBackLaser>();
        if (!laser->m_line || laser->m_target.get() != shield.get()) continue;
        ++framesOnShield;
        // A tick fell due while the beam stood on the shell: spent on it.
        if (laser->m_nextDamageTime != nextTick) ++ticksOnShield;
        // The beam's end lies on the shell's face, not past it.
        const Vec2 end = laser->m_line->co<CoTileLineBetween>()->m_p1;
        const Vec2 local = shield->co<CoPlacement>()->getTransform().inverse().transformPoint(end);
        if (std::fabs(local.x()) > kShieldHalfSide || std::fabs(local.y()) > kShieldHalfSide) ++endsOffTheFace;
    }
    EXPECT_GT(framesOnShield, 0) << "the enemy's beam never ended on the shield";
    EXPECT_GT(ticksOnShield, 0) << "no damage tick of the beam fell on the shield";
    EXPECT_EQ(endsOffTheFace, 0) << "the beam's end left the shield's face";
    EXPECT_FALSE(shield->isDead());
    env = nullptr;
    endCurrentLevel();
}
