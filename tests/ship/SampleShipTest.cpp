// The sample ship of the game's own data, in the level the game starts in.

#include "SampleData.h"
#include "SoundRecorder.h"
#include "flow/campaign/GameFrame.h"
#include "flow/director/CoDirector.h"
#include "fs/FileSystem.h"
#include "fs/MountImplFopen.h"
#include "fx/CoParticleEmitter.h"
#include "fx/CoParticleSystem.h"
#include "fx/CoTileLineBetween.h"
#include "fx/CoTrailFx.h"
#include "object/CoPlacement.h"
#include "object/Env.h"
#include "physics/CoBody.h"
#include "render/CoAnimator.h"
#include "render/CoSpriteSource.h"
#include "ship/CoBalloonBase.h"
#include "ship/CoCrewMan.h"
#include "ship/CoHealth.h"
#include "ship/CoPiece.h"
#include "ship/CoShip.h"
#include "ship/CoShipMaterial.h"
#include "ship/CoWeld.h"
#include "swf/CoSwfRender.h"
#include "swf/CoSwfSource.h"
#include "swf/Swf.h"
#include "swf/SwfSprite.h"
#include "weapons/CoCannonShell.h"
#include "weapons/CoGun.h"
#include "weapons/CoGunManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

namespace {

// The start level at the beginning of its battle intro: its first frame runs
// the opening into the build phase (the skip-intro flag set, as a retry sets
// it), and the battle intro is asked for as the builder's Go button asks for it.
Env* openDemoBattle() {
    g_skipIntro = true;
    Env* env = createLevelEnv("/levels/demo", {}, {});
    const float dt = 1.0f / 60;
    env->think(dt);
    env->stepWorlds(dt);
    env->m_time += dt;
    directorSetState(env, "battleIntro");
    return env;
}

TEST(SampleShip, PlaysTheBattleIntroOnTheGroundOfTheStartLevel) {
    SampleData data;
    {
        StrongPtr<Env> env(openDemoBattle());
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
        int shipWelds = 0;
        for (const StrongPtr<GameObject>& weld : env->objectsWithComponent(CoWeld::typeName()))
            shipWelds += weld->getParent() == shipObject ? 1 : 0;
        EXPECT_EQ(shipWelds, 21);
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

// Runs the level's frames as the frame loop does.
void runFrames(Env& env, int frames) {
    const float dt = 1.0f / 60;
    for (int frame = 0; frame < frames; ++frame) {
        env.think(dt);
        env.stepWorlds(dt);
        env.m_time += dt;
    }
}

// The SWF sprite the object shows, by name ("" when it shows none).
std::string swfArtOf(GameObject* object) {
    if (!object || !object->find<CoSwfRender>()) return "";
    CoSwfSource* source = object->find<CoSwfSource>();
    return source && source->sprite() ? source->sprite()->name : "";
}

// The ground ends in a wall: driving on at its throttle, the ship is still on
// its wheels and in view after a minute, and stands against the wall after two.
TEST(SampleShip, AfterAMinuteItIsInViewAndAfterTwoItStandsAgainstTheEndOfTheGround) {
    SampleData data;
    {
        StrongPtr<Env> env(openDemoBattle());
        CoShip* ship = env->findGo("/activeLevel/ship")->co<CoShip>();
        ASSERT_TRUE(ship->m_victoryPiece);
        const Vec2 start = positionOf(ship->m_victoryPiece.get());
        runFrames(*env, 60 * 60);
        const Vec2 core = positionOf(ship->m_victoryPiece.get());
        // It drove on, up to the wall (tiles from x 1780) less its 100 pixels of half-width.
        EXPECT_GT(core.x(), start.x() + 500.0f);
        EXPECT_LE(core.x(), 1780.0f - 95.0f);
        EXPECT_GE(core.x(), 100.0f);
        EXPECT_NEAR(core.y(), start.y(), 10.0f);
        for (const auto& record : ship->m_pieces) {
            EXPECT_FALSE(record->m_piece->isDead());
            EXPECT_TRUE(record->m_coPiece->m_connected);
        }
        // A minute more: up against the wall, still standing there.
        runFrames(*env, 60 * 60);
        const Vec2 later = positionOf(ship->m_victoryPiece.get());
        EXPECT_GE(later.x(), 1780.0f - 110.0f);
        EXPECT_LE(later.x(), 1780.0f - 95.0f);
        EXPECT_NEAR(later.y(), start.y(), 10.0f);
        env->destroyAllObjects();
    }
    g_currentEnv = nullptr;
}

// Every part of the ship shows our own art once the battle has begun: each
// piece its plate, the wheels, the gun's chair with the gunner seated on it,
// the balloon plate with its hatch open, the balloon and the rope to it.
TEST(SampleShip, EveryPartShowsItsArt) {
    SampleData data;
    {
        StrongPtr<Env> env(openDemoBattle());
        GameObject* shipObject = env->findGo("/activeLevel/ship");
        runFrames(*env, 300);
        const std::map<std::string, std::string> pieces = {
            {"low0", "/ships/stonePlate"},   {"mid0", "/ships/woodPlate"},    {"root", "/ships/core"},
            {"top0", "/ships/steelPlate"},   {"gun", "/ships/gunMount"},      {"wheelL", "/ships/driveWheel"},
            {"wheelR", "/ships/driveWheel"}, {"lift", "/ships/balloonPlate"},
        };
        for (const auto& entry : pieces) EXPECT_EQ(swfArtOf(shipObject->findByPath(entry.first)), entry.second);
        for (const auto& record : shipObject->co<CoShip>()->m_pieces) EXPECT_NE(swfArtOf(record->m_piece.get()), "");

        GameObject* gun = shipObject->findByPath("gun");
        std::vector<std::string> gunChildren;
        for (const StrongPtr<GameObject>& child : gun->children()) gunChildren.push_back(swfArtOf(child.get()));
        EXPECT_EQ(std::count(gunChildren.begin(), gunChildren.end(), "/ships/chair"), 1);
        const auto& crew = env->objectsWithComponent(CoCrewMan::typeName());
        ASSERT_EQ(crew.size(), 1u);
        EXPECT_EQ(swfArtOf(crew[0].get()), "/crew/gunner");
        // Seated: the sit animation has played to its end and its last frame shows.
        CoSwfSource* gunner = crew[0]->find<CoSwfSource>();
        EXPECT_EQ(gunner->animSprite(), findSwfSprite("/crew/gunner")->anims["sit"].get());
        EXPECT_EQ(gunner->currentAnim(), nullptr);

        CoBalloonBase* lift = shipObject->findByPath("lift")->co<CoBalloonBase>();
        EXPECT_EQ(lift->getOwner()->find<CoSwfSource>()->animSprite(),
                  findSwfSprite("/ships/balloonPlate")->anims["open"].get());
        ASSERT_TRUE(lift->balloon());
        EXPECT_EQ(swfArtOf(lift->balloon()), "/ships/balloon");
        ASSERT_TRUE(lift->spring());
        ASSERT_TRUE(lift->spring()->find<CoTileLineBetween>());
        EXPECT_TRUE(lift->spring()->find<CoSpriteSource>());
        env->destroyAllObjects();
    }
    g_currentEnv = nullptr;
}

// The effects a piece makes show art: ice blocks over a frozen piece, the
// smoke and sparks of a piece broken off from its outline, and the chips
// that a broken piece throws.
TEST(SampleShip, ThePiecesEffectsShowTheirArt) {
    SampleData data;
    {
        StrongPtr<Env> env(createLevelEnv("/levels/demo", {}, {}));
        GameObject* shipObject = env->findGo("/activeLevel/ship");
        GameObject* frozen = shipObject->findByPath("mid0");
        frozen->co<CoPiece>()->setFreezeLevel(4.0f);
        GameObject* loose = shipObject->findByPath("top0");
        loose->co<CoPiece>()->disconnect();
        runFrames(*env, 1);
        ASSERT_EQ(frozen->co<CoPiece>()->iceBlocks().size(), 1u);
        EXPECT_EQ(swfArtOf(frozen->co<CoPiece>()->iceBlocks()[0].get()), "/fx/iceBlock");

        GameObject* effect = nullptr;
        for (const StrongPtr<GameObject>& child : loose->children())
            if (child->findChild("smoke")) effect = child.get();
        ASSERT_TRUE(effect);
        for (const char* name : {"smoke", "sparks"}) {
            EXPECT_EQ(effect->findChild(name)->co<CoParticleEmitter>()->shapeGo(), loose) << name;
            EXPECT_GT(effect->findChild(name)->findChild("system")->co<CoParticleSystem>()->liveCount(), 0) << name;
        }

        shipObject->findByPath("low0")->co<CoHealth>()->damage(1e6f, "crush");
        int chips = 0;
        for (const StrongPtr<GameObject>& o : env->m_objects)
            if (o->find<CoBody>() && swfArtOf(o.get()) == "/fx/chip") ++chips;
        EXPECT_EQ(chips, 2);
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

// The battle of the start level: the ship's gun fires on its cadence, shells
// fly with trails from the barrel, and their blasts break the hulk apart
// while the ship's own pieces stay whole.
TEST(SampleShip, ItsGunShellsTheHulkBesideIt) {
    SampleData data;
    SoundRecorder sounds;
    {
        StrongPtr<Env> env(openDemoBattle());
        GameObject* shipObject = env->findGo("/activeLevel/ship");
        GameObject* hulk = env->findGo("/activeLevel/hulk");
        ASSERT_TRUE(shipObject && hulk);
        CoGunManager* guns = shipObject->co<CoGunManager>();
        GameObject* gun = shipObject->findChild("gun");
        GameObject* barrel = gun->findChild("barrel");
        ASSERT_TRUE(barrel && barrel->findChild("fireSpot") && gun->findChild("joint"));
        CoAnimator* recoil = barrel->co<CoAnimator>();
        std::vector<StrongPtr<GameObject>> hulkPieces;
        for (const StrongPtr<GameObject>& child : hulk->children())
            if (child->find<CoPiece>()) hulkPieces.push_back(child);
        ASSERT_EQ(hulkPieces.size(), 9u);
        std::vector<float> shots;
        gun->co<CoGun>()->m_fireEvent->subscribe(gun, [&]() { shots.push_back(env->m_time); });

        const float dt = 1.0f / 60;
        int shellsSeen = 0, trailsSeen = 0;
        std::set<GameObject*> counted;
        std::vector<StrongPtr<GameObject>> held;  // so no address comes round again
        bool recoiled = false;
        for (int frame = 0; frame < 600; ++frame) {
            env->think(dt);
            env->stepWorlds(dt);
            env->m_time += dt;
            for (const StrongPtr<GameObject>& o : env->m_objects) {
                if (o->isDead() || !counted.insert(o.get()).second) continue;
                held.push_back(o);
                if (o->find<CoCannonShell>()) ++shellsSeen;
                if (o->find<CoTrailFx>()) ++trailsSeen;
            }
            // Once the battle has begun the hulk's core is the ship's target.
            if (frame == 65) {
                EXPECT_EQ(guns->m_target.get(), hulk->findChild("root"));
            }
            AnimPlayParams* playing = recoil->currentAnim();
            recoiled = recoiled || (playing && playing->m_name == "fire");
        }
        // The gun fires every 1 / 0.8 s and the step it waits to fire.
        ASSERT_GE(shots.size(), 6u);
        for (size_t i = 1; i < shots.size(); ++i) EXPECT_NEAR(shots[i] - shots[i - 1], 1.25f + dt, dt + 1e-3f) << i;
        EXPECT_TRUE(recoiled);
        EXPECT_GE(sounds.count("fire"), int(shots.size()));
        EXPECT_GE(shellsSeen, 6);
        EXPECT_EQ(trailsSeen, shellsSeen);
        // Blasts broke the hulk apart; the ship's own pieces are all there.
        int hulkLoose = 0;
        for (const StrongPtr<GameObject>& piece : hulkPieces)
            hulkLoose += (piece->isDead() || !piece->co<CoPiece>()->m_connected) ? 1 : 0;
        EXPECT_GE(hulkLoose, 5);
        CoShip* ship = shipObject->co<CoShip>();
        for (const auto& record : ship->m_pieces) {
            EXPECT_FALSE(record->m_piece->isDead());
            EXPECT_TRUE(record->m_coPiece->m_connected);
        }
        env->destroyAllObjects();
    }
    g_currentEnv = nullptr;
}

}  // namespace
