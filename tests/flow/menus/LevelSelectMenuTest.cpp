// The level select over scratch folders: a small menu level with every part
// it looks up, stand-in art under "/swf", a level list and saved progress
// written by each test. The menu is built as the game builds it (a level
// environment) and driven by its thinker, the level clock and key presses.

#include "LogCapture.h"
#include "SoundRecorder.h"
#include "app/Startup.h"
#include "engine/Config.h"
#include "engine/Input.h"
#include "flow/campaign/CampaignTestSupport.h"
#include "flow/menus/CoLevelSelectMenu.h"
#include "object/CoPlacement.h"
#include "object/GoTempl.h"
#include "render/AnimPlayParams.h"
#include "render/CoAnimator.h"
#include "render/CoTextRender.h"
#include "ui/CoUiButton.h"

#include <cmath>
#include <map>
#include "TestClock.h"

namespace {

const int kRight = 275;     // "buildRight"
const int kLeftCtrl = 306;  // "cheatSelectWinLevel"

std::string at(float x, float y) {
    return "<placement><childOffset><translate>" + std::to_string(x) + ", " + std::to_string(y) +
           "</translate></childOffset></placement>";
}
std::string point(const std::string& name, float x, float y) {
    return "<go name=\"" + name + "\">" + at(x, y) + "</go>";
}
// A point that follows its parent, as attachment points of art do.
std::string follower(const std::string& name, float x, float y, const std::string& extra = "") {
    return "<go name=\"" + name + "\">" + at(x, y) + "<transformAttach><targetGo>parent</targetGo></transformAttach>" +
           extra + "</go>";
}
// It has no text of its own: what a test reads from such a label was written by the menu.
const char* const kLabel =
    "<renderLayer/><textRender><font><face>/fonts/DejaVuSans.ttf</face><size>20</size></font></textRender>";

// The wheel's centre is the origin and its radius 100 (y grows downwards):
// the selection slot is (0, 100). Guide points come down the right side and
// go up the left. `shutter` holds extra elements of the lens shutter.
std::string menuLevel(const std::string& guides, const std::string& shutter = "") {
    // The menu looks these parts up by name. They share one spot away from the wheel, since no
    // test here asks where they stand.
    std::string gears;
    for (const char* gear : {"wheelShadowBackground", "smallGear0", "smallGear1", "smallGear2", "logoGear", "bigGear0",
                             "bigGear1", "bigGear2"})
        gears += point(gear, 500, 500);
    // The template paths lead to "t/objects.xml", written by SetUp(). "attachBubbleBottom" at (0,
    // 100) is the selection slot, and "attachPaper" at (0, 400) puts the paper of the current
    // position at x = 0.
    return "<gos><go name=\"menu\"><placement/><focusGroup/><levelSelectMenu>"
           "<levelTileTempl>/t/tile</levelTileTempl><levelLockedTileTempl>/t/lockedTile</levelLockedTileTempl>"
           "<paperTempl>/t/paper</paperTempl></levelSelectMenu>" +
           point("wheel", 0, 0) + "<go name=\"goldTrack\"><placement/><renderLayer/></go>" +
           "<go name=\"housing\"><placement/>" + point("attachBubbleBottom", 0, 100) +
           follower("lenseShutter", 0, 0, shutter) + follower("magIndexLabel", 0, 0, kLabel) +
           "<go name=\"starCount\"><placement/>" + follower("label", 0, 0, kLabel) + "</go>" +
           "<go name=\"buttonGo\"><placement/><uiTarget/><uiButton/></go>" +
           "<go name=\"buttonMenu\"><placement/><uiTarget/><uiButton/>" + follower("label", 0, 0, kLabel) + "</go>" +
           gears + "</go>" + "<go name=\"bugPaths\"><placement/>" + guides + "</go>" +
           "<go name=\"paperGuard\"><placement/><renderLayer/></go>" + point("attachPaper", 0, 400) +
           "<go name=\"lenseContents\"><placement/>" + point("attachLenseMedals", 0, -50) +
           point("attachLevelArt", 0, -50) + "</go>" +
           "<go name=\"prevWorldButton\"><placement/><uiTarget/><uiButton><dragButton>true</dragButton></uiButton></go>"
           "<go name=\"nextWorldButton\"><placement/><uiTarget/><uiButton><dragButton>true</dragButton></uiButton></go>"
           "</go></gos>";
}
// Listed in the order the track runs: down the right side (r0, r1), then up the left (l0, l1). A
// test that wants one side missing passes its own points to menuLevel().
const std::string kBothSides =
    point("r0", 150, -250) + point("r1", 110, -50) + point("l0", -110, -50) + point("l1", -150, -250);

std::string art(const std::string& name, const std::string& children = "") {
    return "<go name=\"" + name + "\" instance=\"false\"><placement/><renderLayer/><transformAttach/>" + children +
           "</go>";
}

// Each test writes its level list and progress first and calls open() after, because the menu
// reads both while it is being built. m_tree and m_save come from CampaignTest.
class LevelSelectTest : public CampaignTest {
protected:
    void SetUp() override {
        CampaignTest::SetUp();
        m_config.write("config.xml", "<settings/>");
        fs::mount("/config", new fs::MountImplFopen(m_config.path()));
        mountFonts();
        g_config = new Config("/config/config.xml");
        resetInput();
        m_tree.write("levels/levelSelectMenu/objects.xml", menuLevel(kBothSides));
        // A locked tile has no label, picture or medal point, so tests ask only unlocked tiles for
        // them. "attachNext" of the paper, at 300, sets the distance from one paper to the next,
        // which the menu keeps in m_paperSpacing.
        m_tree.write("t/objects.xml",
                     "<gos>" +
                         art("tile", "<uiTarget/><uiButton/>" + follower("labelIndex", 0, 0, kLabel) +
                                         follower("worldImgAttach", 0, -10) + follower("attachMedal", 0, 10)) +
                         art("lockedTile", "<uiTarget/><uiButton/>") +
                         art("paper", follower("attachIndex", 0, 0) + follower("labelName", 0, 20, kLabel) +
                                          follower("attachNext", 300, 0) + follower("attachLevelArt", 0, -20) +
                                          point("levelArtMask", 0, 0)) +
                         "</gos>");
        // One template for each character of a level's name, "large0" to "large9" and "largedash".
        // "attachNext" at 20 is where the next glyph goes, which makes the spacing the paper test
        // measures.
        std::string glyphs;
        for (const char* g : {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "dash"})
            glyphs += art(std::string("large") + g, follower("attachNext", 20, 0));
        m_tree.write("swf/ui/levelSelect/thenumbers/objects.xml", "<gos>" + glyphs + "</gos>");
        const std::string worlds = "<gos>" + art("jungle") + art("village") + art("ice") + art("lab") + "</gos>";
        m_tree.write("swf/ui/levelSelect/lvlbugWorldImgs/objects.xml", worlds);
        m_tree.write("swf/ui/levelSelect/paperscroll/levelArt/objects.xml", worlds);
        // The templates are named by tier, so a test can read a medal from its template name.
        // "none" is a medal of its own, for a level not beaten.
        const std::string medals = "<gos>" + art("none") + art("bronze") + art("silver") + art("gold") + "</gos>";
        m_tree.write("swf/ui/levelSelect/theBigWheel/theLevelBubbles/medal/objects.xml", medals);
        m_tree.write("swf/ui/levelSelect/theBigWheel/theLenseHousing/medals/objects.xml", medals);
        m_tree.write("swf/ui/levelSelect/objects.xml",
                     "<gos><go name=\"starGateInfoBox\" instance=\"false\"><placement/>" +
                         follower("labelHint", 0, 0, kLabel) + follower("label", 0, 20, kLabel) + "</go></gos>");
        // Only l0 and l1 have files to start, so a test that calls onGo() must stand on one of
        // them or expect nothing to happen.
        for (const char* key : {"l0", "l1"}) {
            m_tree.write(std::string("levels/spLevels/production/") + key + "/level/objects.xml", "<gos/>");
            m_tree.write(std::string("levels/spLevels/production/") + key + "/playerShip/objects.xml",
                         "<gos><go name=\"ship\" instance=\"false\"><placement/></go></gos>");
        }
        m_tree.write("swf/ui/objects.xml",
                     "<gos><go name=\"buttonCheat\" instance=\"false\"><placement/><uiTarget/><uiButton/>" +
                         follower("label", 0, 0, kLabel) + "</go></gos>");
    }
    void TearDown() override {
        // The level ends first, while the folders and settings its objects were made with still
        // exist; the base then undoes its own part.
        endCurrentLevel();
        resetInput();
        g_editShipName.clear();
        CampaignTest::TearDown();
        g_config = nullptr;
    }

