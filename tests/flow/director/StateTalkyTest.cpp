// The dialogue scene: which visits play it, how presses hurry and advance
// the lines, where the heads stand, the post-battle form's hand-over and the
// faults of scripts and data it survives.

#include "flow/director/StateTalky.h"

#include "flow/campaign/LevelOpeningTestSupport.h"
#include "flow/director/StateBuild.h"
#include "object/CoPlacement.h"
#include "render/CoRenderLayer.h"
#include "render/CoSpoolingText.h"

#include <gtest/gtest.h>

namespace {

const float kTalkyStep = 1.0f / 60.0f;

// The box stands at (100, 50); its head anchors are offset from there.
const char* const kHeads =
    "<gos><go name=\"talkingBox\" instance=\"false\">"
    "<placement><transform><translate>100, 50</translate></transform></placement><renderLayer/><focusGroup/>"
    "<go name=\"attachTextMin\"><placement/></go>"
    "<go name=\"attachTextMax\"><placement><childOffset><translate>2000, 0</translate></childOffset></placement></go>"
    "<go name=\"label\"><placement/><renderLayer/><textRender><font><face>/fonts/DejaVuSans.ttf</face>"
    "<size>20</size></font></textRender><spoolingText/></go>"
    "<go name=\"attachHeadLeft\"><placement><childOffset><translate>-300, 10</translate></childOffset></placement></go>"
    "<go name=\"attachHeadRight\"><placement><childOffset><translate>300, 20</translate></childOffset></placement></go>"
    "</go>"
    "<go name=\"skipper\" instance=\"false\"><placement/><renderLayer/></go>"
    "<go name=\"gunner\" instance=\"false\"><placement/><renderLayer/></go></gos>";

// Each speaker line opens a block, so the first section has three blocks and the 1-1end section
// two; the press counts expected below follow from that. The pre-battle scene reads the first
// section, the post-battle scene the second.
const char* const kThreeBlocks =
    "[1-1]\n-Skipper\nFirst line\n-Gunner\nSecond line\n-Skipper\nThird line\n"
    "[1-1end]\n-Gunner\nWe won\n-Skipper\nOn we go\n"
    "[1-1endcutscene]\n-a\nThe end\n";

class TalkyTest : public LevelOpeningTest {
protected:
    void SetUp() override {
        LevelOpeningTest::SetUp();
        writeLevelInfos(levelInfoGo("1-1", displayName("A")) + levelInfoGo("1-2", displayName("B")));
        // A head is looked up by its speaker's name in lower case, so Skipper in a script uses the
        // skipper template.
        m_tree.write("swf/ui/heads/objects.xml", kHeads);
    }
    static StateTalky* talky(Env& env) { return dynamic_cast<StateTalky*>(state(env)); }
    static CoSpoolingText* label(Env& env) {
        StateTalky* t = talky(env);
        return t && t->m_box ? t->m_box->findChild("label")->co<CoSpoolingText>() : nullptr;
    }
    // Thinks until the line on screen shows whole.
    static void reveal(Env& env) {
        // 600 steps are 10 s of level time, the limit for a line that does not finish; a label
        // that goes away also ends the loop.
        for (int i = 0; i < 600 && label(env) && !label(env)->m_finished; ++i) env.think(kTalkyStep);
        // A failed ASSERT returns from this helper alone and the calling test runs on, so the
        // loops in the tests need their own limits.
        ASSERT_TRUE(label(env) && label(env)->m_finished);
    }
};

// A press during a reveal speeds the line up, and a press once it is whole moves on. Three blocks
// thus take 3 presses when each reveal is awaited and 6 when each is hurried.
TEST_F(TalkyTest, PressesHurryThenAdvanceEachBlock) {
    struct Case {
        const char* what;
        bool pressDuringReveal;
        int presses;
    };
    const Case cases[] = {{"each press after the reveal", false, 3}, {"each block pressed during its reveal", true, 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeScript(kThreeBlocks);
        writePlayer(0, {}, {});  // the level is new
        Env& env = level();
        std::vector<std::string> names;
        recordStates(env, names);
        LogCapture log;
        env.think(kTalkyStep);
        ASSERT_TRUE(talky(env)) << "the first visit plays the scene";
        int presses = 0;
        while (talky(env) && presses < 20) {
            ASSERT_TRUE(label(env));
            // Each block has to start at the normal speed: a hurry must not carry over from the
            // block before.
            EXPECT_FLOAT_EQ(label(env)->m_textSpeed, StateTalky::kTextSpeed);
            if (c.pressDuringReveal) {
                GameObject* box = talky(env)->m_box.get();
                // Fatal, because a line already whole would take the press as a move to the next
                // block.
                ASSERT_FALSE(label(env)->m_finished);
                press();
                ++presses;
                EXPECT_EQ(talky(env)->m_box.get(), box) << "a press during the reveal keeps the block";
                EXPECT_FLOAT_EQ(label(env)->m_textSpeed, StateTalky::kHurriedSpeed);
            }
            reveal(env);
            // A strong pointer, so the box can still be asked whether it is dead after the state
            // has dropped it.
            StrongPtr<GameObject> box = talky(env)->m_box;
            press();
            ++presses;
            EXPECT_TRUE(box->isDead()) << "the box goes with its block";
        }
        EXPECT_EQ(presses, c.presses);
        EXPECT_EQ(names, (std::vector<std::string>{"intro", "talky", "displayUnlocks", "build"}));
        std::vector<std::string> shown;
        for (const std::string& line : log.lines("director")) {
            // The prefix is 12 characters long, so substr(12) leaves the text alone.
            if (line.rfind("text will = ", 0) == 0) shown.push_back(line.substr(12));
        }
        EXPECT_EQ(shown, (std::vector<std::string>{"First line\n ", "Second line\n ", "Third line\n "}))
            << "each block's text with one space after it";
        EXPECT_TRUE(log.saw("script", "skipper First line"));
        endCurrentLevel();
    }
}

TEST_F(TalkyTest, WhenTheSceneIsNotPlayedTheLevelGoesOn) {
    struct Case {
        const char* what;
        const char* script;
        std::vector<std::string> started;
        const char* logged;
    };
    // Three ways to have no scene: the level has been started before, the script has no section
    // for it, or its section holds only a music line and so no block.
    const Case cases[] = {
        {"a second visit", kThreeBlocks, {"a"}, nullptr},
        {"no script for the level", "[1-2]\n-skipper\nElsewhere\n", {}, "no script for level 1-1"},
        {"an empty script", "[1-1]\n=music:theme\n", {}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeScript(c.script);
        writePlayer(0, c.started, {});
        Env& env = level();
        std::vector<std::string> names;
        recordStates(env, names);
        LogCapture log;
        env.think(kTalkyStep);
        EXPECT_EQ(names, (std::vector<std::string>{"intro", "talky", "displayUnlocks", "build"}));
        EXPECT_TRUE(dynamic_cast<StateBuild*>(state(env)));
        // The box template carries a focusGroup, so none in the level means no box.
        EXPECT_TRUE(env.objectsWithComponent("focusGroup").empty()) << "no talking box was made";
        if (c.logged) {
            EXPECT_TRUE(log.saw("script", c.logged));
        }
        endCurrentLevel();
    }
}

TEST_F(TalkyTest, HeadsStandByTheirSpeakerAndUnsafeOrMissingOnesAreLeftOut) {
    // Five blocks, with Nobody in the third and the fifth to check that its missing head is
    // reported once, and a name with a path in the fourth.
    writeScript("[1-1]\n-Skipper\nLeft\n-Gunner\nRight\n-Nobody\nNo head\n-../gunner\nRefused\n-Nobody\nStill none\n");
    Env& env = level();
    LogCapture log;
    env.think(kTalkyStep);
    struct Expected {
        const char* child;  // the head's name among the box's children; null: no head
        float mirror;
        Vec2 at;
    };
    // Positions are the box plus the anchor's offset: (100, 50) + (-300, 10) = (-200, 60) on the
    // left and (100, 50) + (300, 20) = (400, 70) on the right, where the mirror of -1 turns the
    // head round.
    const Expected blocks[] = {
        {"skipper", 1.0f, Vec2(-200, 60)},
        {"gunner", -1.0f, Vec2(400, 70)},
        {nullptr, 0, Vec2()},
        {nullptr, 0, Vec2()},
        {nullptr, 0, Vec2()},
    };
    for (const Expected& b : blocks) {
        ASSERT_TRUE(talky(env));
        GameObject* box = talky(env)->m_box.get();
        SCOPED_TRACE(talky(env)->m_index);
        GameObject* head = nullptr;
        for (const auto& child : box->children()) {
            // The head is the child on layer -1. The first test passes over children without a
            // render layer, for which find gives null.
            if (child->find<CoRenderLayer>() && child->find<CoRenderLayer>()->getLayer() == -1.0f) head = child.get();
        }
        if (!b.child) {
            EXPECT_EQ(head, nullptr);
        } else {
            ASSERT_TRUE(head);
            EXPECT_EQ(head, box->findChild(b.child));
            EXPECT_FALSE(head->isDead());
            EXPECT_EQ(head->co<CoRenderLayer>()->getLayerParent(), box) << "drawn beneath the box";
            const Mat3 m = head->co<CoPlacement>()->getStoredTransform();
            // Columns 0 and 1 hold the scale and column 2 the position. The right head has 0.3 *
            // -1 = -0.3 across and keeps 0.3 down, so it is mirrored and not rotated.
            EXPECT_FLOAT_EQ(m(0, 0), 0.3f * b.mirror);
            EXPECT_FLOAT_EQ(m(1, 1), 0.3f);
            EXPECT_FLOAT_EQ(m(0, 1), 0.0f);
            EXPECT_FLOAT_EQ(m(0, 2), b.at.x());
            EXPECT_FLOAT_EQ(m(1, 2), b.at.y());
        }
        // A press before the line is whole would only hurry it, and the loop would fall out of
        // step with the expected blocks.
        reveal(env);
        press();
    }
    EXPECT_TRUE(dynamic_cast<StateBuild*>(state(env)));
    int nobody = 0, refused = 0;
    for (const std::string& line : log.lines("error")) {
        nobody += line.find("/swf/ui/heads/nobody") != std::string::npos;
        refused += line.find("\"../gunner\"") != std::string::npos;
    }
    EXPECT_EQ(nobody, 1) << "a missing head is reported once";
    EXPECT_EQ(refused, 1);
    EXPECT_TRUE(log.lines("engError").empty());
}

TEST_F(TalkyTest, WithoutTheTalkingBoxTheSceneIsLeftOut) {
    m_tree.write("swf/ui/heads/objects.xml", "<gos/>");
    // The script has blocks to play, so it is the absent box alone that ends the scene.
    writeScript(kThreeBlocks);
    Env& env = level();
    LogCapture log;
    env.think(kTalkyStep);
    EXPECT_TRUE(dynamic_cast<StateBuild*>(state(env)));
    EXPECT_TRUE(log.saw("error", "/swf/ui/heads/talkingBox"));
    EXPECT_TRUE(log.lines("engError").empty());
}

TEST_F(TalkyTest, ThePostBattleSceneHandsOnToTheGame) {
    struct Case {
        const char* what;
        std::vector<std::string> beaten;
        int presses;
        const char* next;
    };
    // The 1-1end section has two blocks, hence 2 presses; with the level already beaten no box
    // appears and the press loop does not run.
    const Case cases[] = {
        {"after the first win: the scene, then the end cutscene", {}, 2, CoGame::kCutsceneLevel},
        {"after a level beaten before: straight to the level select", {"a"}, 0, CoGame::kLevelSelect},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeScript(kThreeBlocks);
        writePlayer(0, {"a"}, c.beaten);
        Env& env = level();
        env.think(kTalkyStep);  // a second visit: no pre-battle scene
        ASSERT_TRUE(dynamic_cast<StateBuild*>(state(env)));
        startPostBattleTalky(&env);
        CoGame* game = findCoGame(env);
        int presses = 0;
        // In this form the state outlives its last block, so the loop has to look at the box and
        // not only at the state.
        while (talky(env) && talky(env)->m_box && presses < 10) {
            EXPECT_FALSE(game->hasNextLevel());
            reveal(env);
            press();
            ++presses;
        }
        EXPECT_EQ(presses, c.presses);
        EXPECT_EQ(game->m_nextLevel, c.next);
        EXPECT_TRUE(talky(env)) << "the state stays while the game switches the level";
        endCurrentLevel();
    }
}

}  // namespace
