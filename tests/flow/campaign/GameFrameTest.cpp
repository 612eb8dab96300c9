/*
 * Exercises the step between frames in which one level replaces another, then the frame rate
 * display and the sample level. A level is asked for with the game's setNextLevel(), which only
 * records the path, the aliases and a callback; the next gameFrame() builds the new environment,
 * makes it g_currentEnv and lets the old one go, and simulate() then runs its objects. Pointers
 * into a level are therefore dead after a switch, and the tests watch old levels through weak
 * pointers. The environment, the journal, the input state and the mounts are global, so the tests
 * clear them before the next one runs.
 */
#include "LogCapture.h"
#include "SampleData.h"
#include "app/FrameLoop.h"
#include "app/Startup.h"
#include "engine/Clock.h"
#include "engine/Config.h"
#include "engine/Input.h"
#include "engine/InputFocusGroup.h"
#include "engine/Localize.h"
#include "engine/Mouse.h"
#include "flow/campaign/CoGame.h"
#include "flow/campaign/GameFrame.h"
#include "fs/FsTestSupport.h"
#include "fs/MountImplFopen.h"
#include "object/CoPlacement.h"
#include "object/ComponentFamily.h"
#include "object/Env.h"
#include "object/EnvDir.h"
#include "object/GameObject.h"
#include "object/contracts/EnvWorld.h"
#include "physics/CoBody.h"
#include "physics/WoPhysical.h"
#include "render/CoSpoolingText.h"
#include "render/CoTextRender.h"
#include "render/Font.h"
#include "ship/CoHealth.h"
#include "swf/CoSwfRender.h"
#include "swf/CoSwfSource.h"
#include "ui/CoFocusGroup.h"

#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Shared by the probes of all levels, so that it also shows the order of events across a switch
// from one level to the next.
std::vector<std::string> g_levelJournal;

// Writes "start <name>" and "think <name>" into the journal; with "request"
// set it asks for that level from its first think, in the middle of a frame.
class CoLevelProbe : public ComponentT<CoLevelProbe> {
public:
    // Level files name this component "levelProbe": the class name without "Co" and with a small
    // first letter. findComponent() takes the same form.
    static constexpr const char* className = "CoLevelProbe";
    // Ties the child elements <name> and <request> of a <levelProbe> to the two fields.
    struct MyDef : ComponentDefT<CoLevelProbe> {
        MyDef() {
            property("name", &CoLevelProbe::m_name);
            property("request", &CoLevelProbe::m_request);
        }
    };
    void start(int) override {
        g_levelJournal.push_back("start " + m_name);
        // Signs the probe up for update(); its "think" lines depend on this.
        addThinker(1.0f);
    }
    void update(float) override {
        g_levelJournal.push_back("think " + m_name);
        if (m_request.empty()) return;
        findCoGame(*getOwner()->getEnv())->setNextLevel(m_request);
        // Cleared so that the probe asks once and not at every think. The probe is still alive
        // here because the request does not switch levels on the spot.
        m_request.clear();
    }
    std::string m_name;
    std::string m_request;
};

// One tiny level: an object with a body and a text (a renderable), a screen
// with its own focus group, and a probe.
std::string level(const std::string& name, const std::string& request = "") {
    // The name goes into both the crate's text and the probe, so a test can tell from either which
    // level it is looking at. The crate has the only body, and the menu the only focus group,
    // which the counts in the switching test build on.
    return "<gos>"
           "<go name=\"crate\"><placement/><renderLayer/><textRender><text>" +
           name +
           "</text></textRender>"
           "<shapeSource><shape><circle><radius>10</radius></circle></shape></shapeSource><body/></go>"
           "<go name=\"menu\"><focusGroup/></go>"
           "<go name=\"probe\"><levelProbe><name>" +
           name + "</name><request>" + request +
           "</request></levelProbe></go>"
           "</gos>";
}