    // Levels "1-1", "1-2", ... with keys l0, l1, ...; `stars[i]` to enter level i (0 when missing).
    void writeLevels(int count, const std::vector<int>& stars = {}) {
        std::string gos = "<go name=\"stub\"/>";
        for (int i = 0; i < count; ++i) {
            const int need = i < int(stars.size()) ? stars[size_t(i)] : 0;
            // The key is "l" and the index whatever the name, so writeProgress() works for renamed
            // levels too. When m_names is set it must hold at least `count` names.
            gos += levelInfoGo(m_names.empty() ? "1-" + std::to_string(i + 1) : m_names[size_t(i)],
                               displayName("l" + std::to_string(i)) +
                                   "<goldGun>2</goldGun><goldMaterial>100</goldMaterial><silverGun>4</silverGun>"
                                   "<silverMaterial>200</silverMaterial><starsToEnter>" +
                                   std::to_string(need) + "</starsToEnter>");
        }
        writeLevelInfos(gos);
    }
    // Progress: level index to the tier of its beaten run.
    void writeProgress(const std::map<int, int>& beaten, int lastLevel = 0, int lastMaxLevel = 0) {
        // Indexed by tier and measured against the limits in writeLevels() (gold: 2 guns, 100
        // material; silver: 4 and 200). Tier 0 uses 9 guns and 500 material, over both limits:
        // bronze. Tier 1 uses 3 and 150, within silver only. Tier 2 uses 1 and 50, within gold.
        const int material[] = {500, 150, 50}, guns[] = {9, 3, 1};
        std::string beat, used, gun;
        for (const auto& b : beaten) {
            const std::string key = "l" + std::to_string(b.first);
            beat += "<entry>" + key + "</entry>";
            used += "<entry><key>" + key + "</key><val>" + std::to_string(material[b.second]) + "</val></entry>";
            gun += "<entry><key>" + key + "</key><val>" + std::to_string(guns[b.second]) + "</val></entry>";
        }
        m_save.write("objects/playerData/objects.xml",
                     "<gos><go name=\"playerData\"><playerData><startedLevels>" + beat +
                         "</startedLevels><beatLevels>" + beat + "</beatLevels><usedMaterial>" + used +
                         "</usedMaterial><usedGun>" + gun + "</usedGun><lastLevel>" + std::to_string(lastLevel) +
                         "</lastLevel><lastMaxLevel>" + std::to_string(lastMaxLevel) +
                         "</lastMaxLevel></playerData></go></gos>");
    }
    CoLevelSelectMenu& open() {
        // Ending the level first makes the new one load the files as they now stand, which lets a
        // test rewrite them and open the menu again.
        endCurrentLevel();
        createLevelEnv(CoGame::kLevelSelect, {}, {});
        GameObject* menu = g_currentEnv->findGo("/activeLevel/menu");
        EXPECT_NE(menu, nullptr);
        return *menu->co<CoLevelSelectMenu>();
    }
    // One frame: the thinkers, then the clock.
    static void frame(float dt = kDt) {
        // The thinkers see the time before this frame's dt is added, so a test that notes when
        // something happened reads the clock before it calls frame().
        g_currentEnv->think(dt);
        g_currentEnv->m_time += dt;
    }
    static void press(int key) {
        keyDown(key);
        updateInput();
    }
    static void release(int key) {
        keyUp(key);
        updateInput();
    }
    static std::string templName(GameObject* object) {
        GoTempl* templ = object ? object->templIfSet() : nullptr;
        // "(none)" means no object or no template; "none" without brackets is the medal template.
        return templ ? templ->m_name : std::string("(none)");
    }
    static std::string text(GameObject* object) {
        CoTextRender* t = object ? object->find<CoTextRender>() : nullptr;
        return t ? t->getText() : std::string("(none)");
    }
    static Vec2 where(GameObject* object) { return object->co<CoPlacement>()->getTransform().getPosition(); }
    // The medal bubble on a tile: its child made from a medal template.
    static std::string medalOf(GameObject* tile) {
        // The medal hangs on the tile itself, not under "attachMedal", so the direct children are
        // searched. Children not made from a template give "(none)" and are passed over.
        for (const auto& child : tile->children()) {
            const std::string name = templName(child.get());
            if (name == "none" || name == "bronze" || name == "silver" || name == "gold") return name;
        }
        return "(no medal)";
    }

