/*
 * Tests the level script parser on byte strings written in the test, then the lookup by name on
 * the English script that ships with the game. The parser tests pass their bytes through `parse`
 * and compare whole sections as one flat string from `blocksOf`, so key, text and block order are
 * checked together. A `LogCapture` lives through each test, because lines the parser leaves out
 * show up only in the "script" log channel. The last test works on global state, namely the
 * mounts, `g_config` and the loaded scripts, and so has to set these up before the first lookup.
 */
#include "engine/LevelScript.h"

#include "LogCapture.h"
#include "engine/Config.h"
#include "fs/FsTestSupport.h"
#include "fs/MountImplFopen.h"

#include <gtest/gtest.h>

namespace {

LevelScriptMap parse(const std::string& bytes) {
    LevelScriptMap scripts;
    parseLevelScripts(bytes, scripts, "test");
    return scripts;
}

// "key:text|key:text" for the blocks of a section, "" when it is missing.
std::string blocksOf(const LevelScriptMap& scripts, const std::string& name) {
    auto found = scripts.find(name);
    // A section that is absent must differ from one that exists without blocks, which gives "".
    // The table in FileForms checks both.
    if (found == scripts.end()) return "<missing>";
    std::string out;
    for (const auto& block : found->second->m_blocks) {
        if (!out.empty()) out += "|";
        out += block->m_key + ":" + block->m_text;
    }
    return out;
}

}  // namespace

TEST(ParseLevelScripts, ASectionWithMusicAndOneBlock) {
    LogCapture log;
    LevelScriptMap scripts = parse("[level1]\n=music:calm\n-Captain\nHello\nThere\n");
    ASSERT_EQ(scripts.size(), 1u);
    const LevelScript& level = *scripts.at("level1");
    EXPECT_EQ(level.m_name, "level1");
    EXPECT_EQ(level.m_music, "calm");
    EXPECT_EQ(level.m_images, "");
    // The key is written "-Captain" but stored in lower case, and each text line keeps a line
    // break at its end.
    EXPECT_EQ(blocksOf(scripts, "level1"), "captain:Hello\nThere\n");
    EXPECT_TRUE(log.lines("script").empty());
}

TEST(ParseLevelScripts, FileForms) {
    LogCapture log;
    struct Case {
        const char* bytes;
        const char* section;
        const char* blocks;
    };
    const Case cases[] = {
        {"[a]\r\n-X\r\n  one  \r\n\r\n-y\r\ntwo\r\n", "a", "x:one\n|y:two\n"},  // CRLF, trimmed, empty lines
        {"[a]\r-x\rone", "a", "x:one\n"},                                       // bare CR
        {"[empty]\n[b]\n-k\nt", "empty", ""},                                   // a section with no blocks
        {"[a]\n-k\n", "a", "k:"},                                               // a block with no text
        {"[a]\n-k\nold\n[a]\n-k\nnew", "a", "k:new\n"},                         // the later section wins
        {"[a]\nloose\n-k\nt", "a", "k:t\n"},                                    // text before any block
        {"[a]\n-k\nfirst\n[b]\nstray\n-j\nsecond", "a", "k:first\n"},           // ... is not glued to the last section
        {"[a]\n-k\nfirst\n[b]\nstray\n-j\nsecond", "b", "j:second\n"},
        {"-k\norphan\n=music:x\n[a]\n-j\nt", "a", "j:t\n"},     // lines before the first section
        {"[a]\n-k\nbad \xc0\xaf line\ngood", "a", "k:good\n"},  // invalid UTF-8 line dropped
        {"[a]\n-k\nsay $(name\n", "a", "k:say $(name\n"},       // unterminated key kept
        {"[open\n-k\nt", "open", "k:t\n"},                      // header without "]"
        {"[\n-k\nt", "", "k:t\n"},
        {"", "a", "<missing>"},
    };
    // The expected text ends in a line break even where the input does not: "[a]\r-x\rone" gives
    // "x:one\n". Only the section named in the row is compared, so the input with both [a] and [b]
    // appears twice.
    for (const Case& c : cases) {
        EXPECT_EQ(blocksOf(parse(c.bytes), c.section), c.blocks) << c.bytes;
    }
}

