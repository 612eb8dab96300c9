// The director runs a level as a state machine: states made by name, the
// switch protocol, the first state, and the states that carry a level from
// the build phase into the fight.

#include "flow/director/CoDirector.h"

#include "LogCapture.h"
#include "builder/CoBuildZone.h"
#include "builder/CoShipBuilder.h"
#include "engine/EventSound.h"
#include "engine/Input.h"
#include "engine/InputButtonHandler.h"
#include "engine/InputFocusGroup.h"
#include "engine/Sound.h"
#include "flow/camera/CoCamera.h"
#include "flow/campaign/CampaignTestSupport.h"
#include "flow/campaign/CoLevelLogic.h"
#include "flow/campaign/GameFrame.h"
#include "flow/director/StateBattle.h"
#include "flow/director/StateBattleIntro.h"
#include "flow/director/StateBuild.h"
#include "object/CoPlacement.h"
#include "object/TemplDir.h"
#include "physics/WoPhysical.h"
#include "platform/Pointer.h"
#include "ship/CoShip.h"
#include "ship/ShipTestLevel.h"
#include "ship/contracts/BattlePhase.h"
#include "ui/CoFocusGroup.h"
#include "ui/CoUiButton.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <map>

namespace {

using namespace shiptest;

TEST(CoDirector, BeginsTheBattleIntroThenTheBattleOneSecondLater) {
    ShipLevel level("<go name=\"director\"><director/></go>");
    Env* env = level.env.get();
    env->m_time = 7.0f;
    EXPECT_FALSE(isBattleIntroStarted(env));
    env->think(kDt);
    EXPECT_FALSE(isBattleIntroStarted(env)) << "the level waits in its build phase";
    directorSetState(env, "battleIntro");  // the builder's Go button
    EXPECT_TRUE(isBattleIntroStarted(env));
    EXPECT_FALSE(isBattleStarted(env));
    EXPECT_EQ(env->m_time, 0.0f);
    // One second of think time: 60 thinks of 1/60 s, give or take the rounding of their sum.
    for (int i = 0; i < 58; ++i) env->think(kDt);
    EXPECT_FALSE(isBattleStarted(env));
    for (int i = 0; i < 3; ++i) env->think(kDt);
    EXPECT_TRUE(isBattleStarted(env));
}

// ---------------------------------------------------------------------------
// The switch protocol, watched through states that write down what happens
// to them.

struct Recorder;

class RecordingState : public DirectorState {
public:
    RecordingState(Recorder& recorder, const std::string& name, const std::string& id)
        : m_recorder(recorder), m_name(name), m_id(id) {}
    ~RecordingState() override;
    void enter(DirectorState* previous) override;
    void exit(DirectorState* next) override;
    void update(float dt) override;

    Recorder& m_recorder;
    std::string m_name;
    std::string m_id;
};

// Makes a recording state for every name but "unknown"; each state, once,
// switches on to the name its rule gives when it enters or updates.
struct Recorder {
    std::vector<std::string> log;
    std::map<std::string, std::string> onEnter, onUpdate;
    int made = 0;
    CoDirector* director = nullptr;
    Env* env = nullptr;

    CoDirector::StateFactory factory() {
        return [this](const std::string& name) {
            if (name == "unknown") return StrongPtr<DirectorState>();
            return StrongPtr<DirectorState>(new RecordingState(*this, name, name + "#" + std::to_string(++made)));
        };
    }
    static std::string idOf(DirectorState* state) {
        auto* recording = dynamic_cast<RecordingState*>(state);
        return recording ? recording->m_id : "none";
    }
    void switchBy(std::map<std::string, std::string>& rules, const std::string& name) {
        auto rule = rules.find(name);
        if (rule == rules.end()) return;
        const std::string next = rule->second;
        rules.erase(rule);
        director->setState(next);
    }
};

RecordingState::~RecordingState() { m_recorder.log.push_back("gone " + m_id); }

void RecordingState::enter(DirectorState* previous) {
    EXPECT_EQ(m_env, m_recorder.env) << "the environment comes before enter";
    m_recorder.log.push_back("enter " + m_id + " from " + Recorder::idOf(previous));
    m_recorder.switchBy(m_recorder.onEnter, m_name);
    m_recorder.log.push_back("entered " + m_id);
}

void RecordingState::exit(DirectorState* next) {
    m_recorder.log.push_back("exit " + m_id + " to " + Recorder::idOf(next));
}

void RecordingState::update(float dt) {
    m_recorder.log.push_back("update " + m_id + " " + std::to_string(dt));
    m_recorder.switchBy(m_recorder.onUpdate, m_name);
    // Touches the state after its own switch: it must still be there.
    m_recorder.log.push_back("updated " + m_id);
}

// A level of the campaign's scratch tree, built as the game builds one.
class DirectorTest : public CampaignTest {
protected:
    void SetUp() override {
        CampaignTest::SetUp();
        resetInput();
        writeLevelInfos(levelInfoGo("1-1", displayName("A")));
    }
    void TearDown() override {
        resetInput();
        g_editShipName.clear();
        g_skipIntro = false;
        CampaignTest::TearDown();
    }