    ScratchFolder m_config;
    std::vector<std::string> m_names;  ///< level template names, when not "1-1", "1-2", ...
};

TEST_F(LevelSelectTest, ProgressDecidesTheSelectableTilesStarsAndMedals) {
    struct Case {
        const char* name;
        std::map<int, int> beaten;  // level index to tier
        int lastUnlocked;
        int stars;
        std::vector<std::string> medals;  // per tile; "locked" for a locked one
    };
    // The last unlocked level is the first one not beaten, or the last of the list when there is
    // none. Stars count only up to it: in the second case the gold on level 0 gives 3, and the
    // silver on level 2 adds nothing, as that level is locked behind level 1. With all beaten it
    // is 3 + 2 + 1 + 3 = 9.
    const Case cases[] = {
        {"a new player", {}, 0, 0, {"none", "locked", "locked", "locked"}},
        {"first and third beaten, not the second", {{0, 2}, {2, 1}}, 1, 3, {"gold", "none", "locked", "locked"}},
        {"all beaten", {{0, 2}, {1, 1}, {2, 0}, {3, 2}}, 3, 9, {"gold", "silver", "bronze", "gold"}},
    };
    writeLevels(4);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeProgress(c.beaten);
        LogCapture log("levelSelect");
        CoLevelSelectMenu& menu = open();
        EXPECT_EQ(menu.m_lastUnlocked, c.lastUnlocked);
        EXPECT_EQ(menu.m_stars, c.stars);
        EXPECT_EQ(text(menu.getOwner()->findDescendant("starCount")->findChild("label")),
                  std::to_string(c.stars) + "/12");
        EXPECT_EQ(log.lines(),
                  (std::vector<std::string>{"level select: last unlocked " + std::to_string(c.lastUnlocked) + ", " +
                                            std::to_string(c.stars) + " stars"}));
        ASSERT_EQ(menu.m_tiles.size(), 4u);
        for (size_t i = 0; i < 4; ++i) {
            GameObject* tile = menu.m_tiles[i].get();
            const bool locked = c.medals[i] == "locked";
            EXPECT_EQ(templName(tile), locked ? "lockedTile" : "tile") << i;
            EXPECT_EQ(locked ? "locked" : medalOf(tile), c.medals[i]) << i;
            if (!locked) {
                EXPECT_EQ(text(tile->findChild("labelIndex")), "1-" + std::to_string(i + 1));
            }
        }
    }
}