// Runs tiny levels from a scratch objects tree. It mounts no save folder; the tests that need one
// mount it themselves.
class GameFrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Makes the component's definition known before a level file that uses <levelProbe> is
        // read.
        CoLevelProbe::MyDef::instance();
        g_levelJournal.clear();
        m_tree.write("templs/game/objects.xml", "<gos><go name=\"game\"><game/></go></gos>");
        m_tree.write("levels/a/objects.xml", level("a"));
        m_tree.write("levels/b/objects.xml", level("b"));
        // The only level here whose probe asks for another one, "b", while it thinks.
        m_tree.write("levels/asks/objects.xml", level("asks", "/levels/b"));
        // With instance="false" the ship is not made along with its folder's other objects; it
        // appears when it is looked up.
        m_tree.write("ships/one/objects.xml", "<gos><go name=\"ship\" instance=\"false\"><placement/></go></gos>");
        fs::resetForTests();
        fs::mount("/objects", new fs::MountImplFopen(m_tree.path()));
        resetInput();
    }
    void TearDown() override {
        // The objects are destroyed while their environment still exists, and the mounts go last.
        // The check is needed because a test may already have ended its level.
        if (g_currentEnv) g_currentEnv->destroyAllObjects();
        g_currentEnv = nullptr;
        g_fastForwardHolder = nullptr;
        resetInput();
        fs::resetForTests();
    }

    static CoGame* game() { return findCoGame(*g_currentEnv); }
    // A level's objects sit under /activeLevel whatever folder they came from, so this finds the
    // current level's probe. The pointer holds only until the next switch.
    static GameObject* probe() { return g_currentEnv->findGo("/activeLevel/probe"); }
    // Gives an empty string when there is no probe, which is how an empty world shows itself to
    // the tests.
    static std::string levelName() {
        GameObject* p = probe();
        return p ? static_cast<CoLevelProbe*>(p->findComponent("levelProbe"))->m_name : "";
    }
    // One frame as the loop runs it, without input or drawing.
    static void frame() {
        // The switch comes before the simulation, so a request made while objects think waits for
        // the next call, and a new level already thinks in the frame that brought it in.
        gameFrame();
        simulate(*g_currentEnv, 1.0f / 60);
    }

    ScratchFolder m_tree;
};

// A one-level campaign whose level directory holds the named test level.
void writeCampaign(ScratchFolder& tree, const std::string& name) {
    // The name serves as display name and as folder name, so it should be in lower case like the
    // "demo" used here. The game template is not written, which lets a caller leave the game out.
    tree.write("templs/playerData/objects.xml", "<gos><go name=\"playerData\"><playerData/></go></gos>");
    tree.write("templs/levelInfos/objects.xml",
               "<gos><go name=\"1-1\"><levelInfo><displayName>" + name + "</displayName></levelInfo></go></gos>");
    tree.write("levels/spLevels/production/" + name + "/level/objects.xml", level(name));
    tree.write("levels/spLevels/production/" + name + "/playerShip/objects.xml",
               "<gos><go name=\"ship\" instance=\"false\"><placement/></go></gos>");
}

TEST_F(GameFrameTest, TheFirstFrameOpensTheStartScreenWithItsGameFirst) {
    ScratchFolder save;
    writeCampaign(m_tree, "demo");
    m_tree.write("levels/startScreen/objects.xml", level("start"));
    // The campaign keeps its player data in the save folder, which the objects tree reaches
    // through the alias.
    fs::mount("/save", new fs::MountImplFopen(save.path()));
    fs::alias("/objects/save", "/save/objects");
    // With no environment yet, the first call has to open a level without anybody asking for one.
    gameFrame();
    ASSERT_TRUE(g_currentEnv);
    ASSERT_TRUE(findCoGame(*g_currentEnv));
    EXPECT_EQ(g_currentEnv->m_objects.front().get(), findCoGame(*g_currentEnv)->getOwner()) << "the game starts first";
    EXPECT_EQ(levelName(), "start") << "not the campaign's last level";
    EXPECT_FALSE(g_currentEnv->findGo("/playerShip/ship")) << "no player ship on the start screen";
    // Opening the start screen must not leave a request behind, or the second gameFrame() would
    // switch again.
    EXPECT_FALSE(game()->hasNextLevel());
    Env* first = g_currentEnv.get();
    gameFrame();
    EXPECT_EQ(g_currentEnv.get(), first) << "no switch without a request";
}

