#include "builder/BuilderShipFile.h"

#include "core/FormatString.h"
#include "core/Log.h"
#include "engine/Config.h"
#include "object/GameObject.h"
#include "object/GoTempl.h"
#include "ship/CoShip.h"
#include "ship/contracts/ShipSaveable.h"

namespace {

// The ship template holding the ship's first saveable part, when that is
// not the ship's own template (a level's ship placing a saved one). Level
// arguments that named it are gone by now, so it is known by what it is.
GoTempl* piecesHolder(GameObject* ship, GoTempl* own) {
    for (const StrongPtr<GameObject>& child : ship->children()) {
        if (child->isDead() || !findShipSaveable(child.get())) continue;
        GoTempl* templ = child->getTempl();
        GoTempl* outer = templ ? templ->m_outer : nullptr;
        if (!outer || outer == own || !outer->hasComponentTempl(CoShip::typeName())) return nullptr;
        return outer;
    }
    return nullptr;
}

GoTempl* outermost(GoTempl* templ) {
    while (templ->m_outer) templ = templ->m_outer;
    return templ;
}

}  // namespace

bool cheatsEnabled() { return g_config && g_config->getBool("cheats", false); }

GoTempl* prepareShipForBuilding(GameObject* ship, bool allowShippedData) {
    GoTempl* templ = ship ? ship->getTempl() : nullptr;
    if (!templ) return nullptr;
    if (GoTempl* holder = piecesHolder(ship, templ)) {
        ship->setTempl(holder);
        templ = holder;
    }
    const std::string path = outermost(templ)->getPath();
    if (!allowShippedData && path.rfind("/save/", 0) != 0) {
        templ->m_saveable = false;
        logLine("builder",
                formatString("ship %s lies outside /save: the builder's edits of it are not saved", path).c_str());
    }
    return templ;
}