TEST_F(LevelSelectTest, TheWheelStartsAtTheLastLevelAndTurnsToANewlyUnlockedOne) {
    struct Case {
        const char* name;
        std::map<int, int> beaten;
        int lastLevel, lastMaxLevel;
        float position, target;
        const char* saved;  // "lastLevel" in the file afterwards
    };
    // A turn is due when the last unlocked level lies past lastMaxLevel. In the second case levels
    // 0 and 1 are beaten, so level 2 is unlocked and greater than the stored 1: the wheel starts
    // at 1, aims for 2, and both values are saved as 2. In the others level 1 is the last
    // unlocked, nothing is new, and the file keeps even a lastLevel that cannot be shown.
    const Case cases[] = {
        {"nothing new", {{0, 0}}, 0, 1, 0, 0, "<lastLevel>0</lastLevel>"},
        {"a level unlocked since", {{0, 0}, {1, 0}}, 1, 1, 1, 2, "<lastLevel>2</lastLevel>"},
        {"an unlocked level", {{0, 0}}, 1, 1, 1, 1, "<lastLevel>1</lastLevel>"},
        // Go does nothing on a locked level: the wheel shows the last level it can start.
        {"an index past the list", {{0, 0}}, 99, 1, 1, 1, "<lastLevel>99</lastLevel>"},
        {"a negative index", {{0, 0}}, -5, 1, 1, 1, "<lastLevel>-5</lastLevel>"},
        {"a locked level", {{0, 0}}, 3, 1, 1, 1, "<lastLevel>3</lastLevel>"},
    };
    writeLevels(4);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeProgress(c.beaten, c.lastLevel, c.lastMaxLevel);
        CoLevelSelectMenu& menu = open();
        EXPECT_EQ(menu.m_position, c.position);
        EXPECT_EQ(menu.m_target, c.target);
        EXPECT_NE(savedPlayerData().find(c.saved), std::string::npos) << savedPlayerData();
        if (c.target != c.position) {
            EXPECT_NE(savedPlayerData().find("<lastMaxLevel>2</lastMaxLevel>"), std::string::npos);
        }
        // Where the menu turned the wheel, the progress's last level follows for its next save.
        EXPECT_EQ(findPlayerData(*g_currentEnv)->m_lastLevel, int(c.target));
        // The tile of the wheel's level sits in the selection slot, upside down.
        const Mat3 slot = menu.m_tiles[size_t(c.position)]->co<CoPlacement>()->getTransform();
        EXPECT_NEAR(slot.getPosition().x(), 0, 1e-3f);
        EXPECT_NEAR(slot.getPosition().y(), 100, 1e-3f);
        // Comparing the cosine with 1 accepts an angle of 0 and whole turns alike.
        EXPECT_NEAR(std::cos(slot.getAngle()), 1, 1e-4f);
    }
}

// A last level outside the campaign is a bad value of the progress: one
// "error" line at its file and line, however often the level select opens on
// the same file. A locked level is no fault, and says nothing.
TEST_F(LevelSelectTest, ALastLevelOutsideTheCampaignIsReportedOnce) {
    const struct {
        int lastLevel;
        const char* reported;  // empty: nothing
    } cases[] = {
        {999, "Bad value \"999\" of lastLevel: expected a level from 0 to 3; the level select shows 1"},
        {-5, "Bad value \"-5\" of lastLevel: expected a level from 0 to 3; the level select shows 1"},
        {2, ""},
        {1, ""},
    };
    writeLevels(4);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lastLevel);
        // Level 0 is beaten, so level 1 is the last unlocked: the 1 the messages end in. Level 2
        // is locked but lies within 0 to 3, so it is no bad value.
        writeProgress({{0, 0}}, c.lastLevel, 1);
        LogCapture log("error");
        open();
        open();
        if (!*c.reported) {
            EXPECT_EQ(log.lines(), std::vector<std::string>{});
            continue;
        }
        ASSERT_EQ(log.lines().size(), 1u) << "once while the file stays as it is";
        EXPECT_NE(log.lines()[0].find(c.reported), std::string::npos) << log.lines()[0];
        EXPECT_NE(log.lines()[0].find("playerData/objects.xml:1: "), std::string::npos) << log.lines()[0];
    }
}