TEST_F(GameFrameTest, AMissingFirstLevelOrGameTemplateIsReportedAndTheLoopGoesOn) {
    {
        // The capture lives in a block of its own, so it covers only the half with a missing start
        // screen and a working game template.
        LogCapture log("error");
        gameFrame();
        ASSERT_TRUE(g_currentEnv) << "the loop always has a world";
        EXPECT_TRUE(findCoGame(*g_currentEnv));
        // The missing start screen is named once.
        const auto& lines = log.lines();
        EXPECT_EQ(
            std::count_if(lines.begin(), lines.end(),
                          [](const std::string& l) { return l.find("/levels/startScreen") != std::string::npos; }),
            1);
    }
    // Dropping the environment puts the loop back to its first frame for the second half.
    g_currentEnv->destroyAllObjects();
    g_currentEnv = nullptr;

    ScratchFolder bare;
    writeCampaign(bare, "demo");
    // The template file exists but holds no object, so it is the lookup of the game that fails,
    // not the reading of the file.
    bare.write("templs/game/objects.xml", "<gos/>");
    fs::resetForTests();
    fs::mount("/objects", new fs::MountImplFopen(bare.path()));
    LogCapture errors("engError");
    gameFrame();
    // The second frame is there to catch a report that comes back every frame.
    gameFrame();
    ASSERT_TRUE(g_currentEnv);
    // Without a game nothing can ask for a level: the world stays empty.
    EXPECT_EQ(levelName(), "");
    EXPECT_EQ(findCoGame(*g_currentEnv), nullptr);
    // Once, not every frame.
    const auto& lines = errors.lines();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& l) { return l.find(kGameTempl) != std::string::npos; }),
              1);
}

TEST_F(GameFrameTest, ASwitchAskedMidFrameHappensBetweenFrames) {
    createLevelEnv("/levels/asks", {}, {});
    // A weak pointer turns null when the environment is freed, which a plain pointer could not
    // show.
    WeakPtr<Env> old(g_currentEnv.get());
    // Making the level has already written "start asks"; clearing it leaves the thinking alone to
    // compare.
    g_levelJournal.clear();
    simulate(*g_currentEnv, 1.0f / 60);  // the probe asks for "b" while it thinks
    EXPECT_EQ(g_currentEnv.get(), old.get()) << "the request only records the switch";
    EXPECT_EQ(game()->m_nextLevel, "/levels/b");
    EXPECT_EQ(g_levelJournal, (std::vector<std::string>{"think asks"}));

    g_levelJournal.clear();
    // gameFrame() frees the old level and starts "b", then simulate() lets "b" think. A further
    // "think asks" in the journal would mean that the old level had run once more.
    frame();
    EXPECT_EQ(old.get(), nullptr) << "the old environment is freed at the switch";
    EXPECT_EQ(levelName(), "b");
    // Nothing of the old level thinks in the frame after the request.
    EXPECT_EQ(g_levelJournal, (std::vector<std::string>{"start b", "think b"}));
}

TEST_F(GameFrameTest, AliasesAndTheCallbackComeAfterEveryObjectHasStarted) {
    createLevelEnv("/levels/a", {}, {});
    std::vector<std::string> seen;
    // The alias makes /ships/one appear as /playerShip in the new environment, so the callback can
    // find the ship at /playerShip/ship.
    game()->setNextLevel("/levels/b", {{"/playerShip", "/ships/one"}}, [&] {
        Env* env = g_currentEnv.get();
        seen.push_back(levelName());
        // Adds an entry only for an object that has not started, so one such object is enough to
        // break the exact comparison below.
        for (const auto& o : env->m_objects) {
            if (o->getState() != GameObject::Started) seen.push_back("unstarted object");
        }
        GameObject* ship = env->findGo("/playerShip/ship");
        seen.push_back(ship ? "ship" : "no ship");
        seen.push_back(env->findGo("/activeLevel/crate") ? "crate" : "no crate");
    });
    g_levelJournal.clear();
    // Called without simulate(), so the journal can hold the start of "b" but no think.
    gameFrame();
    EXPECT_EQ(seen, (std::vector<std::string>{"b", "ship", "crate"}));
    EXPECT_EQ(g_levelJournal, (std::vector<std::string>{"start b"}));
}

