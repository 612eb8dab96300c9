// The tutorials: when they start and stop, and each chain moving on as the
// player acts, in a temporary tree: the ship test templates, small popups
// under "/templs/tutorial", a builder made when the test wants one (held
// still: the test sets what it hovers and describes), a left bar with its
// trays, entries and resource display, the HUD anchors beside it, a camera
// whose right-hand enemy indicator the test sets, and the two ships.

#include "LogCapture.h"
#include "builder/CoShipBuilder.h"
#include "builder/CoTargetFlag.h"
#include "builder/hud/CoTutorialBox.h"
#include "flow/camera/CoCamera.h"
#include "flow/campaign/CoLevelInfo.h"
#include "flow/campaign/CoLevelLogic.h"
#include "flow/director/CoDirector.h"
#include "flow/tutorial/CoTutorial.h"
#include "flow/tutorial/TutorialState.h"
#include "fs/FileSystem.h"
#include "fs/FsTestSupport.h"
#include "fs/MountImplFopen.h"
#include "object/CoPlacement.h"
#include "object/Env.h"
#include "object/EnvDir.h"
#include "object/GoTempl.h"
#include "object/TemplDir.h"
#include "physics/WoPhysical.h"
#include "swf/CoSwfRender.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>
#include "TestClock.h"

namespace {

const char* const kPopupNames[] = {
    "firstLevelIntro",  "firstLevelGunGui",   "aimShipArrow", "aimPiece",       "materialIntro", "materialPiece",
    "materialPieceTip", "materialSelectGuns", "materialGun",  "materialGunTip", "tierIntro",     "tierTip",
};

// Every popup: a 200 x 100 text area with a margin of 10, and its outline.
std::string popupTemplates() {
    std::string gos;
    for (const char* name : kPopupNames) {
        gos += std::string("<go name=\"") + name +
               "\" instance=\"false\"><placement><spaceName>ui</spaceName></placement><shapeSource/>"
               "<tutorialBox><width>200</width><height>100</height><margin>10</margin></tutorialBox>"
               "<go name=\"outline\"><placement><spaceName>ui</spaceName></placement><shapeSource/></go></go>";
    }
    return "<gos>" + gos + "</gos>";
}

std::string uiObject(const std::string& name, float x, float y, const std::string& inside = "") {
    return "<go name=\"" + name + "\"><placement><spaceName>ui</spaceName><childOffset><translate>" +
           std::to_string(x) + ", " + std::to_string(y) + "</translate></childOffset></placement>" + inside + "</go>";
}

std::string trayEntry(const std::string& name, const std::string& piece, float x, float y) {
    return uiObject(name, x, y, "<builderTrayPiece><pieceTempl>/" + piece + "</pieceTempl></builderTrayPiece>");
}

// The builder's interface: the left bar with its gun tray (a cannon entry
// first, then the pea gun), tab, slot bulb and resource display, and the
// three anchors beside it.
std::string hud(bool anchors = true, bool leftBar = true) {
    std::string bar = uiObject(
        "leftBar", 0, 0,
        "<builderLeftBar/>" +
            uiObject(
                "trays", 0, 0,
                uiObject("pieceTrayGun", 100, 300,
                         trayEntry("entry0", "cannonLv0", 100, 400) + trayEntry("entry1", "peaGunLv0", 100, 500))) +
            uiObject("tabGun", 60, 200) + uiObject("attachBulb00", 120, 100) + uiObject("resourceDisplay", 100, 900));
    return uiObject("hud", 0, 0,
                    (leftBar ? bar : std::string()) +
                        (anchors ? uiObject("topCenter", 960, 0) + uiObject("centerCenter", 960, 540) +
                                       uiObject("bottomRight", 1920, 1080)
                                 : std::string()));
}

// A 40 x 40 plate of the ship at the offset.
std::string plate(const std::string& name, float x, float y) {
    return "<go name=\"" + name + "\" templs=\"/plate\"><placement><childOffset><translate>" + std::to_string(x) +
           ", " + std::to_string(y) + "</translate></childOffset></placement></go>";
}

std::string ships(bool enemyPieces = true) {
    return "<go name=\"ship\"><placement><transform><translate>600, 600</translate></transform></placement><ship/>" +
           plate("core", 0, 0) + "</go>" +
           "<go name=\"enemyShip000\"><placement><transform><translate>1400, 600</translate></transform></placement>"
           "<ship/>" +
           plate("core", 0, 0) + (enemyPieces ? plate("name1096", -40, 0) + plate("piece352", 40, 0) : std::string()) +
           "</go>";
}

// The level's objects beside the ships and the interface: the templates the
// test makes, the held director, camera and level logic.
std::string levelBase() {
    return "<go name=\"peaGunLv0\" instance=\"false\"/><go name=\"cannonLv0\" instance=\"false\"/>"
           "<go name=\"builderT\" instance=\"false\"><shipBuilder/></go>"
           "<go name=\"explosiveGun\" templs=\"/gunPlate\" instance=\"false\">"
           "<gun><hintDamageType>explosive</hintDamageType></gun></go>"
           "<go name=\"fireGun\" templs=\"/gunPlate\" instance=\"false\">"
           "<gun><hintDamageType>fire</hintDamageType></gun></go>"
           "<go name=\"flagT\" instance=\"false\"><placement/><targetFlag/></go>"
           "<go name=\"director\"><director/></go><go name=\"levelCamera\"><camera/></go>"
           "<go name=\"levelLogic\"><levelLogic/></go>" +
           uiObject("indicator", 1800, 540) + "<go name=\"holder\"/>";
}

struct TutorialLevel {
    LogCapture log{"", true};
    ScratchFolder scratch;
    StrongPtr<TemplDir> templates;
    StrongPtr<Env> env;
    StrongPtr<GameObject> tutorialObject;
    CoDirector* director = nullptr;
    CoCamera* camera = nullptr;

