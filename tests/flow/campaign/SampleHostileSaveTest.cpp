// The sample campaign's first level loaded on save files a hostile or unlucky
// player left, each the sample's own save after one visit to 1-1 with one
// element added: no file ends the game (no fatal error goes to the error box,
// which an unattended game answers by ending), the level builds a ship, and a
// file the game cannot use is kept aside, named on "error", and play goes on.

#include "LogCapture.h"
#include "UnansweredFatalErrors.h"
#include "builder/CoShipBuilder.h"
#include "builder/CoTargetFlag.h"
#include "builder/ShipWelds.h"
#include "builder/hud/CoBuilderLeftBar.h"
#include "builder/tools/CoBuilderToolGrab.h"
#include "core/EngError.h"
#include "core/FormatString.h"
#include "flow/campaign/CoPlayerData.h"
#include "flow/campaign/PlayerShipSeed.h"
#include "flow/campaign/SampleLevelPlay.h"
#include "fs/FileWriter.h"
#include "object/CoPlacement.h"
#include "object/EnvDir.h"
#include "object/GoTempl.h"
#include "object/TemplDir.h"
#include "render/CoTextRender.h"
#include "ship/CoPowerManager.h"
#include "weapons/CoPlayerShipAi.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

const char* const kHostileShipFolder = "save/objects/playerShips/levelShip_laserBoss";
const char* const kHostileShipFile = "save/objects/playerShips/levelShip_laserBoss/objects.xml";
const char* const kKeptShipFolder = "save/objects/playerShips/.levelShip_laserBoss.broken";
const char* const kProgressFile = "save/objects/playerData/objects.xml";

// One visit to 1-1 on the fresh save: its ship is seeded, its progress saved.
void visitFirstSampleLevel() {
    StrongPtr<Env> env = openSampleLevel(0);
    env->destroyAllObjects();
    endCurrentLevel();
}

std::string defaultFirstShip() {
    return readDiskFile(TARNWING_SOURCE_DIR
                        "/data/objects/levels/spLevels/production/1_jungle/01_laserBoss/playerShip/objects.xml");
}

// The text with `element` put in before the first `before`.
std::string withElement(std::string text, const std::string& element, const std::string& before) {
    const size_t at = text.find(before);
    EXPECT_NE(at, std::string::npos) << before;
    if (at != std::string::npos) text.insert(at, element);
    return text;
}

// The first level's ship as its load prepares it first (kept, or set aside
// and seeded again), from the start screen, without building the level.
void prepareFirstLevelShip() {
    gameFrame();
    CoLevelInfo* first = levelInfoAt(*g_currentEnv, 0);
    ASSERT_TRUE(first);
    std::string level = first->productionLevelPath();
    while (!level.empty() && level.back() == '/') level.pop_back();
    findCoGame(*g_currentEnv)->preparePlayerShip(level, first->m_levelKey);
}

// The level's player ship stands: its object with its core.
bool levelHasPlayerShip(Env& env) {
    GameObject* ship = env.m_rootDir->findGo("/activeLevel/playerShip", false, nullptr, nullptr);
    return ship && isLiveObject(ship) && ship->find<CoShip>() && isLiveObject(ship->findChild("root"));
}

// The saved ship folders a later template load reads.
std::vector<std::string> shipFoldersATemplateLoadReads() {
    StrongPtr<TemplDir> tree(new TemplDir);
    tree->open("/objects/");
    std::vector<std::string> names;
    if (TemplDir* ships = tree->dirAt("save/playerShips")) {
        for (const auto& entry : ships->m_subDirs) names.push_back(entry.first);
    }
    return names;
}

// Moves the save folder's `folder` (its objects.xml saved by a visit) out to
// `outside` and leaves a link to it in its place; the file's text.
std::string linkOutOfTheSaveFolder(SampleData& data, const std::string& folder, const std::string& outside) {
    const std::string text = data.scratch().read(folder + "/objects.xml");
    data.scratch().write(outside + "/objects.xml", text);
    std::filesystem::remove_all(data.scratch().at(folder));
    std::filesystem::create_directory_symlink(data.scratch().at(outside), data.scratch().at(folder));
    return text;
}

std::vector<std::string> linesWith(const LogCapture& log, const char* channel, const std::string& text) {
    std::vector<std::string> out;
    for (const std::string& line : log.lines(channel))
        if (line.find(text) != std::string::npos) out.push_back(line);
    return out;
}

}  // namespace

