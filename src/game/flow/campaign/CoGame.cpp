/*
 * Decides which level comes next and what it needs, and keeps the choice as a pending request in
 * the `m_next...` members, the level arguments and the loaded callback. The requests here end in
 * `setNextLevel`; campaign levels pass through `loadLevel`, which may detour through a cutscene
 * and come back by way of `cutsceneDone`. The free functions at the end run as loaded callbacks
 * and find their objects through `g_currentEnv`. Apart from that, `update` measures the frame rate
 * when its display was made.
 */
#include "flow/campaign/CoGame.h"

#include "core/FormatString.h"
#include "core/Log.h"
#include "engine/Clock.h"
#include "engine/Config.h"
#include "engine/LevelScript.h"
#include "flow/campaign/CoLevelInfo.h"
#include "flow/campaign/CoPlayerData.h"
#include "flow/campaign/GameFrame.h"
#include "flow/campaign/PlayerShipSeed.h"
#include "flow/cutscene/CoCutscene.h"
#include "object/CoPlacement.h"
#include "object/Env.h"
#include "object/GoTempl.h"
#include "object/TemplDir.h"
#include "render/CoRenderLayer.h"
#include "render/CoTextRender.h"

#include <algorithm>

CoGame::MyDef::MyDef() {
    m_steersTheGame = true;
    m_trackInEnv = true;
}

CoGame::CoGame() : m_ticks(perfTicks) {}

CoGame::~CoGame() = default;

void CoGame::setNextLevel(const std::string& path) { setNextLevel(path, LevelArgs(), LevelLoaded()); }

void CoGame::setNextLevel(const std::string& path, LevelLoaded onLoaded) {
    setNextLevel(path, LevelArgs(), std::move(onLoaded));
}

void CoGame::setNextLevel(const std::string& path, const LevelArgs& args) { setNextLevel(path, args, LevelLoaded()); }

// The other overloads end here. It replaces the whole request, clearing the attract index and the
// saved ship too, so that nothing of an earlier request leaks into this one. A caller that needs
// either of those must set it after this call, as `loadLevel` and `nextAttractShip` do.
void CoGame::setNextLevel(const std::string& path, const LevelArgs& args, LevelLoaded onLoaded) {
    m_nextAttractIndex = 0;
    m_nextLevel = path;
    m_levelArgs = args;
    m_onLevelLoaded = std::move(onLoaded);
    m_nextSavedShip = SavedShip();
}

// An empty path stands for no pending level; the arguments and callback go with it.
void CoGame::clearNextLevel() { setNextLevel(std::string()); }

void CoGame::start(int) {
    if (g_config && g_config->getBool("drawFps", false)) makeRateObject();
    addThinker(0.0f);
}

// Builds the display in steps: create, check the siblings, place, choose the layer, then start.
// `m_rateObject` is set only at the end, so after any failure it stays null and `update` does
// nothing.
void CoGame::makeRateObject() {
    GameObject* owner = getOwner();
    Env* env = owner->getEnv();
    GoTempl* templ = env ? env->findTempl(kRateTempl) : nullptr;
    if (!templ) {
        logLine("error", formatString("drawFps: no template %s; the frame rate is not shown", kRateTempl).c_str());
        return;
    }
    StrongPtr<GameObject> rate = templ->create(owner, false);
    if (!rate) return;
    CoPlacement* placement = rate->co<CoPlacement>();
    CoRenderLayer* layer = rate->co<CoRenderLayer>();
    if (!placement || !layer || !rate->co<CoTextRender>()) {
        rate->kill();
        return;  // each missing sibling was reported
    }
    placement->setTransform(Mat3::translation(Vec2(kRateX, kRateY)));
    // Above everything else.
    layer->setLayer(kRateLayer);
    rate->start();
    m_rateObject = rate;
}

void CoGame::update(float) {
    if (!m_rateObject) return;
    // Takes one sample per update and works out a rate once the batch is full; until then the
    // label shows the previous value.
    m_rateTicks[m_rateIndex++] = m_ticks();
    if (m_rateIndex == kRateSamples) {
        // Nine intervals between ten samples.
        const double elapsedMs = perfTicksToMs(m_rateTicks[kRateSamples - 1] - m_rateTicks[0]);
        // Ten samples that span 150 ms give 9 / 150 * 1000 = 60.0 frames per second. A span of
        // zero keeps the old rate instead of dividing by it.
        if (elapsedMs > 0) m_frameRate = float((kRateSamples - 1) / elapsedMs * 1000.0);
        m_rateIndex = 0;
    }
    if (CoTextRender* text = m_rateObject->find<CoTextRender>()) {
        text->setText(formatString("%0.1f", m_frameRate));
    }
}