    // The level "/levels/test": a director, the level logic, and `gos`.
    Env& level(const std::string& gos = "") {
        m_tree.write("levels/test/objects.xml",
                     "<gos><go name=\"director\"><director/></go>"
                     "<go name=\"logic\"><levelLogic/></go>" +
                         gos + "</gos>");
        Env* env = createLevelEnv("/levels/test", {}, {});
        EXPECT_TRUE(env);
        return *env;
    }
    // A builder template for the build phase, as the builder's data will have it.
    void writeBuilder() {
        m_tree.write("templs/builder/objects.xml", "<gos><go name=\"shipBuilder\"><placement/></go></gos>");
    }
    static CoDirector* director(Env& env) { return findDirector(&env); }
    static CoGame* game(Env& env) { return findCoGame(env); }
    static GameObject* builder(Env& env) { return env.findGo(std::string("/activeLevel/") + StateBuild::kBuilderName); }
    // A director making recording states.
    CoDirector* recorded(Env& env) {
        CoDirector* d = director(env);
        m_recorder.director = d;
        m_recorder.env = &env;
        d->m_makeState = m_recorder.factory();
        return d;
    }

    Recorder m_recorder;
};

const float kStep = 0.25f;  // exact in binary, so sums of steps are exact too

TEST_F(DirectorTest, TheSwitchProtocol) {
    struct Case {
        const char* what;
        std::map<std::string, std::string> onEnter, onUpdate;
        std::function<void(CoDirector&)> act;
        std::vector<std::string> expected;
        const char* current;
    };
    const std::vector<Case> cases = {
        {"a name no state has changes nothing", {}, {}, [](CoDirector& d) { d.setState("unknown"); }, {}, "intro#1"},
        {"the current name makes a fresh state",
         {},
         {},
         [](CoDirector& d) { d.setState("intro"); },
         {"exit intro#1 to intro#2", "enter intro#2 from intro#1", "entered intro#2", "gone intro#1"},
         "intro#2"},
        {"a switch in update runs the new update in the same frame with the same step",
         {},
         {{"intro", "build"}},
         [](CoDirector& d) { d.update(kStep); },
         {"update intro#1 0.250000", "exit intro#1 to build#2", "enter build#2 from intro#1", "entered build#2",
          "updated intro#1", "gone intro#1", "update build#2 0.250000", "updated build#2"},
         "build#2"},
        {"a chain of switches runs to its end in one frame",
         {},
         {{"intro", "build"}, {"build", "battle"}},
         [](CoDirector& d) { d.update(kStep); },
         {"update intro#1 0.250000", "exit intro#1 to build#2", "enter build#2 from intro#1", "entered build#2",
          "updated intro#1", "gone intro#1", "update build#2 0.250000", "exit build#2 to battle#3",
          "enter battle#3 from build#2", "entered battle#3", "updated build#2", "gone build#2",
          "update battle#3 0.250000", "updated battle#3"},
         "battle#3"},
        {"a switch inside enter gets exit before enter returns; the last state asked for stays",
         {{"talky", "build"}},
         {},
         [](CoDirector& d) { d.setState("talky"); },
         {"exit intro#1 to talky#2", "enter talky#2 from intro#1", "exit talky#2 to build#3",
          "enter build#3 from talky#2", "entered build#3", "entered talky#2", "gone intro#1", "gone talky#2"},
         "build#3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_recorder = Recorder();
        Env& env = level();
        CoDirector* d = recorded(env);
        d->update(kStep);  // the first state, "intro#1"
        EXPECT_EQ(m_recorder.log, (std::vector<std::string>{"enter intro#1 from none", "entered intro#1",
                                                            "update intro#1 0.250000", "updated intro#1"}));
        m_recorder.log.clear();
        m_recorder.onEnter = c.onEnter;
        m_recorder.onUpdate = c.onUpdate;
        c.act(*d);
        EXPECT_EQ(m_recorder.log, c.expected);
        EXPECT_EQ(Recorder::idOf(d->state()), c.current);
        endCurrentLevel();
    }
}

TEST_F(DirectorTest, TheFirstStateIsChosenAtTheFirstUpdate) {
    struct Case {
        bool attract;
        const char* editShip;
        const char* first;
        bool enemyEdit;
    };
    const Case cases[] = {
        {false, "", "intro#1", false},
        {false, "/templs/ships/sampleShip", "enemyBuild#1", true},
        {true, "/templs/ships/sampleShip", "attractStart#1", false},
        {true, "", "attractStart#1", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.first) + " " + c.editShip);
        m_recorder = Recorder();
        Env& env = level();
        CoDirector* d = recorded(env);
        game(env)->m_attract = c.attract;
        g_editShipName = c.editShip;
        EXPECT_EQ(d->state(), nullptr) << "no state before the first update";
        env.think(kStep);
        ASSERT_GE(m_recorder.log.size(), 1u);
        EXPECT_EQ(m_recorder.log[0], std::string("enter ") + c.first + " from none");
        EXPECT_EQ(d->m_enemyEditMode, c.enemyEdit);
        EXPECT_EQ(isEnemyEditMode(&env), c.enemyEdit);
        endCurrentLevel();
    }
}

TEST_F(DirectorTest, NoExitRunsWhenTheLevelDies) {
    Env& env = level();
    recorded(env)->update(kStep);
    m_recorder.log.clear();
    endCurrentLevel();
    EXPECT_EQ(m_recorder.log, (std::vector<std::string>{"gone intro#1"}));
}

TEST_F(DirectorTest, WithoutADirectorTheQueriesAnswerNoAndTheCallsAreLogged) {
    Env& env = freshEnv();
    EXPECT_FALSE(isBattleIntroStarted(&env));
    EXPECT_FALSE(isBattleStarted(&env));
    EXPECT_FALSE(isEnemyEditMode(&env));
    EXPECT_FALSE(isEnemyEditMode(nullptr));
    LogCapture errors("error");
    directorSetState(&env, "battleIntro");
    startPostBattleTalky(&env);
    directorSetState(nullptr, "battle");
    ASSERT_EQ(errors.lines().size(), 3u);
    EXPECT_NE(errors.lines()[0].find("battleIntro"), std::string::npos) << errors.lines()[0];
}

// ---------------------------------------------------------------------------
// The game's own states.

// Names the states the director makes, in order, and makes the real ones.
CoDirector::StateFactory namesInto(std::vector<std::string>& names) {
    return [&names](const std::string& name) {
        names.push_back(name);
        return makeDirectorState(name);
    };
}

TEST_F(DirectorTest, WithoutABuilderTheLevelWaitsInItsBuildPhase) {
    Env& env = level();
    std::vector<std::string> names;
    director(env)->m_makeState = namesInto(names);
    LogCapture log("director");
    env.think(kStep);
    EXPECT_EQ(names, (std::vector<std::string>{"intro", "talky", "displayUnlocks", "build"}));
    EXPECT_TRUE(dynamic_cast<StateBuild*>(director(env)->state()));
    EXPECT_TRUE(log.saw("director", "no builder template /templs/builder/shipBuilder"));
    for (int i = 0; i < 10; ++i) env.think(kStep);
    EXPECT_FALSE(isBattleIntroStarted(&env)) << "only Go ends the build phase";
    directorSetState(&env, "battleIntro");
    EXPECT_TRUE(dynamic_cast<StateBattleIntro*>(director(env)->state()));
    EXPECT_TRUE(isBattleIntroStarted(&env));
}

TEST_F(DirectorTest, TheIntroStopsThePhysicsWorldForTheBuildPhase) {
    Env& env = level();
    WoPhysical* world = WoPhysical::of(env);
    ASSERT_TRUE(world->m_enabled);
    env.think(kStep);
    EXPECT_TRUE(dynamic_cast<StateBuild*>(director(env)->state()));
    EXPECT_FALSE(world->m_enabled);
}

TEST_F(DirectorTest, TheBuildPhaseMakesTheBuilderAndTheBattleIntroRemovesIt) {
    writeBuilder();
    Env& env = level(
        "<go name=\"zoneA\"><placement/><buildZone/></go>"
        "<go name=\"zoneB\"><placement/><buildZone/></go>");
    env.think(kStep);
    ASSERT_TRUE(builder(env)) << "the builder is made in the level logic's directory";
    EXPECT_FALSE(builder(env)->isDead());
    for (int i = 0; i < 10; ++i) env.think(kStep);
    EXPECT_FALSE(isBattleIntroStarted(&env)) << "the build phase lasts until Go";

    GameObject* zoneA = env.findGo("/activeLevel/zoneA");
    GameObject* zoneB = env.findGo("/activeLevel/zoneB");
    StrongPtr<GameObject> madeBuilder = builder(env);
    env.m_time = 42.0f;
    directorSetState(&env, "battleIntro");  // the builder's Go button
    EXPECT_TRUE(madeBuilder->isDead());
    EXPECT_TRUE(isBattleIntroStarted(&env));
    EXPECT_EQ(env.m_time, 0.0f);

    // The last build zone slides down the screen, 10000 units a second, and
    // goes when the battle begins.
    env.think(kStep);
    EXPECT_FLOAT_EQ(zoneB->co<CoPlacement>()->getStoredTransform()(1, 2), 2500.0f);
    EXPECT_FLOAT_EQ(zoneA->co<CoPlacement>()->getStoredTransform()(1, 2), 0.0f);
    for (int i = 0; i < 3; ++i) env.think(kStep);
    EXPECT_TRUE(isBattleStarted(&env));
    EXPECT_TRUE(zoneB->isDead());
    EXPECT_FALSE(zoneA->isDead());
}

TEST_F(DirectorTest, TheBuildPhaseGivesTheCameraTheBuildersFocusGroupAndItsIndicators) {
    // The first direct child with a focus group counts; a deeper one before it does not.
    m_tree.write("templs/builder/objects.xml",
                 "<gos><go name=\"shipBuilder\"><placement/>"
                 "<go name=\"tools\"><go name=\"deep\"><focusGroup/></go></go>"
                 "<go name=\"leftBar\"><focusGroup/></go>"
                 "<go name=\"rightBar\"><focusGroup/></go>"
                 "</go></gos>");
    // Straight into the build phase, without the fly-over a camera brings.
    g_skipIntro = true;
    Env& env = level("<go name=\"camera\"><camera/></go>");
    CoCamera* camera = findCamera(&env);
    ASSERT_TRUE(camera);
    EXPECT_FALSE(camera->m_indicatorsOn);
    env.think(kStep);
    ASSERT_TRUE(builder(env));
    GameObject* bar = builder(env)->findChild("leftBar");
    EXPECT_EQ(camera->m_focusObject.get(), bar);
    ASSERT_TRUE(camera->m_zoomInHandler);
    EXPECT_EQ(camera->m_zoomInHandler->group(), bar->co<CoFocusGroup>()->getGroup());
    EXPECT_TRUE(camera->m_indicatorsOn);
}

TEST_F(DirectorTest, TheBattleBeginsAfterExactlyOneSecondOfSummedSteps) {
    for (float dt : {0.5f, 0.25f, 0.125f, 0.0625f}) {
        SCOPED_TRACE(dt);
        Env& env = level();
        const int steps = int(1.0f / dt);
        env.think(dt);
        directorSetState(&env, "battleIntro");  // Go, between frames
        for (int i = 0; i < steps - 1; ++i) env.think(dt);
        EXPECT_TRUE(isBattleIntroStarted(&env));
        EXPECT_FALSE(isBattleStarted(&env));
        env.think(dt);  // the timer ends on exactly 0
        EXPECT_TRUE(isBattleStarted(&env));
        EXPECT_TRUE(dynamic_cast<StateBattle*>(director(env)->state()));
        endCurrentLevel();
    }
}

TEST_F(DirectorTest, TheFlagsNeverReturnToFalse) {
    Env& env = level();
    env.think(kStep);
    directorSetState(&env, "battleIntro");
    for (int i = 0; i < 4; ++i) env.think(kStep);
    ASSERT_TRUE(isBattleStarted(&env));
    for (const char* name : {"intro", "battleIntro", "talky"}) {
        directorSetState(&env, name);
        env.think(kStep);
        EXPECT_TRUE(isBattleIntroStarted(&env)) << name;
        EXPECT_TRUE(isBattleStarted(&env)) << name;
    }
    startPostBattleTalky(&env);
    env.think(kStep);
    EXPECT_TRUE(isBattleStarted(&env));
}

TEST_F(DirectorTest, TheBattlePlaysItsSoundAndMusic) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    resetSoundForTests();
    // The game's own sample sounds.
    fs::mount("/assets", new fs::MountImplFopen(TARNWING_SOURCE_DIR "/data/assets"));
    Env& env = level();
    env.think(kStep);
    directorSetState(&env, "battleIntro");
    for (int i = 0; i < 3; ++i) env.think(kStep);
    ASSERT_TRUE(findSoundEvent("battleStart"));
    ASSERT_TRUE(findSoundEvent("battle"));
    EXPECT_TRUE(findSoundEvent("battleStart")->m_plays.empty());
    EXPECT_TRUE(findSoundEvent("battle")->m_plays.empty());
    env.think(kStep);
    EXPECT_EQ(findSoundEvent("battleStart")->m_plays.size(), 1u);
    EXPECT_EQ(findSoundEvent("battle")->m_plays.size(), 1u);
    resetSoundForTests();
}