TEST(SampleHostileSave, NoSavedShipEndsTheGameAndOneTheGameCannotBuildIsKeptAsideAndSeededAgain) {
    const std::string placed =
        "<go name=\"evil\" templs=\"/ship/stonePlate\"><placement><childOffset>"
        "<translate>0, -200</translate>";
    const std::string placedEnd = "</childOffset></placement></go>";
    const std::string weld = "<go name=\"evil\" templs=\"/ship/weld\"><weld><jointTempl>";
    const std::string weldEnd =
        "</jointTempl><pieces><entry>parent.low0</entry><entry>parent.low1</entry></pieces></weld></go>";
    struct Case {
        const char* what;
        std::string element;
    } cases[] = {
        {"a piece scaled to 0", placed + "<scale>0</scale>" + placedEnd},
        {"a piece scaled by 1e30", placed + "<scale>1e30</scale>" + placedEnd},
        {"a piece turned by 1e30 and scaled by 1e30", placed + "<rotate>1e30</rotate><scale>1e30</scale>" + placedEnd},
        {"a piece that shows text without a font", "<go name=\"evil\"><textRender/></go>"},
        {"a weld's joint template in a missing directory", weld + "/nope/joint" + weldEnd},
        {"a weld's joint template above the root", weld + "/../../../etc/passwd" + weldEnd},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SampleData data;
        visitFirstSampleLevel();
        const std::string hostile = withElement(data.scratch().read(kHostileShipFile), c.element, "<go name=\"low0\"");
        data.scratch().write(kHostileShipFile, hostile);

        UnansweredFatalErrors fatal;
        LogCapture log;
        StrongPtr<Env> env = openSampleLevel(0);
        EXPECT_EQ(fatal.m_messages, std::vector<std::string>()) << "none ends the game";
        EXPECT_TRUE(levelHasPlayerShip(*env));
        EXPECT_EQ(data.scratch().read(kHostileShipFile), defaultFirstShip()) << "seeded again";
        EXPECT_EQ(data.scratch().read(std::string(kKeptShipFolder) + "/objects.xml"), hostile) << "kept";
        ASSERT_EQ(log.lines("error").size(), 1u);
        EXPECT_NE(log.lines("error")[0].find(".levelShip_laserBoss.broken"), std::string::npos)
            << log.lines("error")[0];
        EXPECT_EQ(shipFoldersATemplateLoadReads(), std::vector<std::string>{"levelShip_laserBoss"})
            << "no later template load reads a ship kept aside";
        env->destroyAllObjects();
        endCurrentLevel();
    }
}