TEST_F(GameFrameTest, ASecondRequestReplacesTheWholePendingSwitch) {
    createLevelEnv("/levels/a", {}, {});
    int calls = 0;
    // This request carries a path, an alias and a callback; the next one has a path alone, and
    // nothing of the first may survive it.
    game()->setNextLevel("/levels/asks", {{"/playerShip", "/ships/one"}}, [&] { ++calls; });
    game()->setNextLevel("/levels/b");
    gameFrame();
    EXPECT_EQ(levelName(), "b");
    EXPECT_EQ(calls, 0) << "the first request's callback belongs to the first request";
    // An alias would show up as a folder of the root directory, so a count of 0 means that it was
    // not applied.
    EXPECT_EQ(g_currentEnv->m_rootDir->m_subDirs.count("playerShip"), 0u) << "so do its arguments";

    // Each form leaves out what it does not take.
    CoGame* g = game();
    // Each call follows one that set what it must clear: the aliases form drops the callback set
    // here, and the last form drops the alias set by the one before it. None of these requests is
    // carried out.
    g->setNextLevel("/levels/a", [&] { ++calls; });
    EXPECT_TRUE(g->m_levelArgs.empty());
    g->setNextLevel("/levels/a", {{"/x", "/y"}});
    EXPECT_FALSE(g->m_onLevelLoaded);
    EXPECT_EQ(g->m_levelArgs.size(), 1u);
    g->setNextLevel("/levels/a");
    EXPECT_TRUE(g->m_levelArgs.empty());
    EXPECT_EQ(g->m_nextLevel, "/levels/a");
}

TEST_F(GameFrameTest, ALevelThatCannotLoadIsRefusedAndTheCurrentOneStays) {
    // A level folder whose templates file is gone would load blank.
    m_tree.write("levels/lost/level/notes.txt", "no templates here");
    // An objects.xml in a folder below does not make up for the missing one in the level folder
    // itself.
    m_tree.write("levels/lost/level/sub/objects.xml", level("sub"));
    struct Case {
        const char* level;
        const char* logged;
    };
    // The messages are compared whole, so a change of their wording has to be made here too.
    const Case cases[] = {
        {"/levels/none", "level /levels/none: no such directory under /objects; the current level stays"},
        {"/levels/lost/level", "level /levels/lost/level: its folder holds no objects.xml; the current level stays"},
    };
    for (const Case& c : cases) {
        // Each case starts from a running level "a", since it is the current level that must
        // survive the refusal.
        createLevelEnv("/levels/a", {}, {});
        Env* current = g_currentEnv.get();
        GameObject* p = probe();
        LogCapture log("error");
        int calls = 0;
        game()->setNextLevel(c.level, [&] { ++calls; });
        // A full frame, so that the kept level also goes on thinking after the refusal.
        frame();
        EXPECT_EQ(g_currentEnv.get(), current) << c.level;
        EXPECT_FALSE(p->isDead()) << c.level;
        EXPECT_EQ(calls, 0) << c.level;
        EXPECT_EQ(log.lines(), std::vector<std::string>{c.logged});
        frame();
        EXPECT_EQ(log.lines().size(), 1u) << c.level << ": refused once, not retried every frame";
        // A refusal must use up the request without blocking the next one: a good level still
        // loads afterwards.
        game()->setNextLevel("/levels/b");
        frame();
        EXPECT_EQ(levelName(), "b") << c.level;
        g_currentEnv->destroyAllObjects();
        g_currentEnv = nullptr;
    }
}

// What an environment and its objects leave behind: weak pointers to all of
// them, to be counted once they should be gone.
struct Remains {
    // Goes down through the children, so that a component deep in the tree is watched too. Weak
    // pointers do not keep anything alive, so collecting cannot change the outcome.
    void collect(GameObject* o) {
        objects.emplace_back(o);
        for (const auto& c : o->components()) components.emplace_back(c.second.get());
        for (const auto& child : o->children()) collect(child.get());
    }
    // The physics world is listed apart from its environment, because something else holding it
    // could keep it alive after the environment is gone.
    void collect(Env& env) {
        envs.emplace_back(&env);
        worlds.emplace_back(WoPhysical::of(env));
        for (const auto& o : env.m_objects) collect(o.get());
    }
    // Counts the entries whose target still exists. The tests expect 0 after the level has gone.
    template <class T>
    static int alive(const std::vector<WeakPtr<T>>& list) {
        int n = 0;
        for (const auto& w : list) n += w ? 1 : 0;
        return n;
    }
    std::vector<WeakPtr<Env>> envs;
    std::vector<WeakPtr<EnvWorld>> worlds;
    std::vector<WeakPtr<GameObject>> objects;
    std::vector<WeakPtr<Component>> components;
};