TEST_F(DirectorTest, AnAttractBattleBeginsAtOnceAndBuildSelectLeavesForTheStartScreen) {
    // What a builder would have left behind: an attract battle has none to kill.
    Env& env = level("<go name=\"shipBuilder\"><placement/></go><go name=\"zone\"><placement/><buildZone/></go>");
    CoGame* g = game(env);
    g->m_attract = true;
    g->m_attractIndex = 3;
    StrongPtr<InputFocusGroup> below(new InputFocusGroup(env.findGo("/activeLevel/logic")));
    env.m_time = 9.0f;
    env.think(kStep);
    EXPECT_TRUE(isBattleIntroStarted(&env));
    EXPECT_EQ(env.m_time, 0.0f);
    ASSERT_TRUE(builder(env));
    EXPECT_FALSE(builder(env)->isDead());
    EXPECT_FLOAT_EQ(env.findGo("/activeLevel/zone")->co<CoPlacement>()->getStoredTransform()(1, 2), 2500.0f);
    EXPECT_FALSE(g->hasNextLevel());

    for (int i = 0; i < 4; ++i) env.think(kStep);
    ASSERT_TRUE(isBattleStarted(&env));
    keyDown(13);  // Return: "buildSelect"
    updateInput();
    keyUp(13);
    updateInput();
    EXPECT_EQ(g->m_nextLevel, CoGame::kStartScreen);
    EXPECT_FALSE(g->m_attract);
    EXPECT_EQ(g->m_attractIndex, 0);
}