// What the game does not write into a saved ship, however well it names
// what it names, would be built with the game's powers and fail later: at
// the first shot, when the builder points at the piece, when the piece dies,
// or at once, copying itself without end. The load sets it aside before the
// level is built (each case is taken to that point only; the table above
// builds the level on the fresh copy).
TEST(SampleHostileSave, ASavedShipHoldingWhatTheGameDoesNotWriteIsKeptAsideAtTheLoad) {
    const auto gun = [](const char* templ, const char* component, const char* property, const char* named) {
        return formatString("<go name=\"evil\" templs=\"%s\"><%s><%s>%s</%s></%s></go>", templ, component, property,
                            named, property, component);
    };
    const auto piece = [](const char* templ) { return formatString("<go name=\"evil\" templs=\"%s\"/>", templ); };
    const auto weld = [](const char* joint) {
        return formatString(
            "<go name=\"evil\" templs=\"/ship/weld\"><weld><jointTempl>%s</jointTempl><pieces>"
            "<entry>parent.low0</entry><entry>parent.low1</entry></pieces></weld></go>",
            joint);
    };
    // An effect written into the ship's own file, whose part lacks a placement.
    const std::string ownFire =
        "<go name=\"fire\"><placement/><go name=\"part\"><transformAttach><targetGo>parent</targetGo>"
        "</transformAttach></go></go>";
    const char* const inShip = "<go name=\"low0\"";
    const auto weldOf = [](const std::string& entries) {
        return "<go name=\"evil\" templs=\"/ship/weld\"><placement><childOffset><translate>-80, 0</translate>"
               "</childOffset></placement><weld><pieces>" +
               entries + "</pieces></weld></go>";
    };
    std::string missingPieces;
    for (int i = 0; i < 20000; ++i) missingPieces += "<entry>parent.gone" + std::to_string(i) + "</entry>";
    const auto plateAt = [](const char* at, const char* more = "", const char* templ = "/ship/stonePlate") {
        return formatString(
            "<go name=\"evil\" templs=\"%s\"><placement><childOffset><translate>%s</translate>%s"
            "</childOffset></placement></go>",
            templ, at, more);
    };
    std::string stacked;
    for (int i = 0; i < 2000; ++i)
        stacked += formatString(
            "<go name=\"evil%d\" templs=\"/ship/stonePlate\"><placement><childOffset>"
            "<translate>0, -200</translate></childOffset></placement></go>",
            i);
    // Empty elements, some 60 times their bytes once parsed: more bytes than
    // the fullest ship's file, and fewer but more elements than its.
    std::string dense, denser;
    for (int i = 0; i < 600000; ++i) dense += "<entry/>";
    for (int i = 0; i < 500000; ++i) denser += "<a/>";
    const struct {
        const char* what;
        std::string element;
        const char* before = "<go name=\"low0\"";  // where in the saved ship it goes: in the ship, by default
        std::string also = "";                     // put into the ship too, when given
        const char* extraFile = nullptr;           // a file beside the ship's, holding the saved ship's text
        const char* told = "objects.xml: line ";   // what the line says
    } cases[] = {
        {"a cannon's bullet that is the rocket",
         gun("/ship/peaGunLv0", "cannon", "bulletTempl", "/templs/arsenal/rocket")},
        {"a death effect that is the rocket",
         gun("/ship/stonePlate", "piece", "deathEffectTempl", "/templs/arsenal/rocket")},
        {"debris that is the rocket", gun("/ship/stonePlate", "piece", "debrisTempl", "/templs/arsenal/rocket")},
        {"a death effect that is the ship itself", gun("/ship/stonePlate", "piece", "deathEffectTempl", "ship")},
        {"a weld whose joint is the weld's parent", weld("parent")},
        {"a weld whose joint is the ship", weld("ship")},
        {"a muzzle effect of the ship's own file whose part is not placed", ownFire, "<go name=\"ship\"",
         gun("/ship/peaGunLv0", "cannon", "fireEffectTempl", "fire")},
        {"a plate at a place that is not a number",
         "<go name=\"evil\" templs=\"/ship/stonePlate\"><placement><childOffset><translate>nan, 0</translate>"
         "</childOffset></placement></go>"},
        {"a file beside the ship's", "", inShip, "", "more.xml"},
        {"a cannon's bullet that is a plate", gun("/ship/peaGunLv0", "cannon", "bulletTempl", "/ship/woodPlate")},
        {"a cannon's bullet that is the player data",
         gun("/ship/peaGunLv0", "cannon", "bulletTempl", "/templs/playerData/playerData")},
        {"a cannon's bullet that is the game", gun("/ship/peaGunLv0", "cannon", "bulletTempl", "/templs/game/game")},
        {"a rifle's bullet that is a plate", gun("/ship/rifle", "rifle", "bulletTempl", "/ship/woodPlate")},
        {"a rifle's muzzle effect that is the player data",
         gun("/ship/rifle", "rifle", "fireEffectTempl", "/templs/playerData/playerData")},
        {"a rocket that is a flame",
         gun("/templs/arsenal/rocketMount", "rocketLauncher", "rocketTempl", "/templs/arsenal/flame")},
        {"a mirv's fragment that is a bomb",
         gun("/templs/arsenal/mirvMount", "mirv", "subBulletTempl", "/templs/arsenal/bomb")},
        {"a flamer's flame that is a plate",
         gun("/templs/arsenal/flamerMount", "flamer", "bulletTempl", "/ship/woodPlate")},
        {"a plate of a material the game does not know",
         "<go name=\"evil\" templs=\"/ship/stonePlate\"><shipMaterial><name>unobtainium</name></shipMaterial></go>"},
        {"a death effect that is the ship builder",
         gun("/ship/stonePlate", "piece", "deathEffectTempl", "/templs/builder/shipBuilder")},
        {"debris that is the level select menu",
         gun("/ship/stonePlate", "piece", "debrisTempl", "/levels/levelSelectMenu/menu")},
        {"debris that is not placed", gun("/ship/stonePlate", "piece", "debrisTempl", "/templs/levelInfos/stub")},
        {"a piece whose template is the ship builder", piece("/templs/builder/shipBuilder")},
        {"a piece whose template is the level select menu", piece("/levels/levelSelectMenu/menu")},
        {"a piece whose template is the game", piece("/templs/game/game")},
        {"a piece whose template is the player data", piece("/templs/playerData/playerData")},
        {"a piece of a plate and the ship builder", piece("/ship/stonePlate /templs/builder/shipBuilder")},
        {"a ship that inherits the ship builder", " templs=\"/templs/builder/shipBuilder\"", " instance=\"false\""},
        {"a template beside the ship whose template is the game", piece("/templs/game/game"), "<go name=\"ship\""},
        {"a weld joining a piece to the rocket",
         weldOf("<entry>parent.mid0</entry><entry>/templs/arsenal/rocket</entry>")},
        {"a weld joining a piece to the fountain", weldOf("<entry>parent.mid0</entry><entry>/fountain</entry>")},
        {"a weld joining the ground to the enemy's core",
         weldOf("<entry>/activeLevel/ground</entry><entry>/activeLevel/enemyShip.root</entry>")},
        {"a weld naming 20,000 pieces the ship lacks", weldOf(missingPieces)},
        {"a plate scaled down", plateAt("0, -200", "<scale>1e-4, 1e-4</scale>")},
        {"a steel plate scaled thin", plateAt("0, -200", "<scale>1e4, 1e-4</scale>", "/ship/steelPlate")},
        {"a plate outside the build zone", plateAt("0, -400")},
        {"a plate on another", plateAt("-80, 40")},
        {"a plate whose core reaches into a neighbour's", plateAt("-80, -25")},
        {"2,000 plates at one spot", stacked},
        {"a plate carrying a target flag",
         "<go name=\"evil\" templs=\"/ship/stonePlate\"><targetFlag><id>0</id></targetFlag></go>"},
        {"a plate carrying a weld",
         "<go name=\"evil\" templs=\"/ship/stonePlate\"><weld><pieces><entry>parent.mid0</entry></pieces></weld></go>"},
        {"a weld at a render layer of 1e30",
         "<go name=\"evil\" templs=\"/ship/weld\"><renderLayer><layer>1e30</layer></renderLayer></go>"},
        {"a file of more bytes than the fullest ship's", dense, "<go name=\"low0\"", "", nullptr,
         "objects.xml is no ship's file the game writes"},
        {"a file of more tags than the fullest ship's", denser, "<go name=\"low0\"", "", nullptr,
         "more tags than the fullest ship's"},
    };
    SampleData data;
    visitFirstSampleLevel();
    const std::string saved = data.scratch().read(kHostileShipFile);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(data.scratch().at(kKeptShipFolder));
        std::string hostile = withElement(saved, c.element, c.before);
        if (!c.also.empty()) hostile = withElement(hostile, c.also, inShip);
        data.scratch().write(kHostileShipFile, hostile);
        if (c.extraFile) data.scratch().write(std::string(kHostileShipFolder) + "/" + c.extraFile, hostile);

        UnansweredFatalErrors fatal;
        LogCapture log;
        prepareFirstLevelShip();
        EXPECT_EQ(fatal.m_messages, std::vector<std::string>()) << "none ends the game";
        EXPECT_EQ(data.scratch().list(kHostileShipFolder), std::vector<std::string>{"objects.xml"});
        EXPECT_EQ(data.scratch().read(kHostileShipFile), defaultFirstShip()) << "seeded again";
        EXPECT_EQ(data.scratch().read(std::string(kKeptShipFolder) + "/objects.xml"), hostile) << "kept";
        const std::vector<std::string> told = log.lines("error");
        EXPECT_EQ(told.size(), 1u);
        const std::string line = told.empty() ? std::string() : told[0];
        EXPECT_NE(line.find(".levelShip_laserBoss.broken"), std::string::npos) << line;
        EXPECT_NE(line.find(c.extraFile ? "more.xml is no file" : c.told), std::string::npos) << line;
    }
    g_currentEnv->destroyAllObjects();
    endCurrentLevel();
}

