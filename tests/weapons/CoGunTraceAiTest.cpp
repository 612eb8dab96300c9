#include "weapons/CoGunTraceAi.h"

#include "LogCapture.h"
#include "SampleData.h"
#include "SoundRecorder.h"
#include "flow/campaign/GameFrame.h"
#include "flow/director/CoDirector.h"
#include "ship/CoPiece.h"
#include "ship/contracts/BattlePhase.h"
#include "weapons/CoLobTargetable.h"
#include "weapons/WeaponsTestLevel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

using namespace shiptest;
using namespace weapontest;

namespace {

std::string hitPoints(float hp) { return "<health><maxHp>" + std::to_string(hp) + "</maxHp></health>"; }

// Ship "blue" of team 0: a gun manager, the AI, a core and `guns` turrets
// G0, G1, ... whose only score-shot handler is the test's.
std::string aiShip(int guns) {
    std::string body =
        "<gunManager/><gunTraceAi/><teamOwned><teamId>0</teamId></teamOwned>" + piece("V", "/core", 0, 0);
    for (int i = 0; i < guns; ++i) body += piece("G" + std::to_string(i), "/turret", 40.0f * float(i + 1), 0);
    return ship("blue", 0, 0, body);
}

// Ship `name` of the team whose core "V" of `hp` hit points is a lob target.
std::string candidate(const std::string& name, float x, float hp = 100, int team = 1) {
    return ship(name, x, 0,
                "<teamOwned><teamId>" + std::to_string(team) + "</teamId></teamOwned>" +
                    piece("V", "/core", 0, 0, hitPoints(hp) + "<lobTargetable/>"));
}

// A plate of `hp` hit points on its own, in the way of shots.
std::string armour(const std::string& name, float x, float hp) {
    return "<go name=\"" + name + "\" templs=\"/plate\"><placement><transform><translate>" + std::to_string(x) +
           ", 300</translate></transform></placement>" + hitPoints(hp) + "</go>";
}

struct Hit {
    const char* object;  // path
    float rate;
};

// What each gun's shot at each candidate hits, as the test says; every
// scoring is recorded with the think it came in.
struct ScriptedGuns {
    ShipLevel& level;
    std::map<std::pair<GameObject*, GameObject*>, std::vector<ScoreShotHit>> hits;
    std::vector<std::pair<GameObject*, GameObject*>> calls;
    std::vector<int> callThinks;
    int think = 0;

    ScriptedGuns(ShipLevel& l, int guns) : level(l) {
        for (int i = 0; i < guns; ++i) {
            GameObject* gun = level.go("/blue.G" + std::to_string(i));
            gun->co<CoGun>()->m_scoreShotEvent->subscribe(gun, [this, gun](GameObject* target, ScoreShotInfo& info) {
                calls.emplace_back(gun, target);
                callThinks.push_back(think);
                auto found = hits.find({gun, target});
                if (found != hits.end()) info.hits.insert(info.hits.end(), found->second.begin(), found->second.end());
            });
        }
    }
    void script(int gun, const std::string& target, std::initializer_list<Hit> list) {
        std::vector<ScoreShotHit>& out = hits[{level.go("/blue.G" + std::to_string(gun)), level.go(target)}];
        for (const Hit& h : list) out.push_back(ScoreShotHit{StrongPtr<GameObject>(level.go(h.object)), h.rate});
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            ++think;
            level.frames(1);
        }
    }
    int callsIn(int t) const { return int(std::count(callThinks.begin(), callThinks.end(), t)); }
};

CoGunTraceAi* aiOf(ShipLevel& level) { return level.go("/blue")->co<CoGunTraceAi>(); }

float scoreOf(CoGunTraceAi* ai, GameObject* target) {
    for (const auto& t : ai->m_targets)
        if (t->target.get() == target) return t->score;
    ADD_FAILURE() << "not a candidate";
    return -1;
}

