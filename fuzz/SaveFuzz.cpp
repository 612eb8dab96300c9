// libFuzzer target for what players keep and share: the player data file and
// a saved ship. Each input is loaded as the game loads it, twice: once as the
// player data and once as the saved ship of the first level, each time through
// the start screen, the level (its ship seeded or kept), a few frames and the
// level select. After each run every file the game saved must parse, and an
// input the game could not use must still be on disk, byte for byte. A file
// whose build reports a fatal error is the game's to set aside; one that sends
// a fatal error to the error box (which an unattended game answers by ending),
// or any exit while an input runs, aborts: libFuzzer records it as a finding.
//
// Runs on the sample data of the repository; needs no display. A saved ship
// the game keeps is also played into its battle for a few frames, so its
// guns fire. Besides the shared XML mutations, a value whose property
// declares a kind (`PropertyKind`: a template a weapon fires, an effect, a
// material) or names a template is given names of other kinds, the rocket,
// or the template holding it: the game writes no such value into a player's
// file, so it must refuse it at load.

#include "GameFuzzSupport.h"
#include "core/EngError.h"
#include "fs/FileSystem.h"
#include "object/ComponentDef.h"
#include "object/PropertyDef.h"

#include <tinyxml.h>

#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace {

namespace fsys = std::filesystem;
using gamefuzz::readBytes;
using gamefuzz::saveFolder;
using gamefuzz::writeBytes;

// Enough for the level's objects to start, think and step.
const int kLevelFrames = 4;
// Enough battle for the first shots of a saved ship's guns.
const int kBattleFrames = 20;
const char* const kPlayerDataFile = "objects/playerData/objects.xml";
const char* const kFirstShipFile = "objects/playerShips/levelShip_laserBoss/objects.xml";

// Set while an input runs.
bool g_inputRunning = false;

// A player's file must never end the game, through the error box or otherwise.
void abortOnUnansweredFatalError(const std::string& message) {
    std::fprintf(stderr, "a fatal error would end the game: %s\n", message.c_str());
    std::abort();
}

void abortOnExitDuringInput() {
    if (!g_inputRunning) return;
    std::fprintf(stderr, "the game exited while it loaded the input\n");
    std::abort();
}

// The start screen, the level, a few frames (of its battle too, when
// asked), the level select.
void playThrough(int levelIndex, bool battle) {
    gamefuzz::enterLevel(levelIndex, kLevelFrames);
    if (battle) gamefuzz::playBattle(kBattleFrames);
    gamefuzz::leaveForLevelSelect();
}

// Every file the game saved parses; the input, when the game could not use
// it (it does not parse, or the game kept it aside), is still on disk.
void checkSaveFolder(const std::string& input, bool inputParses) {
    gamefuzz::checkSavedXmlParses();
    bool inputKept = false, keptAside = false;
    for (const auto& entry : fsys::recursive_directory_iterator(saveFolder())) {
        if (!entry.is_regular_file()) continue;
        const std::string relative = fsys::relative(entry.path(), saveFolder()).string();
        if (relative.find(".unreadable") != std::string::npos || relative.find(".broken") != std::string::npos)
            keptAside = true;
        if (readBytes(entry.path()) == input) inputKept = true;
    }
    if ((!inputParses || keptAside) && !inputKept) {
        std::fprintf(stderr, "an input the game could not use is gone from the disk\n");
        __builtin_trap();
    }
}

void runAs(const char* file, int levelIndex, bool battle, const std::string& input) {
    fsys::remove_all(saveFolder());
    writeBytes(saveFolder() / file, input);
    TiXmlDocument doc;
    const bool parses = fs::loadXml(doc, std::string("/save/") + file);
    playThrough(levelIndex, battle);
    checkSaveFolder(input, parses);
}

// Names of things of many kinds: plates, the game's own objects, a shell, the
// rocket, an explosion, effects, a material and one that is none, and the
// templates that hold the value (which would copy themselves).
const char* const kNamesOfOtherKinds[] = {"/ship/woodPlate",
                                          "/templs/playerData/playerData",
                                          "/templs/game/game",
                                          "/templs/builder/shipBuilder",
                                          "/levels/levelSelectMenu/menu",
                                          "/templs/arsenal/cannonBall",
                                          "/templs/arsenal/rocket",
                                          "/templs/arsenal/flame",
                                          "/templs/arsenal/bomb",
                                          "/templs/arsenal/muzzleFlash",
                                          "/templs/arsenal/blast",
                                          "steel",
                                          "unobtainium",
                                          "parent",
                                          "ship"};

// The value elements of the document whose property declares a kind or
// names a template, read through the components' own declarations.
void collectKindedValues(TiXmlElement& element, std::vector<TiXmlElement*>& out) {
    const ComponentDef* def = findDef(element.ValueStr());
    for (TiXmlElement* child = element.FirstChildElement(); child; child = child->NextSiblingElement()) {
        if (def) {
            auto property = def->m_properties.find(child->ValueStr());
            if (property != def->m_properties.end() && (property->second->m_kind || property->second->namesTemplate()))
                out.push_back(child);
        }
        collectKindedValues(*child, out);
    }
}

// One value with a declared kind takes a name of another kind; false when
// the input has none.
bool giveANameOfAnotherKind(uint8_t* data, size_t& size, size_t maxSize, std::mt19937& rng) {
    TiXmlDocument doc;
    doc.Parse(std::string(reinterpret_cast<const char*>(data), size).c_str());
    if (doc.Error() || !doc.RootElement()) return false;
    std::vector<TiXmlElement*> values;
    collectKindedValues(*doc.RootElement(), values);
    if (values.empty()) return false;
    TiXmlElement* value = values[rng() % values.size()];
    value->Clear();
    const size_t names = sizeof(kNamesOfOtherKinds) / sizeof(kNamesOfOtherKinds[0]);
    value->InsertEndChild(TiXmlText(kNamesOfOtherKinds[rng() % names]));
    TiXmlPrinter printer;
    doc.Accept(&printer);
    if (printer.Str().size() > maxSize) return false;
    std::memcpy(data, printer.Str().data(), printer.Str().size());
    size = printer.Str().size();
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // An error box must never wait for an answer: an error the game cannot
    // go on from ends the run.
    setenv("TARNWING_NO_DIALOGS", "1", 1);
    setFatalErrorObserverForTests(abortOnUnansweredFatalError);
    std::atexit(abortOnExitDuringInput);
    return gamefuzz::startGame(false) ? 0 : 1;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    g_inputRunning = true;
    // As the player data: the level it names (kept inside the list).
    runAs(kPlayerDataFile, -1, false, input);
    // As the saved ship of the first level, with fresh progress.
    runAs(kFirstShipFile, 0, true, input);
    g_inputRunning = false;
    return 0;
}

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned seed) {
    std::mt19937 rng(seed);
    if (rng() % 4 == 0 && giveANameOfAnotherKind(data, size, maxSize, rng)) return size;
    return gamefuzz::mutateXml(data, size, maxSize, seed, 0);
}
