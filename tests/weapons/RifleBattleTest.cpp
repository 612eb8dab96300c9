// The first level of the sample campaign, loaded as the game loads it with
// two rifles added to the player's ship (the default ship has no gun: its
// tutorial asks for one), fought to its end by the two ships' rifles: the shots of each ship keep
// their spacing, no bullet bursts at its own muzzle, pieces are knocked off
// and the battle ends once, for a side that lost its core or its last gun.

#include "LogCapture.h"
#include "SampleData.h"
#include "SoundRecorder.h"
#include "flow/campaign/CoGame.h"
#include "flow/campaign/CoLevelLogic.h"
#include "flow/campaign/GameFrame.h"
#include "flow/campaign/SampleNewcomerSupport.h"
#include "flow/director/CoDirector.h"
#include "object/CoPlacement.h"
#include "object/Env.h"
#include "physics/WoPhysical.h"
#include "ship/CoPiece.h"
#include "ship/CoShip.h"
#include "ship/CoTeamOwned.h"
#include "weapons/CoCannonShell.h"
#include "weapons/CoGun.h"
#include "weapons/ScoreShotInfo.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <vector>
#include "TestClock.h"

namespace {

// One bullet from its launch: where it was at the end of each of the last two frames.
struct Flight {
    StrongPtr<GameObject> shell;
    int team = -1;
    Vec2 launch;
    Vec2 last;
    float step = 0.0f;  // distance flown in its last frame
    bool ended = false;
    bool hit = false;
    float lastSeen = 0.0f;  // distance from the launch point when last seen alive
};

struct BattleWatch {
    std::map<int, std::vector<float>> shotTimes;  // by team, in order
    std::vector<Flight> flights;
    std::set<GameObject*> seen;

    // Called by each gun's fire event after its rifle's handler: the new
    // bullet lies at the fire spot.
    void onShot(Env& env, GameObject* gun) {
        const int team = findTeamId(gun);
        shotTimes[team].push_back(env.m_time);
        GameObject* spot = gun->findByPath("barrel.fireSpot");
        ASSERT_TRUE(spot);
        const Vec2 at = positionOf(spot);
        std::vector<GameObject*> found;
        WoPhysical::of(env)->queryBox(at - Vec2(5, 5), at + Vec2(5, 5), 1, found);
        for (GameObject* o : found) {
            if (!o->find<CoCannonShell>() || seen.count(o)) continue;
            seen.insert(o);
            Flight f;
            f.shell = o;
            f.team = team;
            f.launch = o->co<CoCannonShell>()->launchPoint();
            f.last = positionOf(o);
            flights.push_back(f);
        }
    }

