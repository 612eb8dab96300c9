// libFuzzer target for the data tree a campaign level is made from: the
// level's own file, its player ship, the ship pieces, the weapons, the
// arsenal, the effects and the enemy ships. The first byte of an input picks
// the level and the file, the rest takes the file's place; then the game runs
// as a player would meet it: the start screen, the level, its battle for a
// couple of seconds, the level select. Whatever the bytes, the game must
// report what it cannot use and go on, never crash.
// Every error box is answered Retry, as a player may: the code behind it must
// then fall back, and a crash after the answer is a finding like any other.
//
// Runs on a copy of the sample data; needs no display. When the first corpus
// folder named on the command line holds nothing, the sample files are
// written into it as seeds.

#include "GameFuzzSupport.h"
#include "platform/MessageBox.h"

#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <string>

namespace {

namespace fsys = std::filesystem;
using gamefuzz::objectsFolder;
using gamefuzz::readBytes;
using gamefuzz::writeBytes;

// Long enough for the level to start and its build phase to settle.
const int kLevelFrames = 4;
// Two seconds of battle: guns aim, fire, and shots burst.
const int kBattleFrames = 120;

// The campaign's levels, in its order, under the data tree's objects folder.
const char* const kLevels[] = {
    "levels/spLevels/production/1_jungle/01_laserBoss/",
    "levels/spLevels/production/1_jungle/02_mirvMan/",
    "levels/spLevels/production/2_ice/01_bigFish/",
    "levels/spLevels/production/2_ice/02_iceGun/",
};
const size_t kLevelCount = sizeof(kLevels) / sizeof(kLevels[0]);

// The files an input may stand for: the first two in the level's folder,
// the rest under the objects folder.
const char* const kTargets[] = {
    "level/objects.xml",          "playerShip/objects.xml", "ship/objects.xml",         "templs/weapons/objects.xml",
    "templs/arsenal/objects.xml", "templs/vfx/objects.xml", "templs/ships/objects.xml",
};
const size_t kTargetCount = sizeof(kTargets) / sizeof(kTargets[0]);
const size_t kLevelTargets = 2;

struct Choice {
    size_t level;
    size_t target;
};

Choice choiceOf(uint8_t byte) { return Choice{(byte / kTargetCount) % kLevelCount, byte % kTargetCount}; }

uint8_t byteOf(const Choice& choice) { return uint8_t(choice.level * kTargetCount + choice.target); }

fsys::path targetPath(const Choice& choice) {
    const fsys::path in = choice.target < kLevelTargets ? objectsFolder() / kLevels[choice.level] : objectsFolder();
    return in / kTargets[choice.target];
}

// The start screen, the level into its battle, the level select.
void playThrough(size_t level) {
    gamefuzz::enterLevel(int(level), kLevelFrames);
    gamefuzz::playBattle(kBattleFrames);
    gamefuzz::leaveForLevelSelect();
}

void writeSeed(const fsys::path& folder, const Choice& choice) {
    const uint8_t byte = byteOf(choice);
    writeBytes(folder / ("seed-" + std::to_string(byte)), std::string(1, char(byte)) + readBytes(targetPath(choice)));
}

// Seeds: every file of the first level, and each other level's own file,
// behind their first bytes.
void writeSeeds(const fsys::path& folder) {
    std::error_code error;
    if (!fsys::is_directory(folder, error) || !fsys::is_empty(folder, error)) return;
    for (size_t target = 0; target < kTargetCount; ++target) writeSeed(folder, Choice{0, target});
    for (size_t level = 1; level < kLevelCount; ++level) writeSeed(folder, Choice{level, 0});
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
    const Choice choice = choiceOf(data[0]);
    const fsys::path target = targetPath(choice);
    const std::string original = readBytes(target);
    writeBytes(target, std::string(reinterpret_cast<const char*>(data) + 1, size - 1));
    // Each input starts from fresh progress: what a run saves stays out of the next.
    gamefuzz::clearSaveFolder();
    playThrough(choice.level);
    writeBytes(target, original);
    return 0;
}

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned seed) {
    return gamefuzz::mutateXml(data, size, maxSize, seed, 1);
}