TEST_F(LevelSelectTest, PapersSpellTheLevelAndShowOnlyAroundThePosition) {
    // Names from several worlds; the last one, with a two-digit world, is the paper examined. Only
    // the names change, the keys remain l0 to l5.
    m_names = {"1-1", "1-2", "2-1", "4-1", "5-7", "10-2"};
    writeLevels(6);
    writeProgress({});
    CoLevelSelectMenu& menu = open();
    ASSERT_EQ(menu.m_papers.size(), 6u);
    GameObject* paper = menu.m_papers[5].get();
    EXPECT_EQ(text(paper->findChild("labelName")), "$(levelName10-2)");
    GameObject* index = paper->findChild("attachIndex");
    std::vector<std::string> glyphs;
    for (const auto& child : index->children()) glyphs.push_back(templName(child.get()));
    EXPECT_EQ(glyphs, (std::vector<std::string>{"large1", "large0", "largedash", "large2"}));
    // Four glyphs 20 apart, centred under the anchor.
    EXPECT_NEAR(where(index->children()[0].get()).x() - where(index).x(), -40, 1e-3f);
    // Four glyphs of 20 take up 80, so the first stands at -40 and the last at -40 + 3 * 20 = 20.
    EXPECT_NEAR(where(index->children()[3].get()).x() - where(index).x(), 20, 1e-3f);
    EXPECT_EQ(menu.m_paperSpacing, 300);

    struct Case {
        float position;
        std::vector<bool> shown;
    };
    // A paper shows while it is within one level of the position. At 2.5 papers 2 and 3 are half a
    // level off, while 1 and 4 are one and a half off and hidden; at 2.0 papers 1 and 3 are
    // exactly one off and still show.
    const Case cases[] = {{2.5f, {false, false, true, true, false, false}},
                          {2.0f, {false, true, true, true, false, false}},
                          {0.0f, {true, true, false, false, false, false}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        // moveWheel() takes a distance, so the place wanted is given as its difference from the
        // present position. At 2.5 paper 2 then stands at (2 - 2.5) * 300 = -150.
        menu.moveWheel(c.position - menu.m_position);
        std::vector<bool> shown;
        for (const auto& p : menu.m_papers) shown.push_back(p->isActive());
        EXPECT_EQ(shown, c.shown);
        // The paper of the position stands at "attachPaper".
        EXPECT_NEAR(where(menu.m_papers[2].get()).x(), (2 - c.position) * 300, 1e-3f);
    }
}

TEST_F(LevelSelectTest, MoveWheelKeepsThePositionOnTheLevels) {
    writeLevels(5);
    writeProgress({});
    CoLevelSelectMenu& menu = open();
    struct Case {
        float from, delta, to;
    };
    // Five levels allow 0 to 4: 2 - 7 stops at 0, 2 + 9 at 4, and 1 + 1.5 rests between two levels
    // at 2.5. Only level 0 is unlocked, so locks do not limit moveWheel() as they limit the steps
    // by key.
    const Case cases[] = {{2, -7, 0}, {2, 9, 4}, {0, -0.5f, 0}, {4, 0.25f, 4}, {1, 1.5f, 2.5f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " + " + std::to_string(c.delta));
        menu.m_position = c.from;
        menu.moveWheel(c.delta);
        EXPECT_EQ(menu.m_position, c.to);
    }
    // Every tile keeps its spacing along the track: at position 1 tile 1 is in the slot.
    menu.m_position = 0;
    menu.moveWheel(1);
    EXPECT_NEAR((where(menu.m_tiles[1].get()) - Vec2(0, 100)).length(), 0, 1e-3f);
    // A neighbour well away from the slot rules out that the tiles were all put in one place.
    EXPECT_GT((where(menu.m_tiles[0].get()) - Vec2(0, 100)).length(), 50);
}

TEST_F(LevelSelectTest, GuidePointsMissingOnOneSideAreLoggedAndTheMenuStillWorks) {
    // One guide point on the right only, then one on the left only. The track must still have a
    // length and bring each tile to the slot.
    for (const std::string& guides : {point("r", 150, -250), point("l", -150, -250)}) {
        m_tree.write("levels/levelSelectMenu/objects.xml", menuLevel(guides));
        writeLevels(3);
        writeProgress({{0, 0}, {1, 0}});
        LogCapture log("error");
        CoLevelSelectMenu& menu = open();
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_NE(log.lines()[0].find("no guide point"), std::string::npos) << log.lines()[0];
        EXPECT_GT(menu.m_pathLength, 0);
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            menu.moveWheel(float(i) - menu.m_position);
            EXPECT_NEAR((where(menu.m_tiles[size_t(i)].get()) - Vec2(0, 100)).length(), 0, 1e-3f);
        }
    }
}

