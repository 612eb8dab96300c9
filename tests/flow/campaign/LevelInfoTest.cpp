/*
 * Checks the campaign's level list and what one level's info answers: order, keys, index limits,
 * tiers, new pieces, production paths, and the records of starts and wins. Apart from the table of
 * keys, a test writes its level infos first, then calls freshEnv to build a world from them, and
 * asks the list or one CoLevelInfo. A second freshEnv plays the part of the next level: it builds
 * new objects from the same folders, so a start or a win seen there has been through the saved
 * file.
 */
#include "LogCapture.h"
#include "flow/campaign/CampaignTestSupport.h"

TEST_F(CampaignTest, LevelsSortByWorldThenLevelNumberAndTheStubIsMadeButNotListed) {
    // Written in the reverse of the expected order, with 1-10 among them: sorted as text, 1-10
    // would come before 1-2 and the keys would read a, c, b, d.
    writeLevelInfos(levelInfoGo("2-1", displayName("D")) + levelInfoGo("1-10", displayName("C")) +
                    levelInfoGo("1-2", displayName("B")) + levelInfoGo("1-1", displayName("A")) +
                    "<go name=\"stub\"/>");
    Env& env = freshEnv();
    EXPECT_EQ(keys(env), (std::vector<std::string>{"a", "b", "c", "d"}));
    ASSERT_TRUE(env.m_rootDir->findGo("/templs/levelInfos/stub", false, nullptr, nullptr))
        << "the stub marks the build";
    GameObject* first = levelInfoList(env)[0].get();
    EXPECT_EQ(levelInfoList(env)[0].get(), first) << "a second call in the same world keeps the objects";
    EXPECT_EQ(levelInfoList(env).size(), 4u);

    Env& next = freshEnv();
    ASSERT_EQ(keys(next).size(), 4u);
    EXPECT_NE(levelInfoList(next)[0].get(), first) << "a new world builds its own list";
    EXPECT_EQ(levelInfoList(next)[0]->getEnv(), &next);
}

TEST_F(CampaignTest, WithoutAStubTheListIsStillBuiltOncePerWorld) {
    writeLevelInfos(levelInfoGo("1-1", displayName("A")));
    Env& env = freshEnv();
    GameObject* first = levelInfoList(env).at(0).get();
    EXPECT_EQ(levelInfoList(env).at(0).get(), first);
    EXPECT_EQ(env.m_objects.size(), 2u) << "one level info and the player data, not a copy per call";
}

TEST_F(CampaignTest, LevelKeysDropWhiteSpaceAndLowerTheFirstLetter) {
    // Only the first letter that is left is lowered, after the white space has gone: tab, Ice,
    // newline, Gun gives iceGun, and the later capital stays. An empty name gives an empty key.
    const struct {
        const char* name;
        const char* key;
    } cases[] = {{"  Big Fish  ", "bigFish"}, {"Laser Boss", "laserBoss"}, {"\tIce\nGun", "iceGun"}, {"", ""}};
    for (const auto& c : cases) EXPECT_EQ(levelKeyOf(c.name), c.key) << c.name;
}

TEST_F(CampaignTest, LevelsWhoseKeyCouldNameAnotherFolderAreLeftOutWithALogLine) {
    // Two names hold path characters and one is empty, which makes the three log lines expected
    // below. Letters, digits, an underscore and a hyphen pass, so Good_One-2 keeps its place.
    writeLevelInfos(levelInfoGo("1-1", displayName("Good_One-2")) + levelInfoGo("1-2", displayName("../../x")) +
                    levelInfoGo("1-3", displayName("a/b")) + levelInfoGo("1-4", displayName("")) +
                    levelInfoGo("1-5", displayName("Last")));
    LogCapture log("error");
    Env& env = freshEnv();
    EXPECT_EQ(keys(env), (std::vector<std::string>{"good_One-2", "last"}));
    EXPECT_EQ(log.lines().size(), 3u);
    EXPECT_TRUE(log.saw("../../x"));
    EXPECT_FALSE(isSafeLevelKey("a.b"));
    // The length 3 is passed so that the string really holds the NUL byte. Built from the literal
    // alone it would end at "a", which is an accepted key.
    EXPECT_FALSE(isSafeLevelKey(std::string("a\0b", 3)));
}

