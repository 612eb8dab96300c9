#pragma once
// Battles for the weapon tests, on the ship tests' level: a ship with a gun
// manager and turrets, an enemy to aim at, and the director held so that the
// test moves the battle on by its flags.

#include "object/WoThinker.h"
#include "ship/ShipTestLevel.h"
#include "weapons/CoGun.h"
#include "weapons/CoGunManager.h"

#include <string>
#include <vector>

namespace weapontest {

using shiptest::piece;
using shiptest::ship;

using shiptest::kDirector;
const std::string kLogic = "<go name=\"logic\" templs=\"/logic\"/>";

// Ship "blue" of team 0 at the origin: a gun manager, a core and `guns`
// turrets G0, G1, ... in a row to its right, each with the gun elements.
inline std::string armedShip(int guns, const std::string& gunProps = "<fireRate>100</fireRate>", int team = 0) {
    std::string body =
        "<gunManager/><teamOwned><teamId>" + std::to_string(team) + "</teamId></teamOwned>" + piece("V", "/core", 0, 0);
    for (int i = 0; i < guns; ++i)
        body += piece("G" + std::to_string(i), "/turret", 40.0f * float(i + 1), 0, "<gun>" + gunProps + "</gun>");
    return ship("blue", 0, 0, body);
}

// Ship `name` of team 1 at x: its core alone.
inline std::string enemy(const std::string& name = "red", float x = 800) {
    return ship(name, x, 0, "<teamOwned><teamId>1</teamId></teamOwned>" + piece("V", "/core", 0, 0));
}

// The times (environment clock) and guns of every shot, in order.
struct ShotLog {
    std::vector<float> times;
    std::vector<GameObject*> guns;

    void listen(shiptest::ShipLevel& level, GameObject* gun) {
        gun->co<CoGun>()->m_fireEvent->subscribe(gun, [this, &level, gun]() {
            times.push_back(level.env->m_time);
            guns.push_back(gun);
        });
    }
    // Every turret G0 .. G(n-1) of "/blue".
    void listenAll(shiptest::ShipLevel& level, int n) {
        for (int i = 0; i < n; ++i) listen(level, level.go("/blue.G" + std::to_string(i)));
    }
};

inline void startBattle(shiptest::ShipLevel& level) {
    CoDirector* director = level.heldDirector();
    director->m_battleIntroStarted = true;
    director->m_battleStarted = true;
}

inline CoGun* gunOf(shiptest::ShipLevel& level, const std::string& path) { return level.go(path)->co<CoGun>(); }
inline CoGunManager* managerOf(shiptest::ShipLevel& level, const std::string& path = "/blue") {
    return level.go(path)->co<CoGunManager>();
}

}  // namespace weapontest