// What the game itself writes (each level's seeded ship, the progress it
// saves) passes the check of the files' kinds at every later visit.
TEST(SampleHostileSave, TheGamesOwnShipsAndProgressAreKeptAtTheNextVisit) {
    SampleData data;
    gameFrame();
    // The levels are listed while the start's level is there: each opened level ends the current one.
    std::vector<std::string> shipFolders;
    for (const StrongPtr<GameObject>& level : levelInfoList(*g_currentEnv))
        shipFolders.push_back("levelShip_" + level->co<CoLevelInfo>()->m_levelKey);
    const int levels = int(shipFolders.size());
    ASSERT_GT(levels, 0);
    for (int index = 0; index < levels; ++index) {
        StrongPtr<Env> env = openSampleLevel(index);
        env->destroyAllObjects();
        endCurrentLevel();
    }
    LogCapture log;
    for (int index = 0; index < levels; ++index) {
        SCOPED_TRACE(index);
        StrongPtr<Env> env = openSampleLevel(index);
        EXPECT_TRUE(levelHasPlayerShip(*env));
        env->destroyAllObjects();
        endCurrentLevel();
    }
    EXPECT_EQ(linesWith(log, "error", "cannot be used"), std::vector<std::string>());
    std::sort(shipFolders.begin(), shipFolders.end());
    EXPECT_EQ(data.scratch().list("save/objects/playerShips"), shipFolders) << "none kept aside";
    EXPECT_EQ(data.scratch().list("save/objects/playerData"), std::vector<std::string>{"objects.xml"})
        << "none kept aside";
}

