/*
 * Builds worlds from the sample data on disk and runs them frame by frame, checking what the
 * objects do over time. The fixture mounts the data before each test and drops the mounts
 * afterwards, so buildGameWorld must be called after SetUp. Each test owns its Env and drives time
 * itself, with steps of 1/60 s.
 */
#include "flow/GameWorld.h"

#include "app/Startup.h"
#include "engine/Localize.h"

#include "fs/FileSystem.h"
#include "fs/MountImplFopen.h"
#include "object/CoPlacement.h"
#include "object/Env.h"
#include "object/GameObject.h"
#include "render/CoSpoolingText.h"
#include "render/CoTextRender.h"
#include "render/Font.h"

#include <gtest/gtest.h>

namespace {

// The game's own sample data, as the running game loads it.
class GameWorldTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::resetForTests();
        fs::mount("/objects", new fs::MountImplFopen(TARNWING_SOURCE_DIR "/data/objects"));
        fs::mount("/assets", new fs::MountImplFopen(TARNWING_SOURCE_DIR "/data/assets"));
        mountFonts();
        resetStringTableForTests();
    }
    void TearDown() override { fs::resetForTests(); }

    // Dead children can still be in the list, so they are skipped rather than trusting the list's
    // size.
    static size_t liveChildren(GameObject* o) {
        size_t n = 0;
        for (const auto& c : o->children()) n += c->isDead() ? 0 : 1;
        return n;
    }
};

TEST_F(GameWorldTest, TheStartLevelRunsFrameAfterFrame) {
    StrongPtr<Env> env = buildGameWorld();
    GameObject* level = env->findGo("/activeLevel/level");
    ASSERT_TRUE(level);
    GameObject* left = level->findChild("leftFountain");
    GameObject* right = level->findChild("rightFountain");
    ASSERT_TRUE(left && right);
    EXPECT_EQ(positionOf(right), Vec2(1260, 740));
    GameObject* lantern = env->findGo("/activeLevel/lantern");
    ASSERT_TRUE(lantern);
    EXPECT_EQ(positionOf(lantern), Vec2(1260, 680));

    const float dt = 1.0f / 60;
    size_t most = 0;
    // 600 frames are 10 s, several times the longest spark life, so the count has settled by the
    // end.
    for (int frame = 0; frame < 600; ++frame) {
        env->think(dt);
        env->stepWorlds(dt);
        env->m_time += dt;
        most = std::max(most, liveChildren(left));
    }
    // A spark every quarter second, each living 1 to 2 seconds.
    EXPECT_GE(liveChildren(left), 3u);
    // At most 2 s / 0.25 s = 8 sparks overlap, plus one at the boundary; the lower bound is 1 s /
    // 0.25 s = 4, less one.
    EXPECT_LE(most, 9u);
    EXPECT_GE(liveChildren(right), 3u);
    for (const auto& o : env->m_objects) EXPECT_FALSE(o->isDead());
    // Sparks appear where their fountain stands.
    EXPECT_EQ(positionOf(left->children().back().get()), Vec2(660, 740));
}

TEST_F(GameWorldTest, TheStartLevelShowsALabelAndSpoolsALineOfDialogue) {
    StrongPtr<Env> env = buildGameWorld();
    GameObject* welcome = env->findGo("/activeLevel/welcome");
    ASSERT_TRUE(welcome);
    CoTextRender* label = welcome->co<CoTextRender>();
    ASSERT_TRUE(label && label->getFont());
    EXPECT_EQ(localize(label->getText()), "Welcome aboard, captain!");

    GameObject* line = env->findGo("/activeLevel/dialogue.line");
    ASSERT_TRUE(line);
    CoSpoolingText* spool = line->co<CoSpoolingText>();
    CoTextRender* shown = line->co<CoTextRender>();
    ASSERT_TRUE(spool && shown && shown->getFont());
    const std::string full = spool->wrappedText();
    EXPECT_NE(full.find("Right, crew."), std::string::npos);
    EXPECT_NE(full.find('\n'), std::string::npos);  // wrapped between the markers
    const float dt = 1.0f / 60;
    // Only think runs here and the test leaves m_time alone, so the text advances by the steps
    // passed in.
    for (int frame = 0; frame < 60; ++frame) env->think(dt);
    // 20 characters a second (give or take the rounding of the steps), a prefix of the line.
    const std::string afterOneSecond = shown->getText();
    EXPECT_GE(afterOneSecond.size(), 19u);
    EXPECT_LE(afterOneSecond.size(), 20u);
    // Compares just the shown length, so a partly spooled text passes if it matches the start of
    // the wrapped line.
    EXPECT_EQ(full.compare(0, afterOneSecond.size(), afterOneSecond), 0);
    // The cap of 600 more frames, 10 s or about 200 characters, keeps a spool that never finishes
    // from hanging the test.
    for (int frame = 0; frame < 60 * 10 && !spool->m_finished; ++frame) env->think(dt);
    EXPECT_TRUE(spool->m_finished);
    EXPECT_EQ(shown->getText(), full);
}

TEST_F(GameWorldTest, AMissingLevelGivesAnEmptyWorld) {
    StrongPtr<Env> env = buildGameWorld("levels/none");
    ASSERT_TRUE(env);
    EXPECT_TRUE(env->m_objects.empty());
    // A world without objects must still get through a frame.
    env->think(1.0f / 60);
}

}  // namespace
