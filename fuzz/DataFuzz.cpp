// libFuzzer target for the data tree a level is made from: the first level's
// own file, its player ship, the ship pieces, the weapons, the effects and
// the enemy ships. The first byte of an input picks the file, the rest takes
// its place; then the game runs as a player would meet it: the start screen,
// the level, its battle for a couple of seconds, the level select. Whatever
// the bytes, the game must report what it cannot use and go on, never crash.
// Every error box is answered Retry, as a player may: the code behind it must
// then fall back, and a crash after the answer is a finding like any other.
//
// Runs on a copy of the sample data; needs no display. When the first corpus
// folder named on the command line holds nothing, the sample files are
// written into it as seeds.

#include "GameFuzzSupport.h"
#include "flow/campaign/CoGame.h"
#include "flow/campaign/GameFrame.h"
#include "object/Env.h"
#include "platform/MessageBox.h"

#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <string>

namespace {

namespace fsys = std::filesystem;
using gamefuzz::frame;
using gamefuzz::objectsFolder;
using gamefuzz::readBytes;
using gamefuzz::saveFolder;
using gamefuzz::writeBytes;

// Long enough for the level to start and its build phase to settle.
const int kLevelFrames = 4;
// Two seconds of battle: guns aim, fire, and shots burst.
const int kBattleFrames = 120;

// The files an input may stand for, under the data tree's objects folder.
const char* const kTargets[] = {
    "levels/spLevels/production/1_jungle/01_laserBoss/level/objects.xml",
    "levels/spLevels/production/1_jungle/01_laserBoss/playerShip/objects.xml",
    "ship/objects.xml",
    "templs/weapons/objects.xml",
    "templs/vfx/objects.xml",
    "templs/ships/objects.xml",
};
const size_t kTargetCount = sizeof(kTargets) / sizeof(kTargets[0]);

// The start screen, the first level into its battle, the level select.
void playThrough() {
    gameFrame();
    if (CoGame* game = g_currentEnv ? findCoGame(*g_currentEnv) : nullptr) game->loadLevel(0, true);
    for (int i = 0; i < kLevelFrames; ++i) frame();
    gamefuzz::playBattle(kBattleFrames);
    gamefuzz::leaveForLevelSelect();
}

// Seeds: each target's sample file behind its own first byte.
void writeSeeds(const fsys::path& folder) {
    std::error_code error;
    if (!fsys::is_directory(folder, error) || !fsys::is_empty(folder, error)) return;
    for (size_t i = 0; i < kTargetCount; ++i) {
        const std::string bytes = readBytes(objectsFolder() / kTargets[i]);
        writeBytes(folder / ("seed-" + std::to_string(i)), std::string(1, char(i)) + bytes);
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    // An error box never waits: each is answered Retry, and the game goes on.
    setenv("TARNWING_NO_DIALOGS", "1", 1);
    setBoxAnswerForTest(BoxAnswer::Retry);
    if (!gamefuzz::startGame(true)) return 1;
    for (int i = 1; i < *argc; ++i) {
        const char* arg = (*argv)[i];
        if (arg[0] == '-') continue;
        writeSeeds(arg);
        break;
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const fsys::path target = objectsFolder() / kTargets[data[0] % kTargetCount];
    const std::string original = readBytes(target);
    writeBytes(target, std::string(reinterpret_cast<const char*>(data) + 1, size - 1));
    // Each input starts from fresh progress: what a run saves stays out of the next.
    fsys::remove_all(saveFolder());
    fsys::create_directories(saveFolder());
    playThrough();
    writeBytes(target, original);
    return 0;
}

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned seed) {
    return gamefuzz::mutateXml(data, size, maxSize, seed, 1);
}