// What the builder writes into the player's ship (a piece of each tray
// entry, the welds and motors it joins the pieces with, a flag on the
// enemy's core) is what the game reads back: the next visit keeps the ship.
TEST(SampleHostileSave, AShipTheBuilderSavedIsKeptAtTheNextVisit) {
    SampleData data;
    std::string saved;
    {
        StrongPtr<Env> env = openSampleLevel(0);
        CoShipBuilder* builder = nullptr;
        for (int i = 0; i < 60 && !(builder && builder->m_tool); ++i) {  // the builder finds its ship
            stepSampleLevel(*env);
            builder = CoShipBuilder::find(env.get());
        }
        ASSERT_TRUE(builder && builder->m_ship && builder->m_tool);
        GameObject* ship = builder->m_ship.get();
        GameObject* barObject = builder->getOwner()->findDescendant("leftBar");
        CoBuilderLeftBar* bar = barObject ? barObject->find<CoBuilderLeftBar>() : nullptr;
        CoBuilderToolGrab* grab = builder->m_tool->find<CoBuilderToolGrab>();
        ASSERT_TRUE(bar && grab);
        // Each new piece is saved as it joins the ship (a piece dropped off
        // the ship leaves it again at the next one's click).
        // Each is carried to a free place of the build zone above the hull, a
        // place the builder takes a drop at.
        const Mat3 shipAt = ship->find<CoPlacement>()->getStoredTransform();
        float x = -216.0f;
        for (const CoBuilderLeftBar::TrayEntry& entry : bar->m_entries) {
            SCOPED_TRACE(templPathOf(entry.trayPiece));
            bar->onTrayClick(entry.trayPiece);
            GameObject* piece = builder->m_selected.get();
            ASSERT_TRUE(piece && piece->getTempl());
            EXPECT_EQ(piece->getTempl()->m_parentNames.size(), 1u);
            piece->find<CoPlacement>()->setTransform(shipAt * Mat3::translation(Vec2(x, -150.0f)));
            x += 48.0f;
            // Saved while it is still carried: what the file gets of it does not wait for the drop.
            CoShip* shipCo = ship->co<CoShip>();
            const bool held = shipCo->savesHeld();
            shipCo->holdSaves(false);
            shipCo->requestSave();
            shipCo->save();
            shipCo->holdSaves(held);
            fs::drainWrites();
            StrongPtr<TemplDir> tree(new TemplDir);
            tree->open("/objects/");
            EXPECT_EQ(
                unusableShipFolder("/objects/save/playerShips/levelShip_laserBoss/",
                                   "/objects/levels/spLevels/production/1_jungle/01_laserBoss/playerShip/", *tree),
                "");
        }
        grab->endRunningGrab();
        GameObject* enemyCore = nullptr;
        for (const StrongPtr<GameObject>& other : env->objectsWithComponent(CoShip::typeName())) {
            if (other.get() != ship && other->findChild("root")) enemyCore = other->findChild("root");
        }
        ASSERT_TRUE(enemyCore);
        grab->toggleTargetFlag(enemyCore);
        rebuildShipWelds(ship);
        ship->co<CoShip>()->requestSave();
        ship->co<CoShip>()->save();
        fs::drainWrites();
        saved = data.scratch().read(kHostileShipFile);
        for (const char* written :
             {"/templs/ship/weld", "/templs/ship/motor", "/templs/ship/targetFlags/flag", "<nextId>"})
            EXPECT_NE(saved.find(written), std::string::npos) << written << " in " << saved;
        env->destroyAllObjects();
        endCurrentLevel();
    }
    LogCapture log;
    StrongPtr<Env> env = openSampleLevel(0);
    EXPECT_TRUE(levelHasPlayerShip(*env));
    EXPECT_EQ(linesWith(log, "error", "cannot be used"), std::vector<std::string>());
    EXPECT_EQ(data.scratch().list("save/objects/playerShips"), std::vector<std::string>{"levelShip_laserBoss"})
        << "none kept aside";
    std::vector<GameObject*> flags;
    if (GameObject* played = env->m_rootDir->findGo("/activeLevel/playerShip", false, nullptr, nullptr))
        played->collectDescendantsWith<CoTargetFlag>(flags);
    EXPECT_EQ(flags.size(), 1u) << "the flag is back";
    env->destroyAllObjects();
    endCurrentLevel();
}

