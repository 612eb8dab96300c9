/*
 * Decides which template receives the builder's edits of a ship, and lists the templates the
 * builder can put on one. `prepareShipForBuilding` first moves the ship to the template holding
 * its pieces and only then tests the path, so the saveable flag is cleared on the template that
 * saves will write. `templsTheBuilderPlaces` walks the builder's template tree for tray pieces and
 * resolves each path through `findPlacedTempl`.
 */
#include "builder/BuilderShipFile.h"

#include "builder/CoBuilderTrayPiece.h"
#include "builder/CoTargetFlag.h"
#include "builder/ShipWelds.h"
#include "core/FormatString.h"
#include "core/Log.h"
#include "engine/Config.h"
#include "object/GameObject.h"
#include "object/GoTempl.h"
#include "object/ObjectPath.h"
#include "object/TemplDir.h"
#include "ship/CoShip.h"
#include "ship/contracts/ShipSaveable.h"

namespace {

// The ship template holding the ship's first saveable part, when that is
// not the ship's own template (a level's ship placing a saved one). Level
// arguments that named it are gone by now, so it is known by what it is.
GoTempl* piecesHolder(GameObject* ship, GoTempl* own) {
    // The first live saveable child settles the answer; later ones are not looked at. If its
    // template sits directly in the ship's own template, the result is null and the ship keeps
    // that template.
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

void addPlaced(std::set<std::string>& out, TemplDir* from, const std::string& path) {
    if (GoTempl* templ = from ? findPlacedTempl(*from, path) : nullptr) out.insert(templ->getPath());
}

// The tray pieces of the template, its chain and their children, each template looked at once.
void collectTrayPieces(GoTempl& templ, std::set<GoTempl*>& seen, std::set<std::string>& out) {
    // Besides saving work, this ends the recursion if a template is reached again through its own
    // children.
    if (!seen.insert(&templ).second) return;
    std::vector<GoTempl*> chain{&templ};
    templ.collectParentTempls(chain);
    for (GoTempl* each : chain) {
        const CoTempl* tray = each->ownComponentTempl(CoBuilderTrayPiece::typeName());
        const std::string* piece = tray ? tray->get<std::string>("pieceTempl") : nullptr;
        // The path is resolved from the folder of the template that states it, which may be a
        // parent's, not from the inheriting template's folder.
        if (piece) addPlaced(out, each->m_dir, *piece);
        for (const StrongPtr<GoTempl>& child : each->m_children) collectTrayPieces(*child, seen, out);
    }
}

}  // namespace

GoTempl* findPlacedTempl(TemplDir& from, const std::string& path) {
    const ObjectPath parsed = ObjectPath::parse(path);
    if (parsed.m_name.empty()) return nullptr;
    TemplDir* dir = from.pathDir(parsed);
    return dir ? dir->resolveName(parsed.m_name, nullptr) : nullptr;
}

bool cheatsEnabled() { return g_config && g_config->getBool("cheats", false); }

GoTempl* prepareShipForBuilding(GameObject* ship, bool allowShippedData) {
    GoTempl* templ = ship ? ship->getTempl() : nullptr;
    if (!templ) return nullptr;
    if (GoTempl* holder = piecesHolder(ship, templ)) {
        ship->setTempl(holder);
        templ = holder;
    }
    // A nested template is judged by the outermost one around it. The slash after "save" matters:
    // "/save/a" passes, "/saved/a" does not.
    const std::string path = outermost(templ)->getPath();
    if (!allowShippedData && path.rfind("/save/", 0) != 0) {
        templ->m_saveable = false;
        logLine("builder",
                formatString("ship %s lies outside /save: the builder's edits of it are not saved", path).c_str());
    }
    return templ;
}

std::set<std::string> templsTheBuilderPlaces(TemplDir& tree, const std::string& builderTempl) {
    std::set<std::string> placed;
    std::set<GoTempl*> seen;
    TemplDir& root = *tree.m_root;
    if (GoTempl* builder = findPlacedTempl(root, builderTempl)) collectTrayPieces(*builder, seen, placed);
    for (const char* path : {kWeldTempl, kMotorTempl, kTargetFlagTempl}) addPlaced(placed, &root, path);
    return placed;
}