// World numbers outside 1 to 4 have no picture: the data is wrong, the menu still works.
TEST_F(LevelSelectTest, ALevelInAWorldWithoutAPictureIsLoggedAndShowsNone) {
    m_names = {"1-1", "7-1"};
    writeLevels(2);
    // The wheel opens on level 1, the one in world 7, and has nothing newly unlocked to turn to,
    // so a single frame is enough for the lens to open.
    writeProgress({{0, 0}}, 1, 1);
    LogCapture log("error");
    CoLevelSelectMenu& menu = open();
    frame();
    size_t told = 0;
    for (const std::string& line : log.lines())
        if (line.find("level 7-1 is in no world with a picture") != std::string::npos) ++told;
    EXPECT_EQ(told, 2u) << "once for its tile, once for the lens";
    auto pictures = [](GameObject* tile) {
        int count = 0;
        for (const auto& child : tile->children())
            if (templName(child.get()) == "jungle") ++count;
        return count;
    };
    EXPECT_EQ(pictures(menu.m_tiles[0].get()), 1);
    EXPECT_EQ(pictures(menu.m_tiles[1].get()), 0);
    EXPECT_TRUE(menu.m_lensOpen) << "the lens opens on it all the same";
    EXPECT_TRUE(menu.m_lensMedal);
    EXPECT_FALSE(menu.m_lensArt);
    EXPECT_EQ(templName(menu.m_papers[1]->findChild("attachLevelArt")->children().at(0).get()), "lab")
        << "the papers' art falls back to the lab";
}

TEST_F(LevelSelectTest, StepsStopAtTheLastSelectableLevelAndTheWorldButtonsFollow) {
    writeLevels(4);
    // Levels 0 and 1 are beaten, so 2 is the last selectable, and a lastMaxLevel of 2 keeps the
    // wheel from turning by itself on opening.
    writeProgress({{0, 0}, {1, 0}}, 0, 2);
    CoLevelSelectMenu& menu = open();
    GameObject* prev = menu.getOwner()->findChild("prevWorldButton");
    GameObject* next = menu.getOwner()->findChild("nextWorldButton");
    frame();
    EXPECT_FALSE(prev->isActive());
    EXPECT_TRUE(next->isActive());
    // Three presses where there is room for two steps; each key is released at once, so no repeat
    // comes in.
    for (int i = 0; i < 3; ++i) {
        press(kRight);
        release(kRight);
    }
    EXPECT_EQ(menu.m_target, 2) << "the last selectable level";
    for (int i = 0; i < 120; ++i) frame();
    EXPECT_EQ(menu.m_position, 2);
    EXPECT_TRUE(prev->isActive());
    EXPECT_FALSE(next->isActive());
    // The world buttons step like keys; a locked tile's click does nothing.
    prev->co<CoUiButton>()->m_clickEvent->fire();
    // The release ends the hold that the click began; without it the button would go on stepping
    // like a held key.
    prev->co<CoUiButton>()->m_releaseEvent->fire();
    EXPECT_EQ(menu.m_target, 1);
    menu.m_tiles[3]->co<CoUiButton>()->m_clickEvent->fire();
    EXPECT_EQ(menu.m_target, 1);
    menu.m_tiles[0]->co<CoUiButton>()->m_clickEvent->fire();
    EXPECT_EQ(menu.m_target, 0) << "a selectable tile's click turns the wheel to it";
}

TEST_F(LevelSelectTest, AHeldDirectionStepsAtOnceAfterAPauseThenSteadily) {
    writeLevels(7);
    // Five beaten levels of seven unlock index 5. With lastMaxLevel left at 0 the menu turns there
    // by itself on opening, which setting m_target and m_position directly takes back.
    writeProgress({{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}});
    CoLevelSelectMenu& menu = open();
    ASSERT_EQ(menu.m_lastUnlocked, 5);
    menu.m_target = menu.m_position = 0;
    frame();
    const float pressedAt = g_currentEnv->m_time;
    press(kRight);
    // The press itself makes the first step, before any frame, so it is recorded at time 0.
    std::vector<std::pair<float, int>> steps = {{0.0f, int(menu.m_target)}};
    for (int i = 0; i < 120; ++i) {
        const int before = int(menu.m_target);
        const float now = g_currentEnv->m_time - pressedAt;
        frame();
        if (int(menu.m_target) != before) steps.emplace_back(now, int(menu.m_target));
    }
    release(kRight);
    // Each repeat comes at the first frame past its due time, counted from
    // the step before it.
    ASSERT_EQ(steps.size(), 5u) << "steps to 5, the last selectable level";
    for (size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(steps[i].second, int(i) + 1);
        if (i == 0) continue;
        const float wait = steps[i].first - steps[i - 1].first;
        // The first repeat waits kFirstRepeat after the press, the later ones kRepeat after the
        // step before. A repeat can come only on a frame, so it may be up to one kDt late; the
        // 1e-4 covers rounding.
        const float due = i == 1 ? CoLevelSelectMenu::kFirstRepeat : CoLevelSelectMenu::kRepeat;
        EXPECT_GT(wait + 1e-4f, due);
        EXPECT_LE(wait, due + kDt + 1e-4f);
    }
    frame();
    EXPECT_EQ(menu.m_heldDirection, 0) << "released";
}