// A ship the game wrote before its level's seed changed (1-1's ship before
// its root gained a power manager and the player ship's AI), with a piece
// the player added, and beside it files the template tree never reads: the
// next visit keeps the ship and its pieces, on today's seed, and leaves the
// other files alone.
TEST(SampleHostileSave, AShipSavedUnderAnOlderSeedIsKeptWithItsPiecesAndFilesTheGameDoesNotReadAreLeftAlone) {
    SampleData data;
    visitFirstSampleLevel();
    std::string older = data.scratch().read(kHostileShipFile);
    for (const std::string gained : {"<powerManager/>", "<playerShipAi/>"}) {
        const size_t at = older.find(gained);
        ASSERT_NE(at, std::string::npos) << gained;
        older.erase(at, gained.size());
    }
    older = withElement(older,
                        "<go name=\"name40\" templs=\"/ship/steelPlate\"><placement><childOffset>"
                        "<translate>40, -40</translate></childOffset></placement></go>",
                        "<go name=\"low0\"");
    data.scratch().write(kHostileShipFile, older);
    const std::string stray = "<gos><go name=\"ship\"><textRender/></go></gos>";
    for (const char* name : {"Thumbs.db", "objects.xml~", ".objects.xml.swp"})
        data.scratch().write(std::string(kHostileShipFolder) + "/" + name, stray);

    UnansweredFatalErrors fatal;
    LogCapture log;
    StrongPtr<Env> env = openSampleLevel(0);
    EXPECT_EQ(fatal.m_messages, std::vector<std::string>());
    EXPECT_EQ(log.lines("error"), std::vector<std::string>()) << "kept, without a line";
    EXPECT_EQ(data.scratch().read(kHostileShipFile), older) << "the file is the player's as it was";
    EXPECT_EQ(data.scratch().read(std::string(kHostileShipFolder) + "/Thumbs.db"), stray);
    EXPECT_EQ(data.scratch().list("save/objects/playerShips"), std::vector<std::string>{"levelShip_laserBoss"});
    GameObject* ship = env->m_rootDir->findGo("/activeLevel/playerShip", false, nullptr, nullptr);
    ASSERT_TRUE(ship && levelHasPlayerShip(*env));
    EXPECT_TRUE(isLiveObject(ship->findChild("name40"))) << "the player's piece is there";
    EXPECT_TRUE(ship->find<CoPowerManager>() && ship->find<CoPlayerShipAi>()) << "on today's seed";
    EXPECT_FALSE(ship->find<CoTextRender>());
    env->destroyAllObjects();
    endCurrentLevel();
}

TEST(SampleHostileSave, ASavedShipFolderLinkedOutsideTheSaveFolderIsMovedAsideAsTheLinkAndSeededAgain) {
    SampleData data;
    visitFirstSampleLevel();
    // A ship the game could build, behind a link out of the save folder.
    const std::string outsideShip = linkOutOfTheSaveFolder(data, kHostileShipFolder, "outside/ship");

    UnansweredFatalErrors fatal;
    LogCapture log;
    StrongPtr<Env> env = openSampleLevel(0);
    EXPECT_EQ(fatal.m_messages, std::vector<std::string>()) << "none ends the game";
    EXPECT_TRUE(levelHasPlayerShip(*env));
    EXPECT_FALSE(std::filesystem::is_symlink(data.scratch().at(kHostileShipFolder)));
    EXPECT_EQ(data.scratch().read(kHostileShipFile), defaultFirstShip()) << "seeded again";
    ASSERT_TRUE(std::filesystem::is_symlink(data.scratch().at(kKeptShipFolder))) << "the link itself went aside";
    EXPECT_EQ(std::filesystem::read_symlink(data.scratch().at(kKeptShipFolder)).string(),
              data.scratch().at("outside/ship"));
    EXPECT_EQ(data.scratch().list("outside/ship"), std::vector<std::string>{"objects.xml"});
    EXPECT_EQ(data.scratch().read("outside/ship/objects.xml"), outsideShip) << "nothing behind the link is touched";
    const std::vector<std::string> told = linesWith(log, "error", "player ship:");
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told[0].find(".levelShip_laserBoss.broken"), std::string::npos) << told[0];
    EXPECT_EQ(shipFoldersATemplateLoadReads(), std::vector<std::string>{"levelShip_laserBoss"});
    env->destroyAllObjects();
    endCurrentLevel();
}