    // The ships stand in the level's own folder, "/activeLevel" as the game names it.
    explicit TutorialLevel(const std::string& interface = hud(), const std::string& shipGos = ships()) {
        fs::resetForTests();
        std::filesystem::copy(TARNWING_TEST_DATA "/ship", scratch.path(), std::filesystem::copy_options::recursive);
        scratch.write("templs/tutorial/objects.xml", popupTemplates());
        scratch.write("level.xml", "<gos>" + levelBase() + interface + "</gos>");
        scratch.write("lvl/objects.xml", "<gos>" + shipGos + "</gos>");
        fs::mount("/objects", new fs::MountImplFopen(scratch.path()));
        templates = new TemplDir;
        templates->open("/objects/");
        env = new Env(templates.get());
        env->findGo("/settings");
        WoPhysical::of(*env)->setGravity(Vec2(0, 0));
        env->m_rootDir->alias("/activeLevel", "/lvl");
        env->m_rootDir->populate();
        env->findDir("/activeLevel")->populate();
        // Held still: the test moves them on.
        for (const char* name : {"/director", "/levelCamera", "/levelLogic"}) env->findGo(name)->setActive(false);
        director = env->findGo("/director")->co<CoDirector>();
        camera = env->findGo("/levelCamera")->co<CoCamera>();
        camera->m_rightIndicator = env->findGo("/indicator");
    }
    ~TutorialLevel() {
        tutorialObject = nullptr;
        env->destroyAllObjects();
        fs::resetForTests();
    }

    GameObject* go(const std::string& path) { return env->findGo(path); }
    GameObject* bar(const char* name) { return go("/hud")->findDescendant(name); }

    // The tutorial, made and started under "/holder".
    CoTutorial* startTutorial(const std::string& name) {
        tutorialObject = new GameObject;
        tutorialObject->m_envDir = env->m_rootDir;
        StrongPtr<CoTutorial> made(new CoTutorial);
        made->m_tutorialName = name;
        tutorialObject->setComponent(CoTutorial::typeName(), made.get());
        GameObject* holder = go("/holder");
        tutorialObject->setParent(holder);
        holder->addChild(tutorialObject.get());
        tutorialObject->start();
        return made.get();
    }
    CoTutorial* tutorial() { return tutorialObject->find<CoTutorial>(); }

