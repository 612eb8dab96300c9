// The level select of the sample data over a campaign of 40 levels (four
// worlds of ten, the first 20 beaten): the time to build it (a switch to it:
// the old level killed, the menu's level made, its tiles, papers, glyphs and
// pictures built and laid out), and one update of the menu while its wheel
// turns (the eased step, the layout of 40 tiles and papers, the gears).

#include "BenchData.h"
#include "BenchGl.h"
#include "flow/campaign/CoGame.h"
#include "flow/campaign/GameFrame.h"
#include "flow/menus/CoLevelSelectMenu.h"
#include "fs/FileSystem.h"
#include "fs/MountImplFopen.h"
#include "object/Env.h"
#include "object/GameObject.h"
#include "swf/Swf.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

const int kLevels = 40;
const int kBeaten = 20;

// The campaign and the progress, written into the scratch folder.
void writeCampaign() {
    const std::string root = benchScratchFolder() + "/levelSelect";
    std::filesystem::create_directories(root + "/levelInfos");
    std::string gos = "<gos><go name=\"stub\"/>";
    std::string beaten, material, guns;
    for (int i = 0; i < kLevels; ++i) {
        const std::string name = std::to_string(i / 10 + 1) + "-" + std::to_string(i % 10 + 1);
        const std::string key = "level" + std::to_string(i);
        gos += "<go name=\"" + name + "\"><levelInfo><displayName>" + key +
               "</displayName><goldGun>2</goldGun><silverGun>4</silverGun><goldMaterial>100</goldMaterial>"
               "<silverMaterial>200</silverMaterial><starsToEnter>" +
               std::to_string(i) + "</starsToEnter></levelInfo></go>";
        if (i < kBeaten) {
            beaten += "<entry>" + key + "</entry>";
            material += "<entry><key>" + key + "</key><val>" + std::to_string(50 * (i % 5)) + "</val></entry>";
            guns += "<entry><key>" + key + "</key><val>" + std::to_string(i % 5) + "</val></entry>";
        }
    }
    std::ofstream(root + "/levelInfos/objects.xml") << gos << "</gos>";
    std::filesystem::create_directories(benchScratchFolder() + "/save/objects/playerData");
    std::ofstream(benchScratchFolder() + "/save/objects/playerData/objects.xml")
        << "<gos><go name=\"playerData\"><playerData><startedLevels>" << beaten << "</startedLevels><beatLevels>"
        << beaten << "</beatLevels><usedMaterial>" << material << "</usedMaterial><usedGun>" << guns
        << "</usedGun><lastLevel>0</lastLevel><lastMaxLevel>" << kBeaten << "</lastMaxLevel></playerData></go></gos>";
    fs::mount("/objects/templs/levelInfos", new fs::MountImplFopen(root + "/levelInfos"));
}

void showLevelSelect() {
    findCoGame(*g_currentEnv)->setNextLevel(CoGame::kLevelSelect);
    gameFrame();
}

CoLevelSelectMenu* menu() {
    GameObject* object = g_currentEnv ? g_currentEnv->findGo("/activeLevel/menu") : nullptr;
    return object ? object->find<CoLevelSelectMenu>() : nullptr;
}

bool openLevelSelect(benchmark::State& state) {
    static const bool glReady = openBenchGlContext("level select bench");
    if (!glReady) {
        state.SkipWithError("no GL context");
        return false;
    }
    mountSampleGameData();
    writeCampaign();
    createLevelEnv(CoGame::kLevelSelect, {}, {});
    CoLevelSelectMenu* m = menu();
    if (m && m->m_tiles.size() == size_t(kLevels)) return true;
    state.SkipWithError("the level select did not build its 40 tiles");
    return false;
}

void closeGame() {
    if (g_currentEnv) endCurrentLevel();
    resetSwfRegistriesForTests();
    fs::resetForTests();
}

void BM_LevelSelectBuild(benchmark::State& state) {
    if (!openLevelSelect(state)) return closeGame();
    for (auto _ : state) showLevelSelect();
    state.counters["tiles"] = double(menu()->m_tiles.size());
    closeGame();
}
BENCHMARK(BM_LevelSelectBuild)->Unit(benchmark::kMillisecond);

void BM_LevelSelectTurningUpdate(benchmark::State& state) {
    if (!openLevelSelect(state)) return closeGame();
    CoLevelSelectMenu& m = *menu();
    const float dt = 1.0f / 60.0f;
    for (auto _ : state) {
        // Always turning: the target swings between the ends of the unlocked levels.
        if (m.m_position == m.m_target) m.setTarget(m.m_target > 0 ? 0 : m.m_lastUnlocked);
        m.update(dt);
    }
    closeGame();
}
BENCHMARK(BM_LevelSelectTurningUpdate)->Unit(benchmark::kMicrosecond);

}  // namespace