TEST(SampleHostileSave, NoProgressFileEndsTheGameAndOneTheGameCannotBuildIsKeptAsideAndPlayStartsFresh) {
    const std::string weld = "<go name=\"evil\"><weld><jointTempl>";
    const std::string weldEnd = "</jointTempl></weld></go>";
    // The game's progress template as it saves it, with a second template it inherits.
    const char* const inherited = "\" name=\"playerData\"";
    const struct {
        std::string element;
        const char* before = "</go>";  // where in the progress file it goes: in its template, by default
    } cases[] = {
        {"<go name=\"evil\"><textRender/></go>"},
        {weld + "/nope/joint" + weldEnd},
        {weld + "/../../../etc/passwd" + weldEnd},
        {" /templs/builder/shipBuilder", inherited},
        {" /templs/game/game", inherited},
        {"<go name=\"evil\" templs=\"/levels/levelSelectMenu/menu\"/>"},
        {"<go name=\"evil\"><playerData/></go>"},
        {"<go name=\"evil\" templs=\"/templs/builder/shipBuilder\"/>", "<go "},
        // A made object: the rocket chases nothing; a spawner whose child is not placed.
        {"<go name=\"rk\" templs=\"/templs/arsenal/rocket\"/>"},
        {"<go name=\"evil\" templs=\"/templs/arsenal/flame\"><go name=\"part\"><transformAttach><targetGo>parent"
         "</targetGo></transformAttach></go></go>"},
        {"<go name=\"evil\" templs=\"/templs/arsenal/rocket\"/>", "<go "},
        {"<bogus>1</bogus>", "</playerData>"},
    };
    for (const auto& c : cases) {
        const std::string& element = c.element;
        SCOPED_TRACE(element);
        SampleData data;
        visitFirstSampleLevel();
        const std::string hostile = withElement(data.scratch().read(kProgressFile), element, c.before);
        data.scratch().write(kProgressFile, hostile);

        UnansweredFatalErrors fatal;
        LogCapture log;
        StrongPtr<Env> env = openSampleLevel(0);
        EXPECT_EQ(fatal.m_messages, std::vector<std::string>()) << "none ends the game";
        EXPECT_TRUE(levelHasPlayerShip(*env));
        EXPECT_EQ(data.scratch().read(std::string(kProgressFile) + ".unreadable"), hostile) << "kept";
        ASSERT_EQ(log.lines("error").size(), 1u);
        EXPECT_NE(log.lines("error")[0].find("objects.xml.unreadable"), std::string::npos) << log.lines("error")[0];
        const std::string fresh = data.scratch().read(kProgressFile);
        EXPECT_NE(fresh.find("<playerData>"), std::string::npos) << "the fresh progress is saved";
        EXPECT_EQ(fresh.find("evil"), std::string::npos);
        EXPECT_EQ(fresh.find(element), std::string::npos);
        env->destroyAllObjects();
        endCurrentLevel();
    }
}

TEST(SampleHostileSave, AProgressFolderLinkedOutsideTheSaveFolderIsMovedAsideAsTheLinkAndPlayStartsFresh) {
    SampleData data;
    visitFirstSampleLevel();
    // Progress the game could read, behind a link out of the save folder.
    const std::string outsideProgress = linkOutOfTheSaveFolder(data, "save/objects/playerData", "outside/progress");
    const std::string folder = data.scratch().at("save/objects/playerData");

    UnansweredFatalErrors fatal;
    LogCapture log;
    StrongPtr<Env> env = openSampleLevel(0);
    EXPECT_EQ(fatal.m_messages, std::vector<std::string>()) << "none ends the game";
    EXPECT_TRUE(levelHasPlayerShip(*env));
    EXPECT_EQ(data.scratch().read("outside/progress/objects.xml"), outsideProgress)
        << "nothing is written through the link";
    EXPECT_EQ(data.scratch().list("outside/progress"), std::vector<std::string>{"objects.xml"});
    const std::string kept = data.scratch().at("save/objects/.playerData.unreadable");
    ASSERT_TRUE(std::filesystem::is_symlink(kept)) << "the link itself went aside";
    EXPECT_EQ(std::filesystem::read_symlink(kept).string(), data.scratch().at("outside/progress"));
    EXPECT_FALSE(std::filesystem::is_symlink(folder));
    EXPECT_NE(data.scratch().read(kProgressFile).find("<playerData>"), std::string::npos)
        << "the fresh progress is saved in the save folder's own";
    const std::vector<std::string> told = linesWith(log, "error", "player data");
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told[0].find(".playerData.unreadable"), std::string::npos) << told[0];
    EXPECT_TRUE(linesWith(log, "error", "not saved").empty());
    env->destroyAllObjects();
    endCurrentLevel();
}