    // The builder, held still; it edits the player's ship.
    CoShipBuilder* makeBuilder() {
        StrongPtr<GameObject> made = env->findTempl("/builderT")->create(go("/holder"), true);
        made->setActive(false);
        CoShipBuilder* builder = made->co<CoShipBuilder>();
        builder->m_ship = go("/activeLevel/ship");
        builder->m_infoBox = nullptr;
        return builder;
    }
    CoShipBuilder* builder() { return CoShipBuilder::find(env.get()); }

    // A started "ui" object at the point, a named child of the parent when given.
    StrongPtr<GameObject> uiMade(GameObject* parent, const std::string& name, const Vec2& at) {
        StrongPtr<GameObject> made(new GameObject);
        made->m_envDir = env->m_rootDir;
        StrongPtr<CoPlacement> placement(new CoPlacement);
        placement->m_spaceName = "ui";
        placement->setTransform(Mat3::translation(at));
        made->setComponent(CoPlacement::typeName(), placement.get());
        if (parent) {
            made->setParent(parent);
            parent->addChild(made.get());
            parent->nameChild(name, made.get());
        }
        made->start();
        return made;
    }
    // A tooltip of the builder: a "ui" object with the named children.
    StrongPtr<GameObject> tooltip(std::initializer_list<const char*> children) {
        StrongPtr<GameObject> tip = uiMade(nullptr, "tip", Vec2(1640, 130));
        float x = 1500;
        for (const char* c : children) uiMade(tip.get(), c, Vec2(x += 60, 150));
        return tip;
    }

    GameObject* addGun(const char* templ) { return env->findTempl(templ)->create(go("/activeLevel/ship"), true).get(); }

    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            env->think(kDt);
            env->m_time += kDt;
        }
    }

    // The template names of the tutorial's live popups.
    std::vector<std::string> popups() {
        std::vector<std::string> out;
        if (!tutorialObject) return out;
        for (const StrongPtr<GameObject>& child : tutorialObject->children()) {
            if (isLiveObject(child.get()) && child->find<CoTutorialBox>()) {
                const std::string path = templPathOf(child.get());
                out.push_back(path.substr(path.rfind('/') + 1));
            }
        }
        return out;
    }
    CoTutorialBox* popupBox() {
        for (const StrongPtr<GameObject>& child : tutorialObject->children())
            if (isLiveObject(child.get())) return child->find<CoTutorialBox>();
        return nullptr;
    }
    std::vector<GameObject*> popupTargets() {
        std::vector<GameObject*> out;
        if (CoTutorialBox* box = popupBox())
            for (const StrongPtr<GameObject>& t : box->m_targets) out.push_back(t.get());
        return out;
    }
    Vec2 popupAt() { return popupBox()->getOwner()->co<CoPlacement>()->getTransform().getPosition(); }
    int count(const std::string& channel, const std::string& text) {
        int n = 0;
        for (const std::string& line : log.lines(channel)) n += line.find(text) != std::string::npos;
        return n;
    }
};

using Names = std::vector<std::string>;

}  // namespace

TEST(CoTutorial, ALevelBeatenBeforeShowsNone) {
    for (bool beaten : {false, true}) {
        TutorialLevel level;
        StrongPtr<GameObject> info(new GameObject);
        CoLevelInfo* levelInfo = new CoLevelInfo;
        info->setComponent(CoLevelInfo::typeName(), levelInfo);
        levelInfo->m_beatenBefore = beaten;
        level.go("/levelLogic")->co<CoLevelLogic>()->m_level = info;
        level.makeBuilder();
        level.startTutorial("firstLevel");
        EXPECT_EQ(level.tutorialObject->isDead(), beaten);
        level.frames(2);
        EXPECT_EQ(level.popups(), beaten ? Names{} : Names{"firstLevelIntro"});
        level.go("/levelLogic")->co<CoLevelLogic>()->m_level = nullptr;
    }
}