TEST_F(CampaignTest, IndicesOutsideTheListAreClampedOrGiveNothing) {
    writeLevelInfos(levelInfoGo("1-1", displayName("A")) + levelInfoGo("1-2", displayName("B")));
    Env& env = freshEnv();
    // Two levels make 0 and 1 the valid indices. clampLevelIndex moves any other number to the
    // nearer end, while levelInfoAt gives null for it, so its callers have to check.
    EXPECT_EQ(clampLevelIndex(env, -7), 0);
    EXPECT_EQ(clampLevelIndex(env, 1), 1);
    EXPECT_EQ(clampLevelIndex(env, 1000), 1);
    EXPECT_EQ(levelInfoAt(env, -1), nullptr);
    EXPECT_EQ(levelInfoAt(env, 2), nullptr);
    EXPECT_EQ(levelInfoAt(env, 1)->m_levelKey, "b");
}

TEST_F(CampaignTest, TiersFollowTheThresholdsAndTheMedalIsTheLowerOne) {
    writeLevelInfos(levelInfoGo("1-1", displayName("A") +
                                           "<goldGun>2</goldGun><silverGun>4</silverGun>"
                                           "<goldMaterial>300</goldMaterial><silverMaterial>500</silverMaterial>"));
    Env& env = freshEnv();
    CoLevelInfo* level = info(env, 0);
    // Each pair is a run's number and the tier it earns: 2 for gold, 1 for silver, 0 for neither.
    // A threshold belongs to its tier, so 4 guns are still silver and 5 are not.
    const int gunTiers[][2] = {{2, 2}, {3, 1}, {4, 1}, {5, 0}};
    for (const auto& c : gunTiers) EXPECT_EQ(level->gunTier(c[0]), c[1]) << c[0] << " guns";
    const int materialTiers[][2] = {{300, 2}, {301, 1}, {500, 1}, {501, 0}};
    for (const auto& c : materialTiers) EXPECT_EQ(level->materialTier(c[0]), c[1]) << c[0] << " material";
    // Material comes first, then guns. 300 material is tier 2 but 5 guns are tier 0, so the run
    // gets 0; 301 material is tier 1 and 2 guns are tier 2, so it gets 1.
    EXPECT_EQ(level->scoreTier(300, 5), 0);
    EXPECT_EQ(level->scoreTier(301, 2), 1);
    EXPECT_EQ(level->m_tier, 0) << "never won";
}

TEST_F(CampaignTest, ANeverWonLevelStartsAtTierZeroUnlessAThresholdIsHuge) {
    // The two levels differ by one in goldGun alone, which puts the edge between 99998 and 99999.
    writeLevelInfos(
        levelInfoGo("1-1", displayName("A") + "<goldGun>99999</goldGun><goldMaterial>99999</goldMaterial>") +
        levelInfoGo("1-2", displayName("B") + "<goldGun>99998</goldGun><goldMaterial>99999</goldMaterial>"));
    Env& env = freshEnv();
    EXPECT_EQ(info(env, 0)->m_tier, 2);
    EXPECT_EQ(info(env, 1)->m_tier, 0);
}

TEST_F(CampaignTest, NewPiecesSplitAtWhiteSpaceOnce) {
    writeLevelInfos(levelInfoGo("1-1", displayName("A") + "<newPieces>cannon  wood\tballoon</newPieces>"));
    Env& env = freshEnv();
    CoLevelInfo* level = info(env, 0);
    level->parseNewPieces();
    // The second call must leave the list alone; if it split the text again, the three pieces
    // would be listed twice.
    level->parseNewPieces();
    EXPECT_EQ(level->m_pieceKeys, (std::vector<std::string>{"cannon", "wood", "balloon"}));
}

