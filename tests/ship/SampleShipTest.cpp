// The sample ship of the game's own data, in the level the game starts in.

#include "SampleData.h"
#include "flow/GameFrame.h"
#include "fs/FileSystem.h"
#include "fs/MountImplFopen.h"
#include "fx/CoParticleEmitter.h"
#include "fx/CoParticleSystem.h"
#include "object/CoPlacement.h"
#include "object/Env.h"
#include "physics/CoBody.h"
#include "ship/CoBalloonBase.h"
#include "ship/CoCrewMan.h"
#include "ship/CoHealth.h"
#include "ship/CoPiece.h"
#include "ship/CoShip.h"
#include "ship/CoShipMaterial.h"
#include "ship/CoWeld.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace {

TEST(SampleShip, PlaysTheBattleIntroOnTheGroundOfTheStartLevel) {
    SampleData data;
    {
        StrongPtr<Env> env(createLevelEnv("/levels/demo", {}, {}));
        GameObject* shipObject = env->findGo("/activeLevel/ship");
        ASSERT_TRUE(shipObject);
        CoShip* ship = shipObject->co<CoShip>();
        ASSERT_GE(ship->m_pieces.size(), 12u);
        ASSERT_TRUE(ship->m_victoryPiece);
        std::set<std::string> materials;
        for (const auto& record : ship->m_pieces) materials.insert(record->m_piece->co<CoShipMaterial>()->m_name);
        EXPECT_GE(materials.size(), 3u);
        const Vec2 coreAt = positionOf(ship->m_victoryPiece.get());

        const float dt = 1.0f / 60;
        for (int frame = 0; frame < 300; ++frame) {
            env->think(dt);
            env->stepWorlds(dt);
            env->m_time += dt;
        }
        // Nothing broke, nothing fell.
        for (const auto& record : ship->m_pieces) {
            EXPECT_FALSE(record->m_piece->isDead());
            EXPECT_TRUE(record->m_coPiece->m_connected);
        }
        EXPECT_EQ(env->objectsWithComponent(CoWeld::typeName()).size(), 21u);
        EXPECT_NEAR(positionOf(ship->m_victoryPiece.get()).y(), coreAt.y(), 4.0f);
        // The battle began: the gunner sits on the gun's chair spot, the
        // balloon is up on its spring, and the wheels have driven the ship on.
        const auto& crew = env->objectsWithComponent(CoCrewMan::typeName());
        ASSERT_EQ(crew.size(), 1u);
        GameObject* spot = shipObject->findByPath("gun.chairSpot");
        EXPECT_EQ(crew[0]->co<CoCrewMan>()->spot(), spot);
        EXPECT_NEAR(positionOf(crew[0].get()).x(), positionOf(spot).x(), 0.01f);
        CoBalloonBase* lift = shipObject->findByPath("lift")->co<CoBalloonBase>();
        ASSERT_TRUE(lift->balloon());
        EXPECT_LT(positionOf(lift->balloon()).y(), positionOf(lift->getOwner()).y() - 60.0f);
        EXPECT_GT(std::abs(shipObject->findByPath("wheelL")->co<CoBody>()->getAngularVelocity()), 0.5f);
        EXPECT_GT(positionOf(ship->m_victoryPiece.get()).x(), coreAt.x() + 10.0f);
        env->destroyAllObjects();
    }
    g_currentEnv = nullptr;
}

TEST(SampleShip, ADestroyedPieceSmokesAndSparksFromItsOutline) {
    SampleData data;
    {
        StrongPtr<Env> env(createLevelEnv("/levels/demo", {}, {}));
        GameObject* plate = env->findGo("/activeLevel/ship.top2");
        ASSERT_TRUE(plate);
        const Vec2 at = positionOf(plate);
        plate->co<CoHealth>()->damage(1e6f, "crush");
        GameObject* effect = nullptr;
        for (const StrongPtr<GameObject>& o : env->m_objects)
            if (o->hasComponent("pieceDeathEffect")) effect = o.get();
        ASSERT_TRUE(effect);
        const float dt = 1.0f / 60;
        env->think(dt);
        for (const char* name : {"smoke", "explosions"}) {
            EXPECT_EQ(effect->findChild(name)->co<CoParticleEmitter>()->shapeGo(), effect) << name;
            CoParticleSystem* system = effect->findChild(name)->findChild("system")->co<CoParticleSystem>();
            ASSERT_GT(system->liveCount(), 0) << name;
            // Born on the 40 x 40 plate, and moved at most one step since.
            for (const Particle& p : system->particles()) {
                EXPECT_NEAR(p.position.x(), at.x(), 20 + 250 * 2 * dt) << name;
                EXPECT_NEAR(p.position.y(), at.y(), 20 + 250 * 2 * dt) << name;
            }
        }
        env->destroyAllObjects();
    }
    g_currentEnv = nullptr;
}

}  // namespace