TEST(CoTutorial, NothingBeforeTheBuilderAndTheFirstPopupInItsFirstFrame) {
    TutorialLevel level;
    level.startTutorial("firstLevel");
    level.frames(5);
    EXPECT_EQ(level.popups(), Names{});
    EXPECT_FALSE(level.tutorial()->m_state);
    level.makeBuilder();
    level.frames(1);
    EXPECT_EQ(level.popups(), Names{"firstLevelIntro"});
    // It points at the pea gun's tray entry (the second) and stands by it:
    // centre 640 to the right, bottom edge level with it.
    GameObject* entry = level.bar("entry1");
    EXPECT_EQ(level.popupTargets(), std::vector<GameObject*>{entry});
    const Vec2 entryAt = positionOf(entry);
    const Vec2 at = level.popupAt();
    EXPECT_FLOAT_EQ(at.x() + 100, entryAt.x() + 640);
    EXPECT_FLOAT_EQ(at.y() + 110, entryAt.y());
}

TEST(CoTutorial, TheFirstStatesTestRunsInTheFrameThatShowsIt) {
    TutorialLevel level;
    level.startTutorial("firstLevel");
    level.addGun("/fireGun");
    level.makeBuilder();
    level.frames(1);
    // Shown and taken away in the same update; the next state follows.
    EXPECT_EQ(level.popups(), Names{});
    EXPECT_TRUE(level.tutorial()->m_nextState);
    level.frames(1);
    EXPECT_EQ(level.popups(), Names{"firstLevelGunGui"});
}

TEST(CoTutorial, FirstLevelMovesOnWhenAGunIsPlaced) {
    TutorialLevel level;
    level.startTutorial("firstLevel");
    level.makeBuilder();
    level.frames(10);
    EXPECT_EQ(level.popups(), Names{"firstLevelIntro"});
    level.addGun("/fireGun");
    level.frames(1);
    EXPECT_EQ(level.popups(), Names{});
    level.frames(1);
    EXPECT_EQ(level.popups(), Names{"firstLevelGunGui"});
    EXPECT_EQ(level.popupTargets(), std::vector<GameObject*>{level.bar("attachBulb00")});
    // Placed by "topCenter" (960, 0): the box's centre a quarter of its
    // 220 width left of it and 216 below.
    const Vec2 at = level.popupAt();
    EXPECT_FLOAT_EQ(at.x() + 100, 960 - 0.5f * 110);
    EXPECT_FLOAT_EQ(at.y() + 50, 216);
    // The last state stays until the build phase ends.
    level.frames(30);
    EXPECT_EQ(level.popups(), Names{"firstLevelGunGui"});
}