// Each shape of link in the save folder that the game neither reads nor
// writes through (leading out of it or nowhere; the progress folder or file,
// a saved ship's folder): left in place, every save of the run would fail.
// The link itself goes aside, hidden, with one line, nothing behind it is
// touched, and a fresh entry of the save folder's own takes its place, so
// the run's saves land.
TEST(SampleHostileSave, EachLinkTheSaveFolderDoesNotPassIsMovedAsideWithOneLineAndTheSavesLand) {
    struct Case {
        const char* what;
        const char* link;    // below the scratch folder, where the visit saved a file or folder
        const char* target;  // below the scratch folder; made only for a link that leads somewhere
        const char* kept;    // where the link goes
    } cases[] = {
        {"the progress file linked out", kProgressFile, "outside/objects.xml",
         "save/objects/playerData/.objects.xml.unreadable"},
        {"the progress file linked nowhere", kProgressFile, "outside/missing.xml",
         "save/objects/playerData/.objects.xml.unreadable"},
        {"the progress folder linked out", "save/objects/playerData", "outside/progress",
         "save/objects/.playerData.unreadable"},
        {"the progress folder linked nowhere", "save/objects/playerData", "outside/missing",
         "save/objects/.playerData.unreadable"},
        {"a saved ship's folder linked out", kHostileShipFolder, "outside/ship", kKeptShipFolder},
        {"a saved ship's folder linked nowhere", kHostileShipFolder, "outside/missing", kKeptShipFolder},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SampleData data;
        visitFirstSampleLevel();
        const std::string link = data.scratch().at(c.link);
        const std::string target = data.scratch().at(c.target);
        const bool folder = std::filesystem::is_directory(link);
        if (std::string(c.target).find("missing") == std::string::npos) {
            std::filesystem::create_directories(std::filesystem::path(target).parent_path());
            std::filesystem::rename(link, target);
        } else {
            std::filesystem::remove_all(link);
        }
        if (folder) {
            std::filesystem::create_directory_symlink(target, link);
        } else {
            std::filesystem::create_symlink(target, link);
        }
        const std::vector<std::string> outside =
            data.scratch().exists("outside") ? data.scratch().list("outside") : std::vector<std::string>();

        UnansweredFatalErrors fatal;
        LogCapture log;
        StrongPtr<Env> env = openSampleLevel(0);
        EXPECT_EQ(fatal.m_messages, std::vector<std::string>()) << "none ends the game";
        EXPECT_TRUE(levelHasPlayerShip(*env));
        ASSERT_TRUE(std::filesystem::is_symlink(data.scratch().at(c.kept))) << "the link itself went aside";
        EXPECT_EQ(std::filesystem::read_symlink(data.scratch().at(c.kept)).string(), target);
        EXPECT_FALSE(std::filesystem::is_symlink(link)) << "a fresh entry of the save folder's own";
        EXPECT_EQ(data.scratch().exists("outside") ? data.scratch().list("outside") : std::vector<std::string>(),
                  outside)
            << "nothing is made behind the link";
        EXPECT_EQ(data.scratch().read(kHostileShipFile), defaultFirstShip());
        EXPECT_NE(data.scratch().read(kProgressFile).find("<playerData>"), std::string::npos)
            << "the fresh progress is saved";
        CoPlayerData* progress = findPlayerData(*env);
        ASSERT_TRUE(progress);
        EXPECT_TRUE(progress->savePlayerData()) << "and so is every later change";
        const std::vector<std::string> told = log.lines("error");
        EXPECT_EQ(told.size(), 1u) << "one line";
        for (const std::string& line : told)
            EXPECT_NE(line.find(std::filesystem::path(c.kept).filename().string()), std::string::npos) << line;
        env->destroyAllObjects();
        endCurrentLevel();
    }
}