void CoGame::showStartScreen() { setNextLevel(kStartScreen); }

void CoGame::showPartnerSplash() { setNextLevel(kPartnerSplash); }

// Turns a campaign index into a pending level: resolve the index, play the cutscene of a level not
// yet started, prepare the ship, save the progress, then make the request. A negative index means
// the last level played, or the first when there is no player data.
void CoGame::loadLevel(int index, bool skipCutscene) {
    Env* env = getOwner()->getEnv();
    if (!env) return;
    CoPlayerData* data = findPlayerData(*env);
    if (index < 0) index = data ? data->m_lastLevel : 0;
    // The saved index is the player's to edit: it names a level of the list or none.
    const int stored = clampLevelIndex(*env, index);
    CoLevelInfo* info = levelInfoAt(*env, stored);
    if (!info) {
        logLine("error", "loadLevel: the campaign has no levels; nothing is loaded");
        return;
    }
    if (!skipCutscene && !info->m_started) {
        GoTempl* templ = info->getOwner()->getTempl();
        // `playCutscene` comes back with skipCutscene set, either at once when there is nothing to
        // play or after the cutscene, so this branch is not entered a second time for the same
        // request.
        playCutscene(templ ? templ->m_name : std::string(), stored);
        return;
    }
    std::string levelPath = info->productionLevelPath();
    while (!levelPath.empty() && levelPath.back() == '/') levelPath.pop_back();
    if (levelPath.empty()) {
        // Without this the pending level would be "/level", a path of no level.
        logLine("error", formatString("loadLevel: level %d (%s) has no production directory; nothing is loaded", stored,
                                      info->m_levelKey)
                             .c_str());
        return;
    }
    // May be the saved ship, the level's own default ship, or empty when the level key is refused.
    const std::string ship = preparePlayerShip(levelPath, info->m_levelKey);
    if (data) {
        data->setLastLevel(stored);
        data->savePlayerData();
    }
    LevelArgs args;
    args["/playerShip"] = ship;
    setNextLevel(levelPath + "/level", args);
    // Tests for a path that begins with the save folder. The level's default ship and an empty
    // path normally fail it, and then the request carries no saved-ship folders. This has to
    // follow `setNextLevel`, which resets `m_nextSavedShip`.
    if (ship.rfind(kPlayerShipsDir, 0) == 0) {
        playerShipFolders(levelPath, info->m_levelKey, m_nextSavedShip.defaultFolder, m_nextSavedShip.folder);
        m_nextSavedShip.defaultPath = levelPath + "/playerShip";
    }
}

// Plays only if the setting allows it (no configuration counts as yes), the name is not empty and
// a script called name + "cutscene" exists; "intro" looks for "introcutscene". Otherwise it goes
// straight to where the cutscene would have led.
void CoGame::playCutscene(const std::string& name, int levelIndex) {
    const bool play = !g_config || g_config->getBool("playCutscenes", true);
    if (play && !name.empty() && findLevelScript(name + "cutscene")) {
        // The callback holds copies of the name and index, because it runs after this call has
        // returned and the caller's string may be gone.
        setNextLevel(kCutsceneLevel, [name, levelIndex] { beginCutscene(name, levelIndex); });
        return;
    }
    if (levelIndex < 0) {
        showLevelSelect(true);
    } else {
        loadLevel(levelIndex, true);
    }
}

// A negative index marks a cutscene that belongs to no level, such as the intro, and leads to the
// level selection. Both ways pass true so that the cutscene just shown is not asked for again.
void CoGame::cutsceneDone(int levelIndex) {
    if (levelIndex < 0) {
        showLevelSelect(true);
    } else {
        loadLevel(levelIndex, true);
    }
}

// The intro comes first as long as level 0 has not been started. Without an environment or any
// level, the selection is requested directly.
void CoGame::showLevelSelect(bool skipIntro) {
    Env* env = getOwner()->getEnv();
    CoLevelInfo* first = !skipIntro && env ? levelInfoAt(*env, 0) : nullptr;
    if (first && !first->m_started) {
        playCutscene("intro", -1);
        return;
    }
    setNextLevel(kLevelSelect);
}

void CoGame::editShip(const std::string& shipName) {
    // -1 picks the last level played; if that level has not been started, its cutscene is queued
    // first.
    loadLevel(-1, false);
    g_editShipName = shipName;
}