TEST(CoTutorial, AimAndMaterialStartedWithoutTheIndicatorMoveOnAtOnce) {
    struct Case {
        const char* name;
        const char* second;
    } cases[] = {{"aim", "aimPiece"}, {"material", "materialPiece"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TutorialLevel level;
        level.camera->m_rightIndicator = nullptr;
        level.startTutorial(c.name);
        level.makeBuilder();
        level.frames(1);
        // Its popup was made and removed again in this update.
        EXPECT_EQ(level.popups(), Names{});
        EXPECT_TRUE(level.tutorial()->m_nextState);
        level.frames(1);
        EXPECT_EQ(level.popups(), Names{c.second});
    }
}

TEST(CoTutorial, AimMovesOnWhenTheIndicatorGoesAndEndsWithTheFirstFlag) {
    TutorialLevel level;
    level.startTutorial("aim");
    level.makeBuilder();
    level.frames(1);
    EXPECT_EQ(level.popups(), Names{"aimShipArrow"});
    EXPECT_EQ(level.popupTargets(), std::vector<GameObject*>{level.go("/indicator")});
    // By "centerCenter", a quarter of the box left of and above it.
    EXPECT_EQ(level.popupAt() + Vec2(100, 50), Vec2(960 - 55, 540 - 30));
    level.frames(3);
    EXPECT_EQ(level.popups(), Names{"aimShipArrow"});

    level.camera->m_rightIndicator = nullptr;
    level.frames(2);
    EXPECT_EQ(level.popups(), Names{"aimPiece"});
    GameObject* piece = level.go("/activeLevel/enemyShip000")->findChild("name1096");
    EXPECT_EQ(level.popupTargets(), std::vector<GameObject*>{piece});
    // By "bottomRight": its far corner 96 left of and 108 above the screen's.
    EXPECT_EQ(level.popupAt() + Vec2(210, 110), Vec2(1920 - 96, 1080 - 108));

    // A flag that has not found its piece does not count; the first flag on a piece ends the chain.
    StrongPtr<GameObject> flag = level.env->findTempl("/flagT")->create(level.go("/holder"), true);
    CoTargetFlag* mark = flag->co<CoTargetFlag>();
    mark->m_linked = true;
    level.frames(3);
    EXPECT_EQ(level.popups(), Names{"aimPiece"});
    mark->m_flagged = piece;
    level.frames(1);
    EXPECT_EQ(level.popups(), Names{});
    level.frames(5);
    EXPECT_EQ(level.popups(), Names{});
}

TEST(CoTutorial, MaterialMovesOnStepByStepAndEndsOnAnExplosiveGun) {
    TutorialLevel level;
    level.startTutorial("material");
    CoShipBuilder* builder = level.makeBuilder();
    level.frames(1);
    EXPECT_EQ(level.popups(), Names{"materialIntro"});
    EXPECT_EQ(level.popupTargets(), std::vector<GameObject*>{level.go("/indicator")});
    // By "bottomRight": its far corner 20 left of and 280 above it, over the
    // indicator at the right edge rather than across the ship.
    EXPECT_EQ(level.popupAt() + Vec2(210, 110), Vec2(1920 - 20, 1080 - 280));
    level.frames(3);
    EXPECT_EQ(level.popups(), Names{"materialIntro"});

    // The view reaches the enemy: the indicator goes.
    level.camera->m_rightIndicator = nullptr;
    level.frames(2);
    EXPECT_EQ(level.popups(), Names{"materialPiece"});
    GameObject* piece = level.go("/activeLevel/enemyShip000")->findChild("piece352");
    EXPECT_EQ(level.popupTargets(), std::vector<GameObject*>{piece});

    // Hovering the piece shows its tooltip: the tip points at two icons.
    StrongPtr<GameObject> tip = level.tooltip({"ballistic", "fire", "explosive", "crush"});
    builder->m_hovered = piece;
    builder->m_tooltipTarget = piece;
    builder->m_infoBox = tip;
    level.frames(2);
    EXPECT_EQ(level.popups(), Names{"materialPieceTip"});
    EXPECT_EQ(level.popupTargets(), (std::vector<GameObject*>{tip->findChild("explosive"), tip->findChild("crush")}));
    // Under the tooltip, its right edge 240 right of the tooltip's origin
    // and its top 140 below it, so both pointers come up to the icons.
    EXPECT_EQ(level.popupAt() + Vec2(210, -10), Vec2(1640 + 240, 130 + 140));
    level.frames(3);
    EXPECT_EQ(level.popups(), Names{"materialPieceTip"});

    // Leaving the piece; the gun tray is shut.
    GameObject* tray = level.bar("pieceTrayGun");
    tray->setActive(false);
    builder->m_hovered = nullptr;
    level.frames(2);
    EXPECT_EQ(level.popups(), Names{"materialSelectGuns"});
    EXPECT_EQ(level.popupTargets(), std::vector<GameObject*>{level.bar("tabGun")});
    level.frames(3);
    EXPECT_EQ(level.popups(), Names{"materialSelectGuns"});

    // Opening the gun tray: the tip points at the entries of both guns it
    // names, the pea gun's and the cannon's.
    tray->setActive(true);
    level.frames(2);
    EXPECT_EQ(level.popups(), Names{"materialGun"});
    EXPECT_EQ(level.popupTargets(), (std::vector<GameObject*>{level.bar("entry1"), level.bar("entry0")}));
    // Another object's tooltip does not count; the cannon entry's does.
    builder->m_tooltipTarget = piece;
    level.frames(3);
    EXPECT_EQ(level.popups(), Names{"materialGun"});
    StrongPtr<GameObject> gunTip = level.tooltip({"attachIcon"});
    builder->m_tooltipTarget = level.bar("entry0");
    builder->m_infoBox = gunTip;
    level.frames(2);
    EXPECT_EQ(level.popups(), Names{"materialGunTip"});
    EXPECT_EQ(level.popupTargets(), std::vector<GameObject*>{gunTip->findChild("attachIcon")});

    // A gun of another damage type does not end it; an explosive one does.
    level.addGun("/fireGun");
    level.frames(3);
    EXPECT_EQ(level.popups(), Names{"materialGunTip"});
    level.addGun("/explosiveGun");
    level.frames(1);
    EXPECT_EQ(level.popups(), Names{});
    level.frames(10);
    EXPECT_EQ(level.popups(), Names{});
    EXPECT_FALSE(level.tutorial()->m_nextState);
}

// The gun tooltip draws its damage-type icon on its "attachIcon" spot, as
// an object of its own: the gun tip points at that icon, so its pointer
// ends on the icon's rim, and at the spot only while nothing is drawn there;
// it follows the tooltip shown, with no pointer while that has no spot.
TEST(CoTutorial, TheGunTipPointsAtTheIconOnTheTooltipsAttachSpot) {
    TutorialLevel level;
    level.startTutorial("material");
    CoShipBuilder* builder = level.makeBuilder();
    // Straight on to the gun tip: no indicator, the piece's tooltip left at once, the gun tray opened.
    level.camera->m_rightIndicator = nullptr;
    GameObject* piece = level.go("/activeLevel/enemyShip000")->findChild("piece352");
    builder->m_tooltipTarget = piece;
    builder->m_hovered = piece;
    builder->m_infoBox = level.tooltip({"explosive", "crush"});
    level.frames(4);
    ASSERT_EQ(level.popups(), Names{"materialPieceTip"});
    builder->m_hovered = nullptr;
    level.frames(4);
    ASSERT_EQ(level.popups(), Names{"materialSelectGuns"});
    level.bar("pieceTrayGun")->setActive(true);
    level.frames(4);
    ASSERT_EQ(level.popups(), Names{"materialGun"});

    StrongPtr<GameObject> gunTip = level.tooltip({"back", "attachIcon"});
    GameObject* spot = gunTip->findChild("attachIcon");
    // Art elsewhere on the tooltip is not the icon; the art standing on the spot is.
    StrongPtr<CoSwfRender> backArt(new CoSwfRender), iconArt(new CoSwfRender);
    gunTip->findChild("back")->setComponent(CoSwfRender::typeName(), backArt.get());
    StrongPtr<GameObject> icon = level.uiMade(gunTip.get(), "explosive", positionOf(spot));
    icon->setComponent(CoSwfRender::typeName(), iconArt.get());
    builder->m_tooltipTarget = level.bar("entry0");
    builder->m_infoBox = gunTip;
    level.frames(2);
    ASSERT_EQ(level.popups(), Names{"materialGunTip"});
    EXPECT_EQ(level.popupTargets(), std::vector<GameObject*>{icon.get()});

    // A tooltip without the spot (a plate's) takes the pointer away; the
    // next gun's tooltip brings it back, onto its own icon.
    builder->m_infoBox = level.tooltip({"explosive", "crush"});
    level.frames(2);
    ASSERT_EQ(level.popups(), Names{"materialGunTip"});
    EXPECT_TRUE(level.popupTargets().empty());
    StrongPtr<GameObject> nextTip = level.tooltip({"attachIcon"});
    StrongPtr<CoSwfRender> nextArt(new CoSwfRender);
    StrongPtr<GameObject> nextIcon =
        level.uiMade(nextTip.get(), "ballistic", positionOf(nextTip->findChild("attachIcon")));
    nextIcon->setComponent(CoSwfRender::typeName(), nextArt.get());
    builder->m_infoBox = nextTip;
    level.frames(2);
    EXPECT_EQ(level.popupTargets(), std::vector<GameObject*>{nextIcon.get()});
}

TEST(CoTutorial, TierMovesOnByTheResourceDisplay) {
    TutorialLevel level;
    level.startTutorial("tier");
    CoShipBuilder* builder = level.makeBuilder();
    level.frames(1);
    GameObject* display = level.bar("resourceDisplay");
    EXPECT_EQ(level.popups(), Names{"tierIntro"});
    EXPECT_EQ(level.popupTargets(), std::vector<GameObject*>{display});
    // Another tooltip: logged once, by template path, while it stays.
    GameObject* piece = level.go("/activeLevel/ship")->findChild("core");
    builder->m_tooltipTarget = piece;
    level.frames(5);
    EXPECT_EQ(level.popups(), Names{"tierIntro"});
    EXPECT_EQ(level.log.lines("tut").size(), 1u);
    EXPECT_EQ(level.count("tut", templPathOf(display) + " " + templPathOf(piece)), 1);

    StrongPtr<GameObject> tip = level.tooltip({});
    builder->m_tooltipTarget = display;
    builder->m_infoBox = tip;
    level.frames(2);
    EXPECT_EQ(level.popups(), Names{"tierTip"});
    EXPECT_EQ(level.popupTargets(), std::vector<GameObject*>{tip.get()});
    // Placed by "topCenter": the box's centre 108 below it.
    EXPECT_FLOAT_EQ(level.popupAt().y() + 50, 108);
    level.frames(3);
    EXPECT_EQ(level.popups(), Names{"tierTip"});
    builder->m_tooltipTarget = nullptr;
    level.frames(1);
    EXPECT_EQ(level.popups(), Names{});
}

TEST(CoTutorial, TheBattleIntroRemovesThePopupAndTheTutorial) {
    for (const char* name : {"firstLevel", "aim", "material", "tier"}) {
        SCOPED_TRACE(name);
        TutorialLevel level;
        level.startTutorial(name);
        level.makeBuilder();
        level.frames(2);
        ASSERT_EQ(level.popups().size(), 1u);
        StrongPtr<GameObject> popup = level.popupBox()->getOwner();
        level.director->m_battleIntroStarted = true;
        level.frames(1);
        EXPECT_TRUE(popup->isDead());
        EXPECT_TRUE(level.tutorialObject->isDead());
        EXPECT_FALSE(level.tutorial()->m_state);
        EXPECT_FALSE(level.tutorial()->m_nextState);
    }
}

TEST(CoTutorial, AnUnknownNameIsReportedOnceAndRunsNothing) {
    for (const char* name : {"Aim", "bogus", ""}) {
        SCOPED_TRACE(name);
        TutorialLevel level;
        level.startTutorial(name);
        level.makeBuilder();
        level.frames(10);
        EXPECT_EQ(level.popups(), Names{});
        EXPECT_EQ(level.count("engError", std::string("Invalid tutorial <") + name + ">"), 1);
    }
}

TEST(CoTutorial, AMissingEnemyPieceIsReportedOnceAndThePopupHasNoPointer) {
    struct Case {
        const char* name;
        const char* error;
        const char* popup;
    } cases[] = {
        {"aim", "Cannont find aim tutorial target", "aimPiece"},
        {"material", "Cannont find material tutorial target", "materialPiece"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TutorialLevel level(hud(), ships(false));
        level.camera->m_rightIndicator = nullptr;
        level.startTutorial(c.name);
        level.makeBuilder()->m_tooltipTarget = level.go("/activeLevel/ship");
        level.frames(10);
        EXPECT_EQ(level.popups(), Names{c.popup});
        EXPECT_TRUE(level.popupTargets().empty());
        EXPECT_EQ(level.count("engError", c.error), 1);
    }
}

TEST(CoTutorial, WithoutAnchorsOrLeftBarThePopupsShowWithoutPointerWhereTheTemplatePutsThem) {
    struct Case {
        const char* name;
        bool anchors, leftBar;
        const char* popup;
    } cases[] = {
        {"tier", false, true, "tierIntro"},
        {"tier", true, false, "tierIntro"},
        {"firstLevel", true, false, "firstLevelIntro"},
        {"material", false, true, "materialIntro"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.anchors ? "" : " without anchors") + (c.leftBar ? "" : " without bar"));
        TutorialLevel level(hud(c.anchors, c.leftBar));
        level.startTutorial(c.name);
        level.makeBuilder();
        level.frames(3);
        EXPECT_EQ(level.popups(), Names{c.popup});
        EXPECT_EQ(level.popupAt(), Vec2(0, 0));
        if (!c.leftBar) {
            EXPECT_TRUE(level.popupTargets().empty());
        }
        EXPECT_EQ(level.count("tut", "no anchor"), 1);
    }
}
