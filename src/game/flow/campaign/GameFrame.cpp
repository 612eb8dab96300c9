#include "flow/campaign/GameFrame.h"

#include "core/EngError.h"
#include "core/FormatString.h"
#include "core/Log.h"
#include "engine/Config.h"
#include "engine/Input.h"
#include "flow/campaign/CoLevelLogic.h"
#include "flow/campaign/PlayerShipSeed.h"
#include "fs/FileWriter.h"
#include "object/Env.h"
#include "object/EnvDir.h"
#include "object/GameObject.h"
#include "object/ObjectPath.h"
#include "object/TemplDir.h"
#include "object/UnsavedFiles.h"

#include <cstdlib>

StrongPtr<GameObject> g_fastForwardHolder;
std::string g_editShipName;
bool g_skipIntro = false;

namespace {

StrongPtr<TemplDir> openObjectsTree() {
    StrongPtr<TemplDir> tree(new TemplDir);
    tree->open("/objects/");
    return tree;
}

// Why the tree cannot load the level, or "" when it can. Quiet: the caller
// decides what a missing level means.
std::string levelProblem(TemplDir& tree, const std::string& levelPath) {
    // The root is no level; "." and ".." name no directory of the tree.
    TemplDir* dir = ObjectPath::parseDirs(levelPath).m_dirs.empty() ? nullptr : tree.dirAt(levelPath);
    if (!dir) return "no such directory under /objects";
    // Its templates file lost, a level would load blank.
    if (dir->m_fileNames.empty()) return "its folder holds no objects.xml";
    return "";
}

Env* buildLevelEnv(TemplDir* tree, const std::string& levelPath, const CoGame::LevelArgs& args, int attractIndex) {
    StrongPtr<Env> env(new Env(tree));
    for (const auto& alias : args) env->m_rootDir->alias(alias.first, alias.second);
    if (!levelPath.empty()) env->m_rootDir->alias("/activeLevel", levelPath);
    // The game object exists before any object of the level.
    GameObject* gameObject = env->findGo(kGameTempl);
    if (!gameObject) {
        engError(formatString("No game object: the template %s is missing, so levels cannot switch", kGameTempl));
    }
    // Known before the level's objects start, so none of them takes an
    // attract battle for the player's own.
    CoGame* game = gameObject ? gameObject->find<CoGame>() : nullptr;
    if (game && attractIndex > 0) {
        game->m_attract = true;
        game->m_attractIndex = attractIndex;
    }
    // The first environment has no level: only its game, to ask for one.
    if (!levelPath.empty()) env->findDir("/activeLevel")->populate();
    logLine("tlog", formatString("level %s: %d objects", levelPath, int(env->m_objects.size())).c_str());
    g_currentEnv = env;
    return env.get();
}

// Lets go of what outlives a level's objects outside its environment, so
// the killed objects go with it.
void releaseLevelHolders() {
    releaseDeadInputObjects();
    if (!isLiveObject(g_fastForwardHolder.get())) g_fastForwardHolder.reset();
}

// Ends a level that was built but must not run, as a switch ends the old one.
void discardLevel(Env& env) {
    StrongPtr<Env> keep(&env);
    env.destroyAllObjects();
    releaseLevelHolders();
    fs::drainWrites();
}

// The level on its saved player ship. What the player saved must not end the
// game at every visit: when that build reports a fatal error, the level is
// built again on its default ship, and if that one reports none, the saved
// ship was the cause: it is kept aside, seeded again from the default and the
// level built on the fresh copy. A level that fails on its default ship too
// is the game's own fault: its errors are shown as always, on the saved ship.
// Only a build that fails pays for the builds after it.
Env* buildLevelOnSavedShip(TemplDir* tree, const std::string& levelPath, const CoGame::LevelArgs& args,
                           int attractIndex, const CoGame::SavedShip& ship) {
    std::string fatal;
    {
        CollectFatalReports reports;
        Env* env = buildLevelEnv(tree, levelPath, args, attractIndex);
        if (!reports.any()) return env;
        fatal = reports.messages().front();
    }
    discardLevel(*g_currentEnv);
    CoGame::LevelArgs onDefault = args;
    onDefault["/playerShip"] = ship.defaultPath;
    bool defaultBuilds = false;
    {
        CollectFatalReports reports;
        Env* env = buildLevelEnv(openObjectsTree().get(), levelPath, onDefault, attractIndex);
        defaultBuilds = !reports.any();
        discardLevel(*env);
    }
    CoGame::LevelArgs played = args;
    if (defaultBuilds &&
        !reseedPlayerShip(ship.defaultFolder, ship.folder, "its level could not be built on it: " + fatal)) {
        // As when the save folder cannot take a new ship: this run plays the default.
        logLine(
            "error",
            formatString("player ship: this run plays %s; the ship's edits are not kept", ship.defaultPath).c_str());
        played = onDefault;
    }
    return buildLevelEnv(openObjectsTree().get(), levelPath, played, attractIndex);
}

// The level's build, on its saved ship when it has one.
Env* buildLevel(TemplDir* tree, const std::string& levelPath, const CoGame::LevelArgs& args,
                const CoGame::LevelLoaded& onLoaded, int attractIndex, const CoGame::SavedShip& ship) {
    Env* env = ship.folder.empty() ? buildLevelEnv(tree, levelPath, args, attractIndex)
                                   : buildLevelOnSavedShip(tree, levelPath, args, attractIndex, ship);
    if (onLoaded) onLoaded();
    return env;
}

}  // namespace

