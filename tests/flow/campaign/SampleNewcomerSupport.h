#pragma once
// A sample level's default ship with pieces added (what a newcomer adds by
// following the level's tutorial, say) or left off, written where the builder keeps the
// player's ship (the level's copy under "/save"), so that the campaign loads
// the ship as the builder saved it.

#include "SampleData.h"

#include <fstream>
#include <string>
#include <vector>

// 1-1's tutorial: a pea gun from the gun tray on the free place left of the
// default ship's top steel plate, welded to it and to the wood below.
inline const char* const kNewcomerPeaGun =
    "<go name=\"gun0\" templs=\"/ship/peaGunLv0\"><placement><childOffset><translate>-40, -40</translate>"
    "</childOffset></placement></go>"
    "<go name=\"weldGun0\" templs=\"/ship/weld\"><placement><childOffset><translate>-20, -40</translate>"
    "</childOffset></placement><weld><pieces><entry>parent.gun0</entry><entry>parent.top1</entry></pieces></weld>"
    "</go>"
    "<go name=\"weldGun1\" templs=\"/ship/weld\"><placement><childOffset><translate>-40, -20</translate>"
    "</childOffset></placement><weld><pieces><entry>parent.gun0</entry><entry>parent.mid1</entry></pieces></weld>"
    "</go>";

// Two rifles on the free places either side of 1-1's top steel plate,
// welded to it and to the wood below them.
inline const char* const kSampleTwoRifles =
    "<go name=\"rifle0\" templs=\"/ship/rifle\"><placement><childOffset><translate>-40, -40</translate>"
    "</childOffset></placement></go>"
    "<go name=\"rifle1\" templs=\"/ship/rifle\"><placement><childOffset><translate>40, -40</translate>"
    "</childOffset></placement></go>"
    "<go name=\"weldRifle0\" templs=\"/ship/weld\"><placement><childOffset><translate>-20, -40</translate>"
    "</childOffset></placement><weld><pieces><entry>parent.rifle0</entry><entry>parent.top1</entry></pieces></weld>"
    "</go>"
    "<go name=\"weldRifle1\" templs=\"/ship/weld\"><placement><childOffset><translate>-40, -20</translate>"
    "</childOffset></placement><weld><pieces><entry>parent.rifle0</entry><entry>parent.mid1</entry></pieces></weld>"
    "</go>"
    "<go name=\"weldRifle2\" templs=\"/ship/weld\"><placement><childOffset><translate>20, -40</translate>"
    "</childOffset></placement><weld><pieces><entry>parent.top1</entry><entry>parent.rifle1</entry></pieces></weld>"
    "</go>"
    "<go name=\"weldRifle3\" templs=\"/ship/weld\"><placement><childOffset><translate>40, -20</translate>"
    "</childOffset></placement><weld><pieces><entry>parent.rifle1</entry><entry>parent.mid3</entry></pieces></weld>"
    "</go>";

// 2-1's tutorial: a gun that does explosive damage (a pea gun) on the free
// place at the front end of the top row, welded to the rifle beside it and to
// the wood below.
inline const char* const kNewcomerFrontPeaGun =
    "<go name=\"gun2\" templs=\"/ship/peaGunLv0\"><placement><childOffset><translate>-80, -40</translate>"
    "</childOffset></placement></go>"
    "<go name=\"weldGun2\" templs=\"/ship/weld\"><placement><childOffset><translate>-60, -40</translate>"
    "</childOffset></placement><weld><pieces><entry>parent.gun2</entry><entry>parent.rifle0</entry></pieces></weld>"
    "</go>"
    "<go name=\"weldGun3\" templs=\"/ship/weld\"><placement><childOffset><translate>-80, -20</translate>"
    "</childOffset></placement><weld><pieces><entry>parent.gun2</entry><entry>parent.mid0</entry></pieces></weld>"
    "</go>";

// 2-2's gold play, a third gun where the frost does not reach it first: a pea
// gun on the right end of the gun row above the core, welded to the rifle
// beside it and to the wood below.
inline const char* const kThirdGunRightEnd =
    "<go name=\"gun2\" templs=\"/ship/peaGunLv0\"><placement><childOffset><translate>80, -40</translate>"
    "</childOffset></placement></go>"
    "<go name=\"weldGun2\" templs=\"/ship/weld\"><placement><childOffset><translate>60, -40</translate>"
    "</childOffset></placement><weld><pieces><entry>parent.rifle1</entry><entry>parent.gun2</entry></pieces></weld>"
    "</go>"
    "<go name=\"weldGun3\" templs=\"/ship/weld\"><placement><childOffset><translate>80, -20</translate>"
    "</childOffset></placement><weld><pieces><entry>parent.gun2</entry><entry>parent.mid4</entry></pieces></weld>"
    "</go>";