    // After each frame: a bullet gone before its range hit something.
    void track() {
        for (Flight& f : flights) {
            if (f.ended) continue;
            if (f.shell->isDead()) {
                f.ended = true;
                f.hit = f.lastSeen < f.shell->co<CoCannonShell>()->m_maxRange - 1.0f;
                f.shell = nullptr;
                continue;
            }
            const Vec2 now = positionOf(f.shell.get());
            f.step = (now - f.last).length();
            f.last = now;
            f.lastSeen = (now - f.launch).length();
        }
    }
};

TEST(RifleBattle, TheFirstLevelIsFoughtToItsEnd) {
    SampleData data;
    LogCapture log("", true);
    SoundRecorder sounds;
    ASSERT_TRUE(writeSampleShipWith(data, "laserBoss", "/1_jungle/01_laserBoss", kSampleTwoRifles));
    {
        // The game's start, then its first level as the campaign loads it,
        // past the cutscene, the fly-over and the dialogue (as a retry does).
        gameFrame();
        g_skipIntro = true;
        findCoGame(*g_currentEnv)->loadLevel(0, true);
        gameFrame();
        StrongPtr<Env> env = g_currentEnv;
        ASSERT_TRUE(env->findGo("/activeLevel/playerShip"));
        ASSERT_TRUE(env->findGo("/activeLevel/enemyShip"));
        CoLevelLogic* logic = findLevelLogic(env.get());
        ASSERT_TRUE(logic);

        // Held: a destroyed piece leaves its ship's children.
        std::map<int, std::vector<StrongPtr<GameObject>>> pieces;
        for (const char* name : {"/activeLevel/playerShip", "/activeLevel/enemyShip"}) {
            GameObject* ship = env->findGo(name);
            for (const StrongPtr<GameObject>& child : ship->children())
                if (child->find<CoPiece>()) pieces[findTeamId(ship)].push_back(child);
        }
        // Twenty-nine pieces and two wheels each: the player's hull with the
        // two rifles, the enemy's with its rifle and a wood plate on top.
        ASSERT_EQ(pieces[0].size(), 31u);
        ASSERT_EQ(pieces[1].size(), 31u);

        BattleWatch watch;
        const std::vector<StrongPtr<GameObject>> guns = env->objectsWithComponent(CoGun::typeName());
        ASSERT_EQ(guns.size(), 3u);  // the player's two rifles, the enemy's one
        for (const StrongPtr<GameObject>& gun : guns) {
            GameObject* g = gun.get();
            Env* e = env.get();
            g->co<CoGun>()->m_fireEvent->subscribe(g, [&watch, e, g] { watch.onShot(*e, g); });
        }

        auto frame = [&] {
            env->think(kDt);
            env->stepWorlds(kDt);
            env->m_time += kDt;
            watch.track();
        };
        // A build phase ends when the player presses Go.
        for (int i = 0; i < 10; ++i) frame();
        // A rifle scores its shot at the enemy core through the sample
        // pieces: the shot meets enemy pieces, up to the core at the most.
        {
            GameObject* rifle = env->findGo("/activeLevel/playerShip")->findChild("rifle1");
            GameObject* core = env->findGo("/activeLevel/enemyShip")->findChild("root");
            ScoreShotInfo info;
            rifle->co<CoGun>()->scoreShot(core, info);
            ASSERT_FALSE(info.hits.empty());
            for (const ScoreShotHit& hit : info.hits) {
                EXPECT_EQ(findTeamId(hit.m_go.get()), 1);
                EXPECT_GT(hit.m_rate, 0.0f);
            }
        }

        if (!isBattleIntroStarted(env.get())) directorSetState(env.get(), "battleIntro");

        int frames = 0;
        const int kMaxFrames = 60 * 240;
        while (!logic->isBattleEnding() && frames < kMaxFrames) {
            frame();
            ++frames;
        }
        ASSERT_TRUE(logic->isBattleEnding()) << "no side lost in four minutes";
        for (int i = 0; i < 180; ++i) frame();  // the end plays on; nothing decides it again

        // Both sides fired, each at most one shot per 0.2 s.
        ASSERT_EQ(watch.shotTimes.size(), 2u);
        for (const auto& side : watch.shotTimes) {
            SCOPED_TRACE(side.first);
            EXPECT_GE(side.second.size(), 4u);
            for (size_t i = 1; i < side.second.size(); ++i)
                EXPECT_GE(side.second[i] - side.second[i - 1], 0.2f - 1e-4f) << "shot " << i;
        }
        // Every shot made a bullet; the bullets hit, none within 120 of its
        // launch. A hit lies within a step of where its bullet was last seen,
        // so a bullet last seen nearer than 120 less two steps hit too early.
        size_t shots = 0;
        for (const auto& side : watch.shotTimes) shots += side.second.size();
        EXPECT_EQ(watch.flights.size(), shots);
        std::map<int, int> hits;
        for (const Flight& f : watch.flights) {
            if (!f.hit) continue;
            ++hits[f.team];
            EXPECT_GE(f.lastSeen + 2.0f * f.step, CoCannonShell::kDeadZone)
                << "a bullet of team " << f.team << " hit " << f.lastSeen << " from its muzzle";
        }
        EXPECT_GT(hits[0], 0);
        EXPECT_GT(hits[1], 0);
        EXPECT_GT(sounds.count("rifle"), 0);
        EXPECT_GT(sounds.count("hit"), 0);

        // The loser lost its core or its last working gun, and pieces of it
        // were knocked off on the way.
        const int loser = logic->m_losingTeam;
        ASSERT_TRUE(loser == 0 || loser == 1) << loser;
        GameObject* loserShip = env->findGo(loser == 0 ? "/activeLevel/playerShip" : "/activeLevel/enemyShip");
        ASSERT_TRUE(loserShip);
        const bool coreLost = !loserShip->findChild("root") || loserShip->findChild("root")->isDead();
        bool gunLeft = false;
        for (const char* name : {"rifle0", "rifle1"}) {
            GameObject* rifle = loserShip->findChild(name);
            if (rifle && !rifle->isDead() && rifle->co<CoPiece>()->m_connected) gunLeft = true;
        }
        EXPECT_TRUE(coreLost || !gunLeft);
        int lostPieces = 0;
        for (const StrongPtr<GameObject>& piece : pieces[loser])
            if (piece->isDead() || !piece->co<CoPiece>()->m_connected) ++lostPieces;
        EXPECT_GE(lostPieces, 2);
        EXPECT_EQ(logic->m_reports, 1);
        EXPECT_EQ(log.lines("levelogic"), (std::vector<std::string>{"startBattle", "end"}));
        // Nothing went wrong but the sprites, which only a render manager loads.
        for (const char* channel : {"error", "engError"}) {
            for (const std::string& line : log.lines(channel))
                EXPECT_NE(line.find("sprite file"), std::string::npos) << channel << ": " << line;
        }
        env->destroyAllObjects();
    }
    endCurrentLevel();
}

}  // namespace