// Returns the template path of the ship to play and makes sure a saved copy stands behind it where
// possible. The key is checked before anything else because it becomes part of a folder name.
std::string CoGame::preparePlayerShip(const std::string& levelPath, const std::string& levelKey) {
    if (!isSafeLevelKey(levelKey)) {
        logLine("error",
                formatString("player ship: level key \"%s\" is not a safe folder name; no ship is prepared", levelKey)
                    .c_str());
        return std::string();
    }
    Env* env = getOwner()->getEnv();
    CoPlayerData* data = env ? findPlayerData(*env) : nullptr;
    const std::string name = "levelShip_" + levelKey;
    const std::string path = std::string(kPlayerShipsDir) + "/" + name;
    std::string defaultShip, savedShip;
    playerShipFolders(levelPath, levelKey, defaultShip, savedShip);
    // The fallback needs both a failed seeding and a usable default ship; if the default has no
    // template either, the saved path is still returned. On the fallback the last ship name in the
    // player data stays unchanged.
    if (!seedPlayerShip(defaultShip, savedShip, env ? env->m_templDir.get() : nullptr) &&
        hasShipTemplate(defaultShip)) {
        // The save folder cannot take the ship (read-only, full): the level is
        // played on its own default ship, which the builder does not rewrite.
        logLine("error",
                formatString("player ship: this run plays %s; the ship's edits are not kept", defaultShip).c_str());
        std::string level = levelPath;
        while (!level.empty() && level.back() == '/') level.pop_back();
        return level + "/playerShip";
    }
    if (data) {
        data->m_lastShipName = name;
        data->savePlayerData();
    }
    return path;
}

// Fills both folders in the same form, with a trailing slash. With root "/objects/", level
// "/levels/a/" becomes "/objects/levels/a/playerShip/". The result is false when only slashes, or
// nothing, were given as the level; the outputs are written even then.
bool CoGame::playerShipFolders(const std::string& levelPath, const std::string& levelKey, std::string& defaultShip,
                               std::string& savedShip) const {
    Env* env = getOwner()->getEnv();
    // Template paths below the tree's folder ("/objects/").
    const std::string root = env && env->m_templDir ? env->m_templDir->m_folderPath : std::string("/objects/");
    std::string level = levelPath;
    while (!level.empty() && level.back() == '/') level.pop_back();
    while (!level.empty() && level.front() == '/') level.erase(0, 1);
    defaultShip = root + level + "/playerShip/";
    // The save folder's first character is dropped because the root already supplies the slash.
    savedShip = root + std::string(kPlayerShipsDir).substr(1) + "/levelShip_" + levelKey + "/";
    return !level.empty();
}

// Requests the next ship of the attract sequence, or ends the sequence at the start screen once
// the index reaches the count.
void CoGame::nextAttractShip() {
    if (m_attractIndex >= kAttractCount) {
        m_attract = false;
        showStartScreen();
        return;
    }
    const std::string key = kAttractKeys[m_attractIndex < 0 ? 0 : m_attractIndex];
    // A negative index counts as 0, so from -1 or 0 the first key is used and 1 is stored as the
    // next index.
    m_attractIndex = std::max(m_attractIndex, 0) + 1;
    LevelArgs args;
    args["/playerShip"] = std::string(kAttractShipsDir) + "/levelShip_" + key;
    std::string levelPath;
    if (Env* env = getOwner()->getEnv()) {
        for (const StrongPtr<GameObject>& entry : levelInfoList(*env)) {
            CoLevelInfo* info = entry->co<CoLevelInfo>();
            if (info->m_levelKey == key) levelPath = info->productionLevelPath();
        }
    }
    while (!levelPath.empty() && levelPath.back() == '/') levelPath.pop_back();
    const int index = m_attractIndex;
    // The index travels in the callback, so `resumeAttract` can put it back once the level is
    // loaded.
    setNextLevel(levelPath + "/level", args, [index] { resumeAttract(index); });
    // Must come after `setNextLevel`, which sets this member to 0.
    m_nextAttractIndex = index;
}

void beginCutscene(const std::string& name, int levelIndex) {
    GameObject* object = g_currentEnv ? g_currentEnv->findGo(CoGame::kCutsceneLevel) : nullptr;
    CoCutscene* cutscene = object ? object->co<CoCutscene>() : nullptr;
    if (!cutscene) {
        // A cutscene level without its player must not strand the player in it.
        logLine("error", formatString("cutscene %s: no cutscene object at %s", name, CoGame::kCutsceneLevel).c_str());
        // Reports the cutscene as done with the same index, so the player moves on to the level or
        // the selection as if it had played.
        if (CoGame* game = g_currentEnv ? findCoGame(*g_currentEnv) : nullptr) game->cutsceneDone(levelIndex);
        return;
    }
    cutscene->play(name, levelIndex);
}

// Looks the game up in the environment current at load time rather than holding a pointer across
// the level change; without one the sequence is not resumed.
void resumeAttract(int index) {
    CoGame* game = g_currentEnv ? findCoGame(*g_currentEnv) : nullptr;
    if (!game) return;
    game->m_attract = true;
    game->m_attractIndex = index;
}