TEST_F(LevelSelectTest, TheWheelEasesFastWhileFarAndLandsExactly) {
    writeLevels(5);
    writeProgress({{0, 0}, {1, 0}, {2, 0}, {3, 0}});
    CoLevelSelectMenu& menu = open();
    // Opening set the wheel turning to a newly unlocked level; this puts it at rest on level 0
    // before the turn under test.
    menu.m_target = menu.m_position = 0;
    menu.setTarget(3);
    SoundRecorder sounds;
    frame();
    EXPECT_NEAR(menu.m_position, 15 * kDt, 1e-5f) << "three levels away: 15 levels a second";
    float last = menu.m_position;
    int frames = 1;
    // The limit of 600 ends the loop if the wheel never lands; the check after it then fails.
    for (; frames < 600 && menu.m_position != menu.m_target; ++frames) {
        frame();
        const float step = menu.m_position - last;
        // `last` is still the position before this frame, so the question is whether the whole
        // step was made within one level of the target. The step may be shorter than 5 * kDt,
        // because the final one is cut to land exactly.
        if (menu.m_target - last < 1) {
            EXPECT_LE(step, 5 * kDt + 1e-5f) << "within the last level: 5 a second";
        }
        EXPECT_GT(step, 0);
        last = menu.m_position;
    }
    EXPECT_EQ(menu.m_position, 3.0f) << "exactly on the target";
    EXPECT_LT(frames, 60);
    EXPECT_EQ(sounds.count("levelSelectRotateLoop"), 1);
    frame();
    EXPECT_TRUE(menu.m_lensOpen);
    EXPECT_EQ(sounds.count("levelSelectOpen"), 1);
    // Level 3 is named "1-4", was beaten at tier 0 and lies in world 1: hence the label, the
    // bronze medal and the jungle picture.
    EXPECT_EQ(text(menu.getOwner()->findDescendant("magIndexLabel")), "1-4");
    ASSERT_TRUE(menu.m_lensMedal);
    EXPECT_EQ(templName(menu.m_lensMedal.get()), "bronze");
    ASSERT_TRUE(menu.m_lensArt);
    EXPECT_EQ(templName(menu.m_lensArt.get()), "jungle");
}

// Stands in for the shutter's art: keeps every request it is given.
struct ShutterRecorder {
    std::vector<StrongPtr<AnimPlayParams>> requests;
    void playAnim(AnimPlayParams* p) { requests.push_back(StrongPtr<AnimPlayParams>(p)); }
    // Saying that nothing is playing and that any name exists leaves the menu free to send its
    // requests whatever went before.
    AnimPlayParams* currentAnim() const { return nullptr; }
    bool hasAnim(const std::string&) const { return true; }
};

// The shutter's art has one animation, "close": shutting plays it forwards,
// quickly; opening plays it backwards at its own pace, once each.
TEST_F(LevelSelectTest, TheLensShutterClosesForwardsAndOpensInReverse) {
    // The usual level has a shutter without an animator; this one needs it to plug the recorder
    // into.
    m_tree.write("levels/levelSelectMenu/objects.xml", menuLevel(kBothSides, "<animator/>"));
    writeLevels(2);
    writeProgress({{0, 0}});
    CoLevelSelectMenu& menu = open();
    EXPECT_FALSE(menu.m_lensOpen) << "the menu starts with the lens shut";
    ShutterRecorder shutter;
    menu.getOwner()->findDescendant("lenseShutter")->co<CoAnimator>()->setSource(&shutter);
    struct Want {
        bool open;
        bool reverse;
        float speed;
    };
    auto expectLast = [&](const Want& want) {
        EXPECT_EQ(menu.m_lensOpen, want.open);
        ASSERT_FALSE(shutter.requests.empty());
        const AnimPlayParams& request = *shutter.requests.back();
        EXPECT_EQ(request.m_name, "close");
        EXPECT_EQ(request.m_reverse, want.reverse);
        EXPECT_EQ(request.m_speed, want.speed);
        EXPECT_TRUE(request.m_loopSet && !request.m_loop) << "played once";
    };
    // Level 1 is newly unlocked, so the menu opened with the wheel aimed at it; this keeps the
    // wheel on level 0.
    menu.setTarget(0);
    for (int i = 0; i < 120 && menu.m_position != menu.m_target; ++i) frame();
    frame();
    {
        SCOPED_TRACE("at rest on a level the lens opens");
        expectLast(Want{true, true, 1.0f});
    }
    menu.setTarget(1);
    frame();
    {
        SCOPED_TRACE("turning shuts it");
        expectLast(Want{false, false, 3.0f});
    }
    // Two requests in all, one for each change of the lens.
    EXPECT_EQ(shutter.requests.size(), 2u);
}