TEST_F(GameFrameTest, SwitchingAHundredTimesLeavesNothingOfTheOldLevelsAlive) {
    createLevelEnv("/levels/a", {}, {});
    Remains remains;
    // The levels take turns: round 0 runs in "a" and asks for "b", round 1 runs in "b" and asks
    // for "a". After round 99 an "a" is current.
    for (int i = 0; i < 100; ++i) {
        frame();
        WoPhysical* physics = WoPhysical::of(*g_currentEnv);
        ASSERT_EQ(physics->getWorld()->GetBodyCount(), 1) << "the level's one body";
        // Holders outside the environment: the cursor stack, the focus-group
        // stack (the menu's group) and the fast-forward holder.
        GameObject* crate = g_currentEnv->findGo("/activeLevel/crate");
        // The crate is left on the cursor stack and in the fast-forward holder on purpose: neither
        // may keep it alive or go on pointing at it after the switch.
        pushCursorObject(crate);
        g_fastForwardHolder = crate;
        ASSERT_TRUE(topFocusGroup());
        EXPECT_EQ(static_cast<CoTextRender*>(crate->findComponent("textRender"))->getText(), i % 2 ? "b" : "a");
        // Collected before the switch, so the lists cover the hundred levels that were left and
        // not the one still running at the end.
        remains.collect(*g_currentEnv);
        game()->setNextLevel(i % 2 ? "/levels/a" : "/levels/b");
        frame();
        // The old level's body went with its objects, before its world.
        if (remains.worlds.back()) {
            ADD_FAILURE() << "the old physics world outlived the switch";
        }
    }
    EXPECT_EQ(Remains::alive(remains.envs), 0);
    EXPECT_EQ(Remains::alive(remains.worlds), 0);
    EXPECT_EQ(Remains::alive(remains.objects), 0) << "objects of old levels";
    EXPECT_EQ(Remains::alive(remains.components), 0) << "components (bodies, texts) of old levels";
    // One group per level is put on the stack; groups that stayed behind would make it 101.
    EXPECT_EQ(focusGroupStack().size(), 1u) << "the current menu's group only";
    EXPECT_FALSE(g_fastForwardHolder);
}

TEST_F(GameFrameTest, EndingTheLevelFreesAllOfItEvenAPieceItsOwnBodyHolds) {
    // A ship piece subscribes to its body's contacts with a callback that keeps
    // the piece alive: a loop that only the piece's kill breaks.
    std::string withPiece = level("end");
    // Puts the plate in front of the last closing tag, so that it becomes one more object of the
    // level.
    withPiece.insert(withPiece.rfind("</gos>"),
                     "<go name=\"plate\"><placement/><shapeSource><shape><circle><radius>10</radius></circle>"
                     "</shape></shapeSource><body/><piece/></go>");
    m_tree.write("levels/end/objects.xml", withPiece);
    createLevelEnv("/levels/end", {}, {});
    frame();
    GameObject* plate = g_currentEnv->findGo("/activeLevel/plate");
    ASSERT_TRUE(plate);
    // Without this callback there would be no loop to break, and the checks below would pass
    // without proving anything.
    ASSERT_FALSE(plate->co<CoBody>()->collisions().empty()) << "the piece's own callback";
    pushCursorObject(plate);
    g_fastForwardHolder = plate;
    Remains remains;
    // Must come before the level ends, while there is still something to point at.
    remains.collect(*g_currentEnv);

    endCurrentLevel();
    EXPECT_FALSE(g_currentEnv);
    EXPECT_EQ(Remains::alive(remains.envs), 0);
    EXPECT_EQ(Remains::alive(remains.worlds), 0);
    EXPECT_EQ(Remains::alive(remains.objects), 0) << "objects of the ended level";
    EXPECT_EQ(Remains::alive(remains.components), 0) << "components of the ended level";
    EXPECT_FALSE(g_fastForwardHolder);
    // A second call without an environment must do nothing, as quitting may come when no level
    // runs.
    endCurrentLevel();  // nothing left to end
    EXPECT_FALSE(g_currentEnv);
}