// An attract battle is a show: whatever the player does ends it, and until
// then it runs (the pointer standing still is no act).
TEST_F(DirectorTest, AnyInputLeavesAnAttractBattleForTheStartScreen) {
    struct Case {
        const char* what;
        std::function<void()> act;
    };
    const Case cases[] = {
        {"a key no action uses",
         [] {
             keyDown(121);
             keyUp(121);
         }},  // Y
        {"a mouse button",
         [] {
             mouseButtonDown(2);
             mouseButtonUp(2);
         }},
        {"a wheel step",
         [] {
             mouseButtonDown(5);
             mouseButtonUp(5);
         }},
        {"a pointer move", [] { platform::setPointerClientPosForTest(std::make_pair(300, 201)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        platform::setPointerClientPosForTest(std::make_pair(300, 200));
        updateInput();
        Env& env = level();
        CoGame* g = game(env);
        g->m_attract = true;
        g->m_attractIndex = 2;
        for (int i = 0; i < 8; ++i) {
            updateInput();
            env.think(kStep);
        }
        ASSERT_TRUE(isBattleStarted(&env));
        EXPECT_FALSE(g->hasNextLevel()) << "nobody touched anything";
        c.act();
        updateInput();
        env.think(kStep);
        EXPECT_EQ(g->m_nextLevel, CoGame::kStartScreen);
        EXPECT_FALSE(g->m_attract);
        EXPECT_EQ(g->m_attractIndex, 0);
        platform::setPointerClientPosForTest(std::nullopt);
        endCurrentLevel();
        resetInput();
    }
}

// An attract battle that nobody wins (here: no ships at all) still ends, so
// the show goes on; a battle the player fights is never cut short.
TEST_F(DirectorTest, AnAttractBattleMovesOnAfterItsTimeWhenUndecided) {
    for (const bool attract : {true, false}) {
        SCOPED_TRACE(attract ? "attract" : "campaign");
        Env& env = level();
        CoGame* g = game(env);
        g->m_attract = attract;
        g->m_attractIndex = attract ? 1 : 0;
        env.think(kStep);
        if (!attract) directorSetState(&env, "battleIntro");  // the player's Go
        float movedOnAt = -1.0f;
        for (int i = 0; i < 480 && movedOnAt < 0.0f; ++i) {
            env.think(kStep);
            ASSERT_TRUE(i < 8 || isBattleStarted(&env));
            if (g->hasNextLevel()) movedOnAt = env.m_time;
            env.m_time += kStep;
        }
        EXPECT_EQ(movedOnAt, attract ? CoLevelLogic::kAttractBattleTime : -1.0f);
        EXPECT_EQ(g->m_attractIndex, attract ? 2 : 0) << "one battle on";
        EXPECT_EQ(findLevelLogic(&env)->isBattleEnding(), attract);
        endCurrentLevel();
    }
}

// The battle HUD: put up over the level with its stop and fast-forward
// buttons, handed to the level logic; fast-forward lasts while the button is
// down and ends with the HUD; stop reloads the level straight into "build".
TEST_F(DirectorTest, TheBattleIntroPutsUpTheHudWhoseStopReloadsIntoTheBuildPhase) {
    writeBuilder();
    m_tree.write("templs/ui/gameHud/objects.xml",
                 "<gos><go name=\"hud\"><focusGroup/><go name=\"b\"><go name=\"buttonStopBattle\"><uiButton/></go>"
                 "<go name=\"buttonFastForward\"><uiButton><dragButton>true</dragButton></uiButton></go></go></go>"
                 "</gos>");
    Env& env = level("<go name=\"cam\"><camera/></go>");
    CoCamera* camera = env.findGo("/activeLevel/cam")->co<CoCamera>();
    directorSetState(&env, "build");
    ASSERT_TRUE(builder(env));
    EXPECT_TRUE(camera->m_indicatorsOn);
    camera->m_userActive = true;
    directorSetState(&env, "battleIntro");
    EXPECT_TRUE(builder(env)->isDead());
    EXPECT_TRUE(camera->m_inputLocked) << "the player neither pans nor zooms in the battle intro";
    EXPECT_FALSE(camera->m_userActive);
    GameObject* hud = env.findGo("/activeLevel/hud");
    ASSERT_TRUE(hud);
    EXPECT_EQ(env.findGo("/activeLevel/logic")->co<CoLevelLogic>()->m_hud.get(), hud);
    EXPECT_EQ(camera->m_focusObject.get(), hud);

    CoUiButton* fast = hud->findDescendant("buttonFastForward")->co<CoUiButton>();
    fast->m_clickEvent->fire();
    EXPECT_TRUE(fastForwardRequested());
    fast->m_releaseEvent->fire();
    EXPECT_FALSE(fastForwardRequested());
    fast->m_clickEvent->fire();
    hud->kill();
    EXPECT_FALSE(fastForwardRequested()) << "the HUD's removal ends fast-forward";
    g_fastForwardHolder = nullptr;

    for (int i = 0; i < 5; ++i) env.think(kStep);
    EXPECT_FALSE(camera->m_inputLocked) << "unlocked when the battle begins";

    // The reload itself is the game component's (this tree has no production
    // directory to load); the level it makes starts in the build phase.
    onStopBattleClicked(&env);
    EXPECT_TRUE(g_skipIntro);
    Env& again = level();
    again.think(kStep);
    EXPECT_FALSE(g_skipIntro);
    EXPECT_TRUE(builder(again)) << "straight into the build phase";
    EXPECT_FALSE(isBattleIntroStarted(&again));
}

// The enemy-ship editor: the level's ship made from the named template gives
// way to a fresh one from that template, where it stood and not yet moving,
// and the builder edits the fresh ship with its grab tool.
TEST_F(DirectorTest, TheEnemyEditorReplacesTheShipAndEditsTheFreshOneWithTheGrabTool) {
    m_tree.write("templs/builder/objects.xml",
                 "<gos><go name=\"shipBuilder\"><placement/><shipBuilder/>"
                 "<go name=\"hud\"><focusGroup/></go><go name=\"buildSpace\"><placement/></go></go></gos>");
    m_tree.write("templs/builder/tools/objects.xml", "<gos><go name=\"grab\"><placement/></go></gos>");
    m_tree.write("templs/enemies/objects.xml", "<gos><go name=\"foe\"><placement/><ship/></go></gos>");
    g_editShipName = "/templs/enemies/foe";
    LogCapture errors("error");
    Env& env = level(
        "<go name=\"enemy\" templs=\"/templs/enemies/foe\"><placement><transform><translate>300, 40</translate>"
        "</transform></placement></go>");
    StrongPtr<GameObject> old = env.findGo("/activeLevel/enemy");
    ASSERT_TRUE(old);
    env.think(kStep);
    ASSERT_TRUE(director(env)->enemyEditMode());
    EXPECT_TRUE(old->isDead()) << "the level's own ship goes";
    EXPECT_FALSE(WoPhysical::of(env)->m_enabled);

    ASSERT_TRUE(builder(env));
    CoShipBuilder* shipBuilder = builder(env)->co<CoShipBuilder>();
    GameObject* fresh = shipBuilder->m_ship.get();
    ASSERT_TRUE(fresh) << "the builder edits the fresh ship";
    EXPECT_NE(fresh, old.get());
    EXPECT_FALSE(fresh->isDead());
    EXPECT_EQ(fresh->getTempl(), env.m_templDir->findTempl("/templs/enemies/foe", nullptr));
    EXPECT_EQ(fresh->co<CoPlacement>()->getStoredTransform(), Mat3::translation(Vec2(300, 40)));
    int liveShips = 0;
    for (const StrongPtr<GameObject>& ship : env.objectsWithComponent(CoShip::typeName()))
        liveShips += ship->isDead() ? 0 : 1;
    EXPECT_EQ(liveShips, 1);

    EXPECT_EQ(shipBuilder->m_toolName, "grab");
    ASSERT_TRUE(shipBuilder->m_tool);
    EXPECT_EQ(shipBuilder->m_tool->getParent(), builder(env)->findChild("buildSpace"));
    // The test level has no ground, and no enemy ship while the swap runs,
    // which its level logic reports; nothing else is an error.
    for (const std::string& line : errors.lines()) EXPECT_NE(line.find("the level has no"), std::string::npos) << line;
}

// The enemy-ship editor without a ship of the named template: logged, and
// the level goes on as an ordinary build phase.
TEST_F(DirectorTest, TheEnemyEditorWithoutItsShipFallsBackToTheBuildPhase) {
    writeBuilder();
    LogCapture log("error");
    g_editShipName = "/templs/enemies/none";
    Env& env = level();
    env.think(kStep);
    EXPECT_TRUE(director(env)->enemyEditMode());
    EXPECT_TRUE(builder(env));
    // The test level has neither an enemy ship nor ground, which its level logic reports too.
    std::vector<std::string> lines;
    for (const std::string& line : log.lines())
        if (line.find("the level has no") == std::string::npos) lines.push_back(line);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("/templs/enemies/none"), std::string::npos);
}

}  // namespace