TEST(CoGunTraceAi, ScoresEachCandidateByTheSimulatedTimeToDestroyIt) {
    struct Script {
        int gun;
        const char* target;
        std::vector<Hit> hits;
    };
    struct Case {
        const char* name;
        int guns;
        std::vector<std::pair<const char*, float>> candidates;  // name and hit points
        std::string others;
        std::vector<Script> scripts;
        std::vector<std::pair<const char*, float>> scores;  // candidate core and score
    };
    const Case cases[] = {
        {"A alone scores 10 / rA, B behind armour 20 / ra + hB / rb",
         1,
         {{"A", 10}, {"B", 30}},
         armour("X", 400, 20),
         {{0, "/A.V", {{"/A.V", 0.5f}}}, {0, "/B.V", {{"/X", 0.25f}, {"/B.V", 0.5f}}}},
         {{"/A.V", 20.0f}, {"/B.V", 140.0f}}},
        {"behind the ground a huge but finite score",
         1,
         {{"T", 100}},
         "<go name=\"ground\" templs=\"/ground\"><placement><transform><translate>400, 400</translate></transform>"
         "</placement></go>",
         {{0, "/T.V", {{"/ground", 1e-6f}, {"/T.V", 1e-6f}}}},
         {{"/T.V", (99999.0f + 100.0f) / 1e-6f}}},
        {"a gun that never meets the candidate: the others' rates decide",
         2,
         {{"T", 100}},
         armour("Y", 400, 1000),
         {{0, "/T.V", {{"/Y", 1}}}, {1, "/T.V", {{"/T.V", 4}}}},
         {{"/T.V", 25.0f}}},
        {"X dies first: T scores FLT_MAX though a gun still damages it",
         2,
         {{"T", 100}},
         armour("X", 400, 10),
         {{0, "/T.V", {{"/X", 1}}}, {1, "/T.V", {{"/T.V", 1}}}},
         {{"/T.V", FLT_MAX}}},
        {"a gun fires on at the next hit once the first breaks",
         2,
         {{"T", 100}},
         armour("X", 400, 10),
         {{0, "/T.V", {{"/X", 1}, {"/T.V", 1}}}, {1, "/T.V", {{"/T.V", 1}}}},
         {{"/T.V", 10.0f + 90.0f / 2}}},
        {"two guns on one candidate add their rates",
         2,
         {{"T", 100}},
         "",
         {{0, "/T.V", {{"/T.V", 1}}}, {1, "/T.V", {{"/T.V", 3}}}},
         {{"/T.V", 25.0f}}},
        // 30 / 0.3 x 0.3 falls short of 30 in float: the time itself breaks it.
        {"a candidate breaks at its time to kill",
         1,
         {{"T", 30}},
         "",
         {{0, "/T.V", {{"/T.V", 0.3f}}}},
         {{"/T.V", 100.0f}}},
        // Y breaks first and its gun moves on to X; when X and Z break, the
        // gun that healed X's way moves on to Z, broken, at a negative rate.
        {"a negative rate on a broken object ends the simulation",
         3,
         {{"T", 100}},
         armour("X", 400, 300) + armour("Y", 500, 2) + armour("Z", 600, 10),
         {{0, "/T.V", {{"/Z", 1}}}, {1, "/T.V", {{"/X", 1}, {"/Z", -5}}}, {2, "/T.V", {{"/Y", 1}, {"/X", 1}}}},
         {{"/T.V", FLT_MAX}}},
        {"no hits at all", 2, {{"T", 100}}, "", {}, {{"/T.V", FLT_MAX}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string gos = kDirector + aiShip(c.guns) + c.others;
        float x = 800;
        for (const auto& cand : c.candidates) gos += candidate(cand.first, x += 200, cand.second);
        ShipLevel level(gos);
        ScriptedGuns guns(level, c.guns);
        for (const Script& s : c.scripts) {
            std::vector<ScoreShotHit>& out =
                guns.hits[{level.go("/blue.G" + std::to_string(s.gun)), level.go(s.target)}];
            for (const Hit& h : s.hits) out.push_back(ScoreShotHit{StrongPtr<GameObject>(level.go(h.object)), h.rate});
        }
        startBattle(level);
        guns.frames(int(c.candidates.size()) * c.guns + 1);
        CoGunTraceAi* ai = aiOf(level);
        for (const auto& expected : c.scores) {
            const float score = scoreOf(ai, level.go(expected.first));
            if (expected.second == FLT_MAX)
                EXPECT_EQ(score, FLT_MAX) << expected.first;
            else
                EXPECT_NEAR(score, expected.second, expected.second * 1e-5f) << expected.first;
        }
    }
}

TEST(CoGunTraceAi, APassScoresEveryGunAtEveryCandidateTwentyPairsAThink) {
    struct Case {
        int candidates, guns;
        int thinks, perThink;
    };
    for (const Case& c : {Case{4, 6, 24, 1}, Case{10, 8, 20, 4}, Case{3, 1, 3, 1}}) {
        SCOPED_TRACE(std::to_string(c.candidates) + " x " + std::to_string(c.guns));
        std::string gos = kDirector + aiShip(c.guns);
        for (int i = 0; i < c.candidates; ++i) gos += candidate("C" + std::to_string(i), 800 + 100.0f * float(i));
        ShipLevel level(gos);
        ScriptedGuns guns(level, c.guns);
        guns.frames(3);
        EXPECT_TRUE(guns.calls.empty()) << "idle before the battle";
        startBattle(level);
        const int before = guns.think;
        guns.frames(c.thinks + 2);
        for (int t = 1; t <= c.thinks; ++t) EXPECT_EQ(guns.callsIn(before + t), c.perThink) << "think " << t;
        EXPECT_EQ(guns.callsIn(before + c.thinks + 1), 0) << "the think after the last scoring ends the pass";
        EXPECT_EQ(guns.callsIn(before + c.thinks + 2), c.perThink) << "and the next pass begins";
        // Candidate by candidate, every gun once at each.
        ASSERT_EQ(guns.calls.size(), size_t(c.candidates * c.guns + c.perThink));
        for (int k = 0; k < c.candidates; ++k) {
            std::set<GameObject*> scored;
            for (int g = 0; g < c.guns; ++g) {
                const auto& call = guns.calls[size_t(k * c.guns + g)];
                EXPECT_EQ(call.second, guns.calls[size_t(k * c.guns)].second);
                scored.insert(call.first);
            }
            EXPECT_EQ(scored.size(), size_t(c.guns));
        }
    }
}

TEST(CoGunTraceAi, ChoosesTheFirstLiveConnectedCandidateOfTheSortedList) {
    struct Case {
        const char* name;
        bool cScores;        // C is destroyable, the others are not
        const char* chosen;  // after the first timed choice
    };
    const Case cases[] = {
        {"the fastest to destroy", true, "/C.V"},
        {"all FLT_MAX: the first live connected one", false, "/B.V"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShipLevel level(kDirector + aiShip(1) + candidate("A", 800) + candidate("B", 1000) + candidate("C", 1200));
        ScriptedGuns guns(level, 1);
        if (c.cScores) guns.script(0, "/C.V", {{"/C.V", 1}});
        level.pieceOf("/A.V")->disconnect();
        startBattle(level);
        guns.frames(1);
        CoGunManager* manager = managerOf(level);
        EXPECT_EQ(manager->m_target.get(), level.go("/B.V")) << "the manager's first ask: collection order";
        guns.frames(150);
        EXPECT_EQ(manager->m_target.get(), level.go(c.chosen));
        EXPECT_EQ(aiOf(level)->m_targets.size(), 3u) << "a disconnected candidate stays while it lives";
    }
}

TEST(CoGunTraceAi, ATargetChangeDelaysTheNextTimedChoiceByTwoSeconds) {
    ShipLevel level(kDirector + aiShip(1) + candidate("A", 800) + candidate("B", 1000));
    ScriptedGuns guns(level, 1);
    guns.script(0, "/B.V", {{"/B.V", 1}});  // B is the one to shoot
    startBattle(level);
    guns.frames(10);
    CoGunTraceAi* ai = aiOf(level);
    CoGunManager* manager = managerOf(level);
    // At 10.0 the manager asks again while it aims at A: the AI changes to B.
    level.env->m_time = 10.0f;
    manager->m_target = level.go("/A.V");
    manager->m_targetNeededEvent->fire();
    ASSERT_EQ(manager->m_target.get(), level.go("/B.V"));
    EXPECT_EQ(ai->m_lastChoiceTime, 10.0f);
    // Passes end every third think; none chooses until one ends after 12.0.
    manager->m_target = level.go("/A.V");
    float choseAt = -1;
    for (int i = 0; i < 200 && choseAt < 0; ++i) {
        guns.frames(1);
        if (ai->m_lastChoiceTime != 10.0f) choseAt = ai->m_lastChoiceTime;
        if (choseAt < 0) {
            EXPECT_EQ(manager->m_target.get(), level.go("/A.V")) << level.env->m_time;
        }
    }
    EXPECT_GT(choseAt, 12.0f);
    EXPECT_LT(choseAt, 12.0f + 4 * kDt);
    EXPECT_EQ(manager->m_target.get(), level.go("/B.V"));
}

TEST(CoGunTraceAi, DestroyedGunsAndCandidatesDropOutWhenThePassReachesThem) {
    ShipLevel level(kDirector + aiShip(2) + candidate("A", 800) + candidate("B", 1000));
    ScriptedGuns guns(level, 2);
    guns.script(0, "/A.V", {{"/A.V", 1}});
    guns.script(1, "/A.V", {{"/A.V", 1}});
    guns.script(0, "/B.V", {{"/B.V", 1}});
    guns.script(1, "/B.V", {{"/B.V", 3}});
    startBattle(level);
    guns.frames(5);  // one pass and the think that ends it
    CoGunTraceAi* ai = aiOf(level);
    ASSERT_EQ(ai->m_guns.size(), 2u);
    EXPECT_NEAR(scoreOf(ai, level.go("/B.V")), 25.0f, 1e-3f);
    // G1 is destroyed and dropped by every other reference: the AI alone holds it.
    GameObject* g1 = level.go("/blue.G1");
    level.destroy("/blue.G1");
    g1->kill();
    level.destroy("/A.V");
    guns.frames(6);
    EXPECT_EQ(ai->m_guns.size(), 1u);
    ASSERT_EQ(ai->m_targets.size(), 1u);
    EXPECT_EQ(ai->m_targets[0]->target.get(), level.go("/B.V"));
    EXPECT_NEAR(ai->m_targets[0]->score, 100.0f, 1e-3f) << "G0 alone";
    // The ship's death lets go of everything.
    level.go("/blue")->kill();
    EXPECT_TRUE(ai->m_guns.empty());
    EXPECT_TRUE(ai->m_targets.empty());
}

TEST(CoGunTraceAi, CandidatesAreOtherTeamsLobTargetsThatAreGunsOrVictoryPieces) {
    const std::string lob = "<lobTargetable/>";
    ShipLevel level(kDirector + aiShip(1) + candidate("own", 600, 100, 0) +
                    ship("red", 900, 0,
                         "<teamOwned><teamId>1</teamId></teamOwned>" + piece("V", "/core", 0, 0, lob) +
                             piece("G", "/gunPlate", 40, 0, lob) + piece("P", "/plate", 80, 0, lob) +
                             piece("U", "/gunPlate", 120, 0)));
    startBattle(level);
    level.frames(1);
    std::vector<GameObject*> listed;
    for (const auto& t : aiOf(level)->m_targets) listed.push_back(t->target.get());
    EXPECT_EQ(listed, (std::vector<GameObject*>{level.go("/red.V"), level.go("/red.G")}));
}

// Level 1-1 of the game's own campaign, loaded as the game loads it, played
// for twenty seconds of battle: whenever an enemy gun fires, the enemy's
// target is a live piece still connected to the player's ship, one of the
// candidates the enemy's AI found there.
TEST(CoGunTraceAi, InTheFirstLevelTheEnemyAimsAtALiveConnectedPieceOfThePlayersShip) {
    SampleData data;
    SoundRecorder sounds;
    {
        createLevelEnv("/levels/startScreen", {}, {});
        findCoGame(*g_currentEnv)->loadLevel(0, true);
        gameFrame();
        Env* env = g_currentEnv.get();
        GameObject* player = env->findGo("/activeLevel/playerShip");
        GameObject* enemy = env->findGo("/activeLevel/enemyShip");
        ASSERT_TRUE(player && enemy);
        CoGunTraceAi* ai = enemy->co<CoGunTraceAi>();
        CoGunManager* manager = enemy->co<CoGunManager>();
        ASSERT_TRUE(ai && manager);
        auto ofPlayer = [&](GameObject* o) {
            for (GameObject* up = o; up; up = up->getParent())
                if (up == player) return true;
            return false;
        };

        std::vector<GameObject*> guns;
        enemy->collectDescendantsWithComponent(CoGun::typeName(), guns);
        ASSERT_FALSE(guns.empty()) << "the enemy has guns";
        int shots = 0, badShots = 0;
        std::set<GameObject*> targets;
        for (GameObject* gun : guns) {
            gun->co<CoGun>()->m_fireEvent->subscribe(gun, [&]() {
                ++shots;
                GameObject* target = manager->m_target.get();
                const CoPiece* piece = target ? target->find<CoPiece>() : nullptr;
                if (!isLiveObject(target) || !piece || !piece->m_connected || !ofPlayer(target)) ++badShots;
                targets.insert(target);
            });
        }
        // The battle's own reports (the sample data's bitmaps are not mounted
        // here, so lines of channel "error" about them are expected).
        LogCapture log;
        const float dt = 1.0f / 60;
        int battleFrames = 0;
        for (int frame = 0; frame < 60 * 60 && battleFrames < 20 * 60; ++frame) {
            // A build phase ends when the player presses Go.
            if (frame == 10 && !isBattleIntroStarted(env)) directorSetState(env, "battleIntro");
            env->think(dt);
            env->stepWorlds(dt);
            env->m_time += dt;
            if (isBattleStarted(env)) ++battleFrames;
        }
        ASSERT_EQ(battleFrames, 20 * 60) << "the battle began";
        EXPECT_GT(shots, 10) << "the enemy's guns fired";
        EXPECT_EQ(badShots, 0);
        // The AI's candidates are the player's guns and core, and it has
        // chosen among them after its passes.
        ASSERT_FALSE(ai->m_targets.empty());
        for (const auto& t : ai->m_targets) EXPECT_TRUE(ofPlayer(t->target.get()));
        EXPECT_GT(ai->m_lastChoiceTime, 0.0f);
        for (GameObject* t : targets) EXPECT_TRUE(t && ofPlayer(t));
        EXPECT_TRUE(log.lines("engError").empty()) << log.lines("engError").front();
        env->destroyAllObjects();
    }
    g_currentEnv = nullptr;
}

}  // namespace
