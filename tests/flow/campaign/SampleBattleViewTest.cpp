// The sample campaign's battles as the player watches them. The first level,
// with the gun its tutorial has the player place: once its battle runs, the
// automatic camera frames both ships and the player's reticle glides from the
// ship onto the target its guns aim at. Every level, with the player pressing
// only Go and as it is meant to be played: both ships show large enough on the
// smallest screen to follow. And the ice gun's frost shows on what it froze.

#include "LogCapture.h"
#include "SampleData.h"
#include "SampleLevelPlay.h"
#include "flow/camera/CoCameraGameAuto.h"
#include "flow/camera/CoShipReticle.h"
#include "flow/campaign/CoGame.h"
#include "flow/campaign/CoLevelLogic.h"
#include "flow/campaign/GameFrame.h"
#include "flow/campaign/SampleNewcomerSupport.h"
#include "flow/director/CoDirector.h"
#include "object/CoPlacement.h"
#include "object/Env.h"
#include "render/WoGraphical.h"
#include "shape/CoShapeSource.h"
#include "ship/CoShip.h"
#include "weapons/CoGunManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include "TestClock.h"

namespace {

float distance(const Vec2& a, const Vec2& b) { return std::hypot(a.x() - b.x(), a.y() - b.y()); }

TEST(SampleBattleView, TheFirstLevelFramesBothShipsAndTheReticleReachesTheTarget) {
    SampleData data;
    LogCapture log("", true);
    ASSERT_TRUE(writeSampleShipWith(data, "laserBoss", "/1_jungle/01_laserBoss", kNewcomerPeaGun));
    {
        gameFrame();
        findCoGame(*g_currentEnv)->loadLevel(0, true);
        gameFrame();
        StrongPtr<Env> env = g_currentEnv;
        GameObject* player = env->findGo("/activeLevel/playerShip");
        GameObject* enemy = env->findGo("/activeLevel/enemyShip");
        ASSERT_TRUE(player && enemy);
        GameObject* reticle = player->findChild("reticle");
        ASSERT_TRUE(reticle);
        CoCamera* camera = findCamera(env.get());
        ASSERT_TRUE(camera);
        ASSERT_TRUE(env->findGo("/activeLevel/autoCamera")->find<CoCameraGameAuto>());

        auto frame = [&] {
            env->think(kDt);
            env->stepWorlds(kDt);
            env->m_time += kDt;
        };
        for (int i = 0; i < 10; ++i) frame();
        if (!isBattleIntroStarted(env.get())) directorSetState(env.get(), "battleIntro");
        // Looking far away: the framing brings the view back.
        camera->moveCenterTo(Vec2(-3000, -500), 0);

        // The reticle starts on its own ship and closes in on the target.
        float closest = 1e9f;
        for (int i = 0; i < 240; ++i) {
            frame();
            GameObject* target = player->co<CoGunManager>()->m_target.get();
            if (!isLiveObject(target) || !reticle->co<CoShipReticle>()->m_active) continue;
            closest = std::min(closest, distance(positionOf(reticle), positionOf(target)));
        }
        EXPECT_LT(closest, 20.0f) << "the reticle never reached the target";

        // The ships stand well within a view's width: the camera aims at the middle of both.
        const ViewBox p = piecesBounds(player), e = piecesBounds(enemy);
        ASSERT_FALSE(p.isEmpty() || e.isEmpty());
        const float middle = (std::min(p.minX, e.minX) + std::max(p.maxX, e.maxX)) * 0.5f;
        EXPECT_NEAR(camera->m_target.centre().x(), middle, 10.0f);
        env->destroyAllObjects();
    }
    endCurrentLevel();
}

// Before its ship has a target the aiming ring is out of sight: above the
// highest view a camera shows (its top edge at y -5500), not over the
// player's own ship in the builder, where it reads as the enemy's aim.
TEST(SampleBattleView, TheReticleIsOutOfSightUntilItHasATarget) {
    const int levels = forEachFreshSampleLevel([](int, Env& env) {
        GameObject* reticle = env.findGo("/activeLevel/playerShip")->findChild("reticle");
        ASSERT_TRUE(reticle);
        EXPECT_FALSE(reticle->co<CoShipReticle>()->m_active);
        EXPECT_LT(positionOf(reticle).y() + 60.0f, -5500.0f);
    });
    EXPECT_EQ(levels, 4) << "the sample campaign's levels";
}

// The smallest screen the game offers against the game area it draws: the
// layer's view scale is game-area pixels per world unit.
constexpr float kBattleViewScreenWidth = 1280.0f;
constexpr float kBattleViewGameWidth = 1920.0f;
// The least width a ship shows at on that screen, the share of the battle's
// frames it must show so at least, and how much of the battle is watched.
constexpr float kBattleViewLeastShipPixels = 150.0f;
constexpr float kBattleViewLeastShare = 0.75f;
constexpr float kBattleViewWatched = 60.0f;

// A ship's width on the 1280-pixel screen as the default layer shows it now:
// the box of its live pieces still welded to its core, the ship as it stands.
// Parts shot off it do not count; the pieces of a ship left without a gun do,
// since they are all marked disconnected while its hull stands whole.
float shipScreenWidth(GameObject* ship, WoGraphical& layer) {
    const ShapeBox box = standingShipBounds(ship);
    if (box.minX > box.maxX) return 0.0f;
    return (box.maxX - box.minX) * layer.m_viewScale * kBattleViewScreenWidth / kBattleViewGameWidth;
}

// Presses the level's Go and watches its battle until it ends or for a minute:
// both ships show at least that wide in the most of its frames.
void expectShipsShowLargeThroughTheBattle(Env& env) {
    CoLevelLogic* logic = findLevelLogic(&env);
    GameObject* player = env.findGo("/activeLevel/playerShip");
    GameObject* enemy = env.findGo("/activeLevel/enemyShip");
    ASSERT_TRUE(logic && player && enemy);
    ASSERT_NO_FATAL_FAILURE(beginSampleBattle(env));

    WoGraphical* layer = WoGraphical::of(env, "default");
    const float start = env.m_time;
    int frames = 0, playerLarge = 0, enemyLarge = 0;
    float playerLeast = 1e9f, enemyLeast = 1e9f;
    while (!logic->isBattleEnding() && env.m_time < start + kBattleViewWatched) {
        stepSampleLevel(env);
        const float p = shipScreenWidth(player, *layer), e = shipScreenWidth(enemy, *layer);
        ++frames;
        playerLarge += p >= kBattleViewLeastShipPixels ? 1 : 0;
        enemyLarge += e >= kBattleViewLeastShipPixels ? 1 : 0;
        playerLeast = std::min(playerLeast, p);
        enemyLeast = std::min(enemyLeast, e);
    }
    ASSERT_GT(frames, 0);
    EXPECT_GE(float(playerLarge), kBattleViewLeastShare * float(frames))
        << "the player's ship shows below " << kBattleViewLeastShipPixels << " pixels in " << frames - playerLarge
        << " of " << frames << " frames (at the least " << playerLeast << ")";
    EXPECT_GE(float(enemyLarge), kBattleViewLeastShare * float(frames))
        << "the enemy's ship shows below " << kBattleViewLeastShipPixels << " pixels in " << frames - enemyLarge
        << " of " << frames << " frames (at the least " << enemyLeast << ")";
}

TEST(SampleBattleView, EveryLevelsShipsShowLargeThroughTheBattle) {
    const int levels = forEachFreshSampleLevel([](int, Env& env) { expectShipsShowLargeThroughTheBattle(env); });
    EXPECT_EQ(levels, 4) << "the sample campaign's levels";
}

// The levels played as the production README's table means them: 1-1's
// tutorial gun, 1-2's tutorial flag on the enemy's core, 2-1's tutorial gun
// that does explosive damage, and 2-2's third gun out of the frost's way.
struct BattleViewIntendedPlay {
    int index;
    const char* key;
    const char* production;
    const char* addedToShip;
};
const BattleViewIntendedPlay kBattleViewIntendedPlays[] = {
    {0, "laserBoss", "/1_jungle/01_laserBoss", kNewcomerPeaGun},
    {1, "mirvMan", "/1_jungle/02_mirvMan", kNewcomerCoreFlag},
    {2, "bigFish", "/2_ice/01_bigFish", kNewcomerFrontPeaGun},
    {3, "iceGun", "/2_ice/02_iceGun", kThirdGunRightEnd},
};

TEST(SampleBattleView, TheIntendedPlaysShowBothShipsLarge) {
    for (const BattleViewIntendedPlay& play : kBattleViewIntendedPlays) {
        SCOPED_TRACE(play.key);
        SampleData data;
        LogCapture log("", true);
        ASSERT_TRUE(writeSampleShipWith(data, play.key, play.production, play.addedToShip));
        StrongPtr<Env> env = openSampleLevel(play.index);
        expectShipsShowLargeThroughTheBattle(*env);
        env->destroyAllObjects();
        endCurrentLevel();
    }
}

// The ice gun's frost shows where it froze: each chunk of ice sits on the
// piece it froze and rides along with it, through 2-2's battle on the default
// ship (which the frost wins). Where it sits is read in the piece's own frame,
// against the shape's own box: a chunk is dropped anywhere in that box (a
// circle's random point lies in its square, not only its disc), so once a
// wheel turns, a chunk near its square's corner leaves the world box of the
// disc. Which spot each chunk gets follows the game's one generator, which
// every earlier test in the run has drawn from.
TEST(SampleBattleView, TheFrostSitsOnThePiecesItFroze) {
    SampleData data;
    LogCapture log("", true);
    StrongPtr<Env> env = openSampleLevel(3);
    CoLevelLogic* logic = findLevelLogic(env.get());
    ASSERT_TRUE(logic);
    ASSERT_NO_FATAL_FAILURE(beginSampleBattle(*env));
    const float start = env->m_time;
    int seen = 0;
    for (int frame = 0; !logic->isBattleEnding() && env->m_time < start + kBattleViewWatched; ++frame) {
        stepSampleLevel(*env);
        if (frame % 30 != 0) continue;
        for (const StrongPtr<GameObject>& object : env->m_objects) {
            if (!isLiveObject(object.get()) || templPathOf(object.get()) != "/templs/vfx/iceBlock") continue;
            GameObject* piece = object->getParent();
            const CoShapeSource* source = piece ? piece->find<CoShapeSource>() : nullptr;
            ASSERT_TRUE(source && source->getShape());
            const ShapeBox box = source->getShape()->bounds(Mat3::identity());
            const Vec2 at = source->getTransform().inverse().transformPoint(positionOf(object.get()));
            EXPECT_TRUE(at.x() >= box.minX - 1 && at.x() <= box.maxX + 1 && at.y() >= box.minY - 1 &&
                        at.y() <= box.maxY + 1)
                << "ice at (" << at.x() << ", " << at.y() << ") on " << templPathOf(piece) << ", off its shape";
            ++seen;
        }
    }
    EXPECT_GT(seen, 0) << "nothing froze";
    env->destroyAllObjects();
    endCurrentLevel();
}

}  // namespace