TEST_F(LevelSelectTest, TooFewStarsShowTheGateKeepTheLensShutAndGoDoesNothing) {
    writeLevels(4, {0, 0, 5, 0});
    writeProgress({{0, 1}, {1, 0}, {2, 0}});  // 2 + 1 + 1 = 4 stars
    CoLevelSelectMenu& menu = open();
    ASSERT_EQ(menu.m_stars, 4);
    // Level 2 needs 5 stars and there are 4. It is beaten and unlocked, so only the gate can stop
    // Go.
    menu.setTarget(2);
    for (int i = 0; i < 120 && menu.m_position != menu.m_target; ++i) frame();
    frame();
    ASSERT_TRUE(menu.m_starGateBox);
    EXPECT_FALSE(menu.m_lensOpen);
    CoTextRender* stars = menu.m_starGateBox->findDescendant("label")->co<CoTextRender>();
    EXPECT_EQ(stars->getText(), "$(stargateStars)");
    // The number travels as a key of the text beside the string's own key, so it has to be asked
    // for apart from getText().
    EXPECT_EQ(stars->textKey("stars"), "5") << "the string names the stars needed";
    EXPECT_EQ(text(menu.m_starGateBox->findDescendant("labelHint")), "$(stargateMessage)");
    menu.onGo();
    EXPECT_FALSE(findCoGame(*g_currentEnv)->hasNextLevel()) << "the gate holds";
    // Turning away takes the box down; the next level opens the lens.
    GameObject* box = menu.m_starGateBox.get();
    menu.setTarget(1);
    frame();
    EXPECT_TRUE(box->isDead());
    EXPECT_FALSE(menu.m_starGateBox);
    for (int i = 0; i < 120 && menu.m_position != menu.m_target; ++i) frame();
    frame();
    EXPECT_TRUE(menu.m_lensOpen);
    menu.onGo();
    EXPECT_NE(findCoGame(*g_currentEnv)->m_nextLevel.find("l1/level"), std::string::npos) << "enough stars";
}

// "cheatSelectWinLevel" is left Ctrl, which players also hold for other
// things: it records a win only with cheats on.
TEST_F(LevelSelectTest, GoWithTheWinKeyRecordsAWinOnlyWithCheats) {
    struct Case {
        bool cheats;
        bool won;
        size_t cheatButtons;
    };
    for (const Case& c : {Case{false, false, 0}, Case{true, true, 2}}) {
        SCOPED_TRACE(c.cheats);
        // Set before open(), since the cheat buttons are counted as soon as the menu is built.
        g_config->setBool("cheats", c.cheats);
        writeLevels(3);
        writeProgress({});
        CoLevelSelectMenu& menu = open();
        size_t buttons = 0;
        for (const auto& child : menu.getOwner()->children())
            if (templName(child.get()) == "buttonCheat") ++buttons;
        EXPECT_EQ(buttons, c.cheatButtons);
        press(kLeftCtrl);
        menu.onGo();
        release(kLeftCtrl);
        // The search for l0 starts at "<beatLevels>" because the list of started levels can hold
        // the same entry.
        EXPECT_EQ(savedPlayerData().find("<beatLevels>") != std::string::npos &&
                      savedPlayerData().find("<entry>l0</entry>", savedPlayerData().find("<beatLevels>")) !=
                          std::string::npos,
                  c.won)
            << savedPlayerData();
        ASSERT_TRUE(findCoGame(*g_currentEnv)->hasNextLevel());
        // A recorded win leads back to the level select; without cheats the same call starts the
        // level itself.
        EXPECT_EQ(findCoGame(*g_currentEnv)->m_nextLevel == CoGame::kLevelSelect, c.won);
    }
}

TEST_F(LevelSelectTest, ZipWorldMovesToTheNearestLevelOfTheNextWorld) {
    m_names = {"1-1", "1-2", "1-3", "2-1", "2-2", "3-1"};
    writeLevels(6);
    writeProgress({{0, 0}, {1, 0}, {2, 0}, {3, 0}});
    CoLevelSelectMenu& menu = open();
    struct Case {
        float from;
        int direction;
        float to;
    };
    // Level 4 is the last selectable. From 0 the next world begins at 3. From 3 it would be "3-1"
    // at 5, which is locked, so the wheel stops at 4. Back from 4 the nearest level of world 1 is
    // its last, 2. From 1 there is no world before, and the wheel goes to 0.
    const Case cases[] = {{0, 1, 3}, {3, 1, 4}, {4, -1, 2}, {1, -1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " " + std::to_string(c.direction));
        // Only the target is set: zipWorld() counts from where the wheel is heading, not from
        // m_position.
        menu.m_target = c.from;
        menu.zipWorld(c.direction);
        EXPECT_EQ(menu.m_target, c.to);
    }
}

}  // namespace
