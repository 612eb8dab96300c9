#include "builder/ShipWelds.h"

#include "core/FormatString.h"
#include "core/Log.h"
#include "object/CoPlacement.h"
#include "object/Env.h"
#include "object/EnvDir.h"
#include "object/GoTempl.h"
#include "object/TemplLookupScope.h"
#include "physics/WoPhysical.h"
#include "ship/CoPiece.h"
#include "ship/CoShip.h"
#include "ship/CoWeld.h"
#include "ship/contracts/ShipSaveable.h"

bool isWheelSite(const WeldSite& site) {
    for (GameObject* piece : site.joinedPieces) {
        GoTempl* templ = piece ? piece->getTempl() : nullptr;
        if (!templ) continue;
        for (const std::string& parent : templ->m_parentNames) {
            if (parent.find("wheel") != std::string::npos) return true;
        }
    }
    return false;
}

void collectShipPieces(GameObject* ship, std::vector<GameObject*>& out) {
    ship->collectDescendantsWithComponent(CoPiece::typeKey(), out);
}

void unweldPieces(const std::vector<StrongPtr<GameObject>>& pieces) {
    for (const StrongPtr<GameObject>& piece : pieces) {
        CoPiece* p = piece ? piece->find<CoPiece>() : nullptr;
        if (!p) continue;
        // Leaving a weld changes the piece's list, so walk a copy.
        const std::vector<StrongPtr<GameObject>> welds = p->getWelds();
        for (const StrongPtr<GameObject>& weld : welds) {
            if (isLiveObject(weld.get())) weld->co<CoWeld>()->removePiece(piece.get());
        }
    }
}

namespace {

// A weld and its joints are named in their directory when made (each weld
// by a name of its own); dead, they would stay there, with all they hold,
// until the level closes: every drop would add a ship's worth of welds.
void forgetName(GameObject* object) {
    EnvDir* dir = object->m_envDir.get();
    GoTempl* templ = object->templIfSet();
    if (!dir || !templ) return;
    dir->forgetObject(templ->m_name, object);
}

void removeAllWelds(GameObject* ship) {
    std::vector<GameObject*> welds;
    ship->collectDescendantsWithComponent(CoWeld::typeKey(), welds);
    std::vector<StrongPtr<GameObject>> held(welds.begin(), welds.end());
    std::vector<StrongPtr<GameObject>> joints;
    for (const StrongPtr<GameObject>& weld : held) {
        if (weld->isDead()) continue;
        joints = weld->co<CoWeld>()->joints();
        if (ShipSaveable* saveable = findShipSaveable(weld.get())) {
            saveable->removeFromShip();
        } else {
            weld->kill();
        }
        forgetName(weld.get());
        for (const StrongPtr<GameObject>& joint : joints) forgetName(joint.get());
    }
}

void makeWeld(GameObject* ship, CoShip& shipCo, GoTempl* source, const WeldSite& site) {
    GoTempl* shipTempl = ship->getTempl();
    if (!shipTempl) return;
    StrongPtr<GoTempl> templ = source->createInDir(shipTempl->m_dir, shipTempl);
    templ->setName(shipCo.nextPieceName("weld"));
    StrongPtr<GameObject> weld = templ->create(ship, false);
    if (!weld) return;
    if (auto* placement = weld->find<CoPlacement>()) placement->setTransform(Mat3::translation(site.centre));
    if (auto* w = weld->find<CoWeld>()) {
        for (GameObject* piece : site.joinedPieces) w->addPiece(piece);
    }
    weld->start();
}

}  // namespace

void rebuildShipWelds(GameObject* ship) {
    if (!ship) return;
    // The welds are named and saved by the ship: an object without one keeps its pieces as they are.
    CoShip* shipCo = ship->find<CoShip>();
    if (!shipCo) {
        logLine("error", formatString("%s is no ship: its pieces are not welded", templPathOf(ship)).c_str());
        return;
    }
    ObjectKeepAlive keep(ship);
    removeAllWelds(ship);
    Env* env = ship->getEnv();
    // The removed welds go now, with their joints and templates, before the
    // new ones are made: not at the end of the frame, after them.
    if (env) env->purgeDeadObjects();
    std::vector<GameObject*> pieces;
    collectShipPieces(ship, pieces);
    std::vector<WeldSite> sites;
    findWeldSites(pieces, sites);
    // The new welds merge their pieces' bodies: held back and made at once,
    // each piece moves once instead of the growing group at every weld.
    WoPhysical* physical = env ? WoPhysical::of(*env) : nullptr;
    struct HeldMerges {
        WoPhysical* world;
        explicit HeldMerges(WoPhysical* w) : world(w) {
            if (world) world->mergeBatch().open();
        }
        ~HeldMerges() {
            if (world) world->mergeBatch().close();
        }
    } held(physical);
    // Every weld derives from one of two templates: their parents and the
    // joint templates they name are resolved once for the whole ship, not
    // once per weld and joint. Only the new welds' templates change meanwhile,
    // nested in the ship's, where no kept path leads.
    TemplLookupScope lookups;
    // Each weld template is looked up once for the whole ship.
    GoTempl* weldSource = nullptr;
    GoTempl* motorSource = nullptr;
    bool weldLooked = false, motorLooked = false;
    for (const WeldSite& site : sites) {
        const bool wheel = isWheelSite(site);
        const char* path = wheel ? kMotorTempl : kWeldTempl;
        GoTempl*& source = wheel ? motorSource : weldSource;
        bool& looked = wheel ? motorLooked : weldLooked;
        if (!looked) {
            looked = true;
            source = env ? env->findTempl(path) : nullptr;
        }
        if (!source) {
            logLine("error", formatString("%s: no weld template %s; the pieces meeting at %f, %f stay unwelded",
                                          templPathOf(ship), path, site.centre.x(), site.centre.y())
                                 .c_str());
            continue;
        }
        makeWeld(ship, *shipCo, source, site);
    }
}