TEST(ParseLevelScripts, Properties) {
    LogCapture log;
    LevelScriptMap scripts =
        parse("[a]\n=images:\n=music:storm\n=other:x\n= music:no\n[b]\n=images:one, two\n=music:x\n=music:y");
    EXPECT_EQ(scripts.at("a")->m_images, "");
    // Neither the unknown property nor "= music:no", with its space after the equals sign,
    // disturbs the value set before them.
    EXPECT_EQ(scripts.at("a")->m_music, "storm");
    EXPECT_EQ(scripts.at("b")->m_images, "one, two");
    // A repeated property replaces the earlier one: x, then y, leaves y.
    EXPECT_EQ(scripts.at("b")->m_music, "y");
}

TEST(ParseLevelScripts, EveryLineLeftOutIsLogged) {
    LogCapture log;
    parse("-k\n=music:x\norphan\n[a\nloose\n-k\nbad \xff\nsay $(x\n");
    EXPECT_EQ(log.lines("script"), (std::vector<std::string>{
                                       "test line 1: block before the first section, ignored",
                                       "test line 2: property before the first section, ignored",
                                       "test line 3: text outside any block of its section, ignored",
                                       "test line 4: section name without \"]\"",
                                       "test line 5: text outside any block of its section, ignored",
                                       "test line 7: not valid UTF-8, skipped",
                                       "test line 8: \"$(\" without \")\"",
                                   }));
}

TEST_F(FsTest, TheShippedEnglishScriptLoadsOnce) {
    LogCapture log;
    fs::mount("/assets", new fs::MountImplFopen(std::string(TARNWING_SOURCE_DIR) + "/data/assets"));
    ScratchFolder settings;
    fs::mount("/config", new fs::MountImplFopen(settings.path()));
    g_config = StrongPtr<Config>(new Config("/config/config.xml"));
    g_config->setString("language", "en");
    // Forgets scripts an earlier test may have loaded, so that the first lookup below loads from
    // the mount and language set here.
    resetLevelScriptsForTests();

    LevelScript* level = findLevelScript("1-1");
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->m_music, "theme");
    EXPECT_EQ(level->m_images, "skipper, gunner");
    ASSERT_EQ(level->m_blocks.size(), 3u);
    EXPECT_EQ(level->m_blocks[0]->m_key, "skipper");
    EXPECT_EQ(level->m_blocks[0]->m_text, "Right, crew. That ship has been\nfollowing us since dawn.\n");
    LevelScript* cutscene = findLevelScript("1-1cutscene");
    ASSERT_NE(cutscene, nullptr);
    EXPECT_EQ(cutscene->m_images, "/templs/cutscenes/");
    EXPECT_EQ(cutscene->m_music, "");
    LevelScript* intro = findLevelScript("introcutscene");
    ASSERT_NE(intro, nullptr);
    ASSERT_EQ(intro->m_blocks.size(), 3u);
    EXPECT_EQ(intro->m_blocks[0]->m_key, "harbour");
    EXPECT_EQ(intro->m_blocks[2]->m_key, "pursuit");
    for (const char* name : {"1-1", "1-1end", "1-2", "1-2end", "2-1", "2-1end", "2-2", "2-2end"}) {
        LevelScript* dialogue = findLevelScript(name);
        ASSERT_NE(dialogue, nullptr) << name;
        ASSERT_FALSE(dialogue->m_blocks.empty()) << name;
        // Every speaker has a head in the sample art.
        for (const auto& block : dialogue->m_blocks) {
            EXPECT_TRUE(block->m_key == "skipper" || block->m_key == "gunner") << name << " " << block->m_key;
        }
    }
    // An unknown name gives null and logs nothing, as the exact log comparison below confirms.
    EXPECT_EQ(findLevelScript("3-1"), nullptr);
    EXPECT_EQ(findLevelScript("level1"), nullptr);
    // One line after all these lookups, hits and misses alike, shows that the file was loaded a
    // single time.
    EXPECT_EQ(log.lines("script"), (std::vector<std::string>{"loading script for first time"}));

    // The scripts are global and would otherwise stay loaded for the next test.
    resetLevelScriptsForTests();
    g_config.reset();
}