Env* createLevelEnv(const std::string& levelPath, const CoGame::LevelArgs& args, const CoGame::LevelLoaded& onLoaded) {
    StrongPtr<TemplDir> tree = openObjectsTree();
    const std::string problem = levelProblem(*tree, levelPath);
    if (!problem.empty()) logLine("error", formatString("level %s: %s", levelPath, problem).c_str());
    return buildLevel(tree.get(), levelPath, args, onLoaded, 0, CoGame::SavedShip());
}

CoGame* findCoGame(Env& env) { return env.first<CoGame>(); }

namespace {

void switchLevel(CoGame& game) {
    const std::string levelPath = game.m_nextLevel;
    const CoGame::LevelArgs args = game.m_levelArgs;
    const CoGame::LevelLoaded onLoaded = game.m_onLevelLoaded;
    const int attractIndex = game.m_nextAttractIndex;
    const CoGame::SavedShip ship = game.m_nextSavedShip;
    game.clearNextLevel();

    // The next level reads what this one saved: every save lands first, and
    // one that failed is tried again with what it meant to write.
    landAllSaves();
    // Checked before anything of the old level goes: a level that cannot be
    // built must not cost the player the one that runs.
    StrongPtr<TemplDir> tree = openObjectsTree();
    const std::string problem = levelProblem(*tree, levelPath);
    if (!problem.empty()) {
        logLine("error", formatString("level %s: %s; the current level stays", levelPath, problem).c_str());
        return;
    }
    // Held until the new one replaces it: the old level stays current while it dies.
    StrongPtr<Env> old = g_currentEnv;
    discardLevel(*old);
    buildLevel(tree.get(), levelPath, args, onLoaded, attractIndex, ship);
}

// The developer inputs: they act in every frame they are held, and only
// with cheats on, since "restartLevel" records a win in the saved progress.
void readDeveloperInputs() {
    if (!g_config || !g_config->getBool("cheats", false)) return;
    CoGame* game = findCoGame(*g_currentEnv);
    if (game && isButtonDown("cheatRealLevelSelect")) game->showLevelSelect(false);
    if (!isButtonDown("restartLevel")) return;
    CoLevelLogic* logic = findLevelLogic(g_currentEnv.get());
    if (!logic || logic->isBattleEnding()) return;
    logic->m_ending = true;
    logic->m_losingTeam = 1;
    logic->m_materialUsed = 8000;
    logic->m_gunsUsed = 40;
    logic->endBattle(true);
}

}  // namespace

void gameFrame() {
    if (!g_currentEnv) {
        StrongPtr<TemplDir> tree = openObjectsTree();
        buildLevelEnv(tree.get(), std::string(), CoGame::LevelArgs(), 0);
        if (CoGame* first = findCoGame(*g_currentEnv)) {
            // A switch for end-to-end tests, which check a level of their
            // choice in the real game; players start on the start screen.
            const char* testLevel = std::getenv("TARNWING_TEST_LEVEL");
            if (testLevel && *testLevel)
                first->setNextLevel(testLevel);
            else
                first->showStartScreen();
        }
    }
    CoGame* game = findCoGame(*g_currentEnv);
    if (game && game->hasNextLevel()) switchLevel(*game);
    readDeveloperInputs();
}

void endCurrentLevel() {
    if (!g_currentEnv) return;
    // Held while it dies: handlers of the kills may still reach the current environment.
    StrongPtr<Env> env = g_currentEnv;
    env->destroyAllObjects();
    releaseLevelHolders();
    g_currentEnv = nullptr;
    // Nothing the level saved is lost when the run ends after it, nor what a
    // failed save meant to write, when the disk takes it now.
    landAllSavesAtQuit();
}

bool fastForwardRequested() { return isLiveObject(g_fastForwardHolder.get()); }