TEST_F(CampaignTest, TheProductionDirectoryIsFoundByItsKeyAtAnyDepth) {
    writeLevelInfos(levelInfoGo("1-1", displayName("Ice Gun")) + levelInfoGo("1-2", displayName("Nowhere")) +
                    levelInfoGo("1-3", displayName("Laser Boss")));
    // The key is matched against the folder name without its number, so 07_iceGun answers to
    // iceGun, while the path returned keeps the folder names as they stand on disk.
    m_tree.write("levels/spLevels/production/2_ice/07_iceGun/level/objects.xml", "<gos/>");
    m_tree.write("levels/spLevels/production/laserBoss/level/objects.xml", "<gos/>");
    Env& env = freshEnv();
    EXPECT_EQ(info(env, 0)->productionLevelPath(), "/levels/spLevels/production/2_ice/07_iceGun/");
    EXPECT_EQ(info(env, 1)->productionLevelPath(), "");
    EXPECT_EQ(info(env, 2)->productionLevelPath(), "/levels/spLevels/production/laserBoss/");
}

TEST_F(CampaignTest, StartingALevelIsRecordedOnceAndSavedAtOnce) {
    writeLevelInfos(levelInfoGo("1-1", displayName("Laser Boss")));
    Env& env = freshEnv();
    CoLevelInfo* level = info(env, 0);
    EXPECT_FALSE(level->m_started);
    level->markLevelStarted();
    level->markLevelStarted();
    EXPECT_TRUE(level->m_started);
    // m_startedBefore keeps what was true when this world was made, so the first play of a level
    // can still be told from a later one after m_started has changed.
    EXPECT_FALSE(level->m_startedBefore);
    EXPECT_EQ(findPlayerData(env)->m_startedLevels, (std::vector<std::string>{"laserBoss"}));

    // Nothing here calls savePlayerData, so the new world can only know of the start if
    // markLevelStarted saved it.
    Env& next = freshEnv();
    EXPECT_TRUE(info(next, 0)->m_started);
    EXPECT_TRUE(info(next, 0)->m_startedBefore) << "read back from the saved file";
}

TEST_F(CampaignTest, AWinRecordsTheRunAndOnlyABetterOrEqualRunReplacesIt) {
    writeLevelInfos(levelInfoGo("1-1", displayName("A") +
                                           "<goldGun>2</goldGun><silverGun>4</silverGun>"
                                           "<goldMaterial>300</goldMaterial><silverMaterial>500</silverMaterial>"));
    Env& env = freshEnv();
    CoLevelInfo* level = info(env, 0);
    CoPlayerData* data = findPlayerData(env);
    level->recordLevelWon(900, 9);  // bronze, but the first win is always recorded
    EXPECT_EQ(data->m_beatLevels, (std::vector<std::string>{"a"}));
    EXPECT_EQ(data->usedMaterialOf("a"), 900);
    EXPECT_FALSE(level->m_beaten) << "the standing found at start";

    level->recordLevelWon(250, 2);  // gold
    EXPECT_EQ(level->m_tier, 2);
    EXPECT_EQ(data->usedMaterialOf("a"), 250);

    level->recordLevelWon(400, 3);  // silver: the gold run stays, the tier shows this run
    EXPECT_EQ(level->m_tier, 1);
    EXPECT_EQ(data->usedMaterialOf("a"), 250);
    EXPECT_EQ(data->usedGunOf("a"), 2);
    // 450 and 4 are silver, the same tier m_tier shows since the run before. A comparison with
    // m_tier would take this run as equal and lose the gold one, so it has to be made with the
    // recorded run.
    level->recordLevelWon(450, 4);  // silver again: still worse than the recorded gold
    EXPECT_EQ(data->usedMaterialOf("a"), 250);
    EXPECT_EQ(data->usedGunOf("a"), 2);
    EXPECT_EQ(data->m_beatLevels, (std::vector<std::string>{"a"})) << "listed once";

    Env& next = freshEnv();
    EXPECT_EQ(info(next, 0)->m_tier, 2) << "the best run is what was saved";
    EXPECT_TRUE(info(next, 0)->m_beatenBefore);
}

TEST_F(CampaignTest, AnAttractBattleNeverMarksTheLevelStarted) {
    writeLevelInfos(levelInfoGo("1-1", displayName("Laser Boss")));
    Env& env = freshEnv();
    // The flag has to be set before the level is marked. Both the list in memory and the file are
    // checked, since a start is otherwise saved at once.
    env.findGo(kGameTempl)->co<CoGame>()->m_attract = true;
    info(env, 0)->markLevelStarted();
    EXPECT_TRUE(findPlayerData(env)->m_startedLevels.empty());
    EXPECT_EQ(savedPlayerData().find("laserBoss"), std::string::npos);
}