// 2-2's silver play adds to the gold play a fourth gun, a pea gun on the
// left end of the same row, welded to the pea gun beside it and to the wood
// below.
inline const char* const kFourthGunLeftEnd =
    "<go name=\"gun3\" templs=\"/ship/peaGunLv0\"><placement><childOffset><translate>-80, -40</translate>"
    "</childOffset></placement></go>"
    "<go name=\"weldGun4\" templs=\"/ship/weld\"><placement><childOffset><translate>-60, -40</translate>"
    "</childOffset></placement><weld><pieces><entry>parent.gun3</entry><entry>parent.gun0</entry></pieces></weld>"
    "</go>"
    "<go name=\"weldGun5\" templs=\"/ship/weld\"><placement><childOffset><translate>-80, -20</translate>"
    "</childOffset></placement><weld><pieces><entry>parent.gun3</entry><entry>parent.mid0</entry></pieces></weld>"
    "</go>";

// 1-2's tutorial: the first target flag, on the enemy's core.
inline const char* const kNewcomerCoreFlag =
    "<go name=\"flag0\" templs=\"/templs/ship/targetFlags/flag\"><placement/><targetFlag><id>0</id>"
    "<targetShipName>enemyShip</targetShipName><targetName>root</targetName></targetFlag></go>";

// 2-1's pieces to leave off: every gun of the default ship, or the gold
// play's steel plate and rifle (with the welds that hold them).
inline const std::vector<std::string> kBigFishNoGuns = {"rifle0", "rifle1"};
inline const std::vector<std::string> kBigFishGoldLeftOff = {"top1", "rifle1"};

// 2-1's gold play: a pea gun on top of the core where the steel plate was,
// welded to the core and to the rifle beside it.
inline const char* const kPeaGunOnCore =
    "<go name=\"gun2\" templs=\"/ship/peaGunLv0\"><placement><childOffset><translate>0, -40</translate>"
    "</childOffset></placement></go>"
    "<go name=\"weldGun2\" templs=\"/ship/weld\"><placement><childOffset><translate>0, -20</translate>"
    "</childOffset></placement><weld><pieces><entry>parent.gun2</entry><entry>parent.root</entry></pieces></weld>"
    "</go>"
    "<go name=\"weldGun3\" templs=\"/ship/weld\"><placement><childOffset><translate>-20, -40</translate>"
    "</childOffset></placement><weld><pieces><entry>parent.rifle0</entry><entry>parent.gun2</entry></pieces></weld>"
    "</go>";

// 2-1's default ship with a third driven wheel under the middle of its hull,
// below the core, where the builder lets the player drag one.
inline const char* const kBigFishMiddleWheel =
    "<go name=\"wheelM\" templs=\"/ship/wheel\"><placement><childOffset><translate>0, 60</translate>"
    "</childOffset></placement></go>"
    "<go name=\"motorM\" templs=\"/ship/motor\"><placement><childOffset><translate>0, 60</translate>"
    "</childOffset></placement><weld><pieces><entry>parent.wheelM</entry><entry>parent.low2</entry></pieces></weld>"
    "</go>";

// Writes the default ship of the level (its key and its folder under the
// production levels, "/1_jungle/01_laserBoss" say) with `added` inside the
// ship's element into the save folder of `data`, and without the pieces named
// in `removed` and every weld that holds one of them; false when the default
// ship cannot be read or lacks a piece named to be removed.
inline bool writeSampleShipWith(SampleData& data, const std::string& key, const std::string& production,
                                const std::string& added, const std::vector<std::string>& removed = {}) {
    std::ifstream in(TARNWING_SOURCE_DIR "/data/objects/levels/spLevels/production" + production +
                     "/playerShip/objects.xml");
    std::string ship, line;
    // The default ships keep each piece and each weld on a line of its own.
    std::vector<std::string> found;
    while (std::getline(in, line)) {
        bool keep = true;
        for (const std::string& name : removed) {
            if (line.find("<go name=\"" + name + "\"") != std::string::npos) found.push_back(name);
            if (line.find("<go name=\"" + name + "\"") != std::string::npos ||
                line.find("<entry>parent." + name + "</entry>") != std::string::npos)
                keep = false;
        }
        if (keep) ship += line + "\n";
    }
    if (found.size() != removed.size()) return false;
    const size_t end = ship.rfind("</go>");
    if (end == std::string::npos) return false;
    ship.insert(end, added);
    data.scratch().write("save/objects/playerShips/levelShip_" + key + "/objects.xml", ship);
    return true;
}