TEST_F(GameFrameTest, TheFrameRateIsShownFromTheFirstUpdateAndRefreshedEveryTenth) {
    ScratchFolder save;
    fs::mount("/save", new fs::MountImplFopen(save.path()));
    fs::alias("/config", "/save/config");
    // The setting and the drawFps template both have to be in place before the level is made,
    // because the game already has its rate object when createLevelEnv() returns.
    g_config = new Config("/config/config.xml");
    g_config->setBool("drawFps", true);
    m_tree.write("templs/ui/objects.xml",
                 "<gos><go name=\"drawFps\"><placement><spaceName>ui</spaceName></placement><renderLayer/>"
                 "<textRender/></go></gos>");

    createLevelEnv("/levels/a", {}, {});
    CoGame* g = game();
    ASSERT_TRUE(g->m_rateObject);
    EXPECT_EQ(positionOf(g->m_rateObject.get()), Vec2(1800, 1000));
    EXPECT_EQ(g->m_rateObject->getParent(), g->getOwner());
    auto* text = static_cast<CoTextRender*>(g->m_rateObject->findComponent("textRender"));
    ASSERT_TRUE(text);

    // A steady 60 updates per second.
    static uint64_t now = 0;
    static uint64_t step = 0;
    // Clock ticks in one sixtieth of a second. If a million ticks last 1 ms, that is 1000000 / 1 *
    // 1000 / 60, and adding 0.5 rounds it to 16666667.
    step = uint64_t(1000000 / perfTicksToMs(1000000) * 1000.0 / 60.0 + 0.5);
    // Time moves by one step at each reading, so the result does not depend on the speed of the
    // machine. The two variables are static so that the lambda can use them without capturing.
    g->m_ticks = [] { return now += step; };
    g->update(0);
    EXPECT_EQ(text->getText(), "0.0") << "the rate is set before it is first shown";
    // Eight more updates make nine with the first one, so the text still shows the first value.
    // The tenth, below, refreshes it.
    for (int i = 1; i < 9; ++i) g->update(0);
    EXPECT_EQ(text->getText(), "0.0");
    g->update(0);
    EXPECT_EQ(text->getText(), "60.0");
    text->draw();
    EXPECT_EQ(text->expandedText(), "60.0");

    g_currentEnv->destroyAllObjects();
    g_currentEnv = nullptr;
    // The configuration is global; left in place, it would switch the rate display on in later
    // tests.
    g_config = nullptr;
}

// The game's own sample data, as the running game loads it first.
TEST(GameFrameSample, TheSampleLevelRunsFrameAfterFrame) {
    SampleData data;
    createLevelEnv("/levels/demo", {}, {});
    ASSERT_TRUE(g_currentEnv);
    ASSERT_TRUE(findCoGame(*g_currentEnv));
    GameObject* level = g_currentEnv->findGo("/activeLevel/level");
    ASSERT_TRUE(level);
    GameObject* left = level->findChild("leftFountain");
    ASSERT_TRUE(left);
    EXPECT_EQ(positionOf(g_currentEnv->findGo("/activeLevel/lantern")), Vec2(1260, -200));
    // 600 frames of a sixtieth are ten seconds of play, each run in the loop's order: gameFrame()
    // first, then the simulation.
    for (int frame = 0; frame < 600; ++frame) {
        gameFrame();
        simulate(*g_currentEnv, 1.0f / 60);
    }
    size_t sparks = 0;
    // Dead sparks can still be listed among the children, so only the living ones are counted.
    for (const auto& c : left->children()) sparks += c->isDead() ? 0 : 1;
    EXPECT_GE(sparks, 3u);
    EXPECT_LE(sparks, 9u);
    g_currentEnv->destroyAllObjects();
    g_currentEnv = nullptr;
}

TEST(GameFrameSample, AHitOnASampleHullPlateGreysAndFlashesItsSwfArt) {
    SampleData data;
    createLevelEnv("/levels/demo", {}, {});
    ASSERT_TRUE(g_currentEnv);
    GameObject* plate = g_currentEnv->findGo("/activeLevel/quay.plate0");
    ASSERT_TRUE(plate);
    CoSwfRender* art = plate->co<CoSwfRender>();
    // Drawn from its SWF art, not from a bitmap stand-in.
    ASSERT_TRUE(art && art->m_source && art->m_source->sprite());
    EXPECT_EQ(art->m_colorScale, Vec4(1, 1, 1, 1));
    // Wood takes the whole of a ballistic hit: 40 of its 80 hit points go.
    EXPECT_EQ(plate->co<CoHealth>()->damage(40, "ballistic"), 1.0f);
    // One step is needed for the hit to reach the colours, and the flash has already faded by that
    // step.
    g_currentEnv->think(1.0f / 60);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(art->m_colorScale[i], 0.6f, 1e-6f);
        // The flash fades evenly over 0.15 seconds, so after one sixtieth about 0.889 of it is
        // left.
        EXPECT_NEAR(art->m_colorAdd[i], (0.15f - 1.0f / 60) / 0.15f, 1e-4f);
    }
    // Greying touches the three colour channels only; the plate must not turn transparent.
    EXPECT_EQ(art->m_colorScale[3], 1.0f);
    // The other plates were not hit.
    EXPECT_EQ(g_currentEnv->findGo("/activeLevel/quay.plate1")->co<CoSwfRender>()->m_colorScale, Vec4(1, 1, 1, 1));
    g_currentEnv->destroyAllObjects();
    g_currentEnv = nullptr;
}

TEST(GameFrameSample, TheSampleLevelShowsALabelAndSpoolsALineOfDialogue) {
    SampleData data(true);
    mountFonts();
    // Keeps a string table left by an earlier test from answering localize() in place of the
    // sample's own texts.
    resetStringTableForTests();
    createLevelEnv("/levels/demo", {}, {});
    ASSERT_TRUE(g_currentEnv);
    GameObject* welcome = g_currentEnv->findGo("/activeLevel/welcome");
    ASSERT_TRUE(welcome);
    CoTextRender* label = welcome->co<CoTextRender>();
    ASSERT_TRUE(label && label->getFont());
    // The label holds its text in unlocalized form, so it goes through localize() before it is
    // compared.
    EXPECT_EQ(localize(label->getText()), "Welcome aboard, captain!");

    GameObject* line = g_currentEnv->findGo("/activeLevel/dialogue.line");
    ASSERT_TRUE(line);
    CoSpoolingText* spool = line->co<CoSpoolingText>();
    CoTextRender* shown = line->co<CoTextRender>();
    ASSERT_TRUE(spool && shown && shown->getFont());
    // The whole line with its line breaks already in, against which the partly shown text can be
    // compared letter by letter.
    const std::string full = spool->wrappedText();
    EXPECT_NE(full.find("Right, crew."), std::string::npos);
    EXPECT_NE(full.find('\n'), std::string::npos);  // wrapped between the markers
    const float dt = 1.0f / 60;
    for (int frame = 0; frame < 60; ++frame) g_currentEnv->think(dt);
    // 20 characters a second (give or take the rounding of the steps), a prefix of the line.
    const std::string afterOneSecond = shown->getText();
    // 60 steps of a sixtieth give 20 characters, but the added steps may fall just short of a full
    // second, which leaves 19.
    EXPECT_GE(afterOneSecond.size(), 19u);
    EXPECT_LE(afterOneSecond.size(), 20u);
    EXPECT_EQ(full.compare(0, afterOneSecond.size(), afterOneSecond), 0);
    // Stops when the line is complete. The limit of ten more seconds keeps a text that never
    // finishes from hanging the test.
    for (int frame = 0; frame < 60 * 10 && !spool->m_finished; ++frame) g_currentEnv->think(dt);
    EXPECT_TRUE(spool->m_finished);
    EXPECT_EQ(shown->getText(), full);
    g_currentEnv->destroyAllObjects();
    g_currentEnv = nullptr;
}

}  // namespace
