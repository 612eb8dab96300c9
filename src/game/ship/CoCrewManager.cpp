/*
 * Seats a ship's crew in a single pass. update waits for its moment, sets the flag that ends the
 * waiting, then runs placeChairs and seatCrew in that order. Both collect matching descendants,
 * hold them strongly and hand over one at a time those still alive. Chairs and crew members are
 * created unstarted, checked for the components the seating uses and set up through them before
 * start. A failure leaves out that one object and the pass goes on.
 */
#include "ship/CoCrewManager.h"

#include "core/FormatString.h"
#include "core/Log.h"
#include "object/CoPlacement.h"
#include "object/CoTransformAttach.h"
#include "object/Env.h"
#include "object/EnvDir.h"
#include "object/GoTempl.h"
#include "object/TemplNotFoundException.h"
#include "render/CoRenderLayer.h"
#include "ship/CoCrewMan.h"
#include "ship/CoCrewManSpot.h"
#include "ship/contracts/BattlePhase.h"
#include "ship/contracts/ShipGun.h"

#include <vector>

namespace {

// Guns are the weapons' components; here only their presence counts.
const char* const kChairSpotName = "chairSpot";

// The template at the path, or null after a line on "error": a missing
// template leaves one chair or crew member out, it does not stop the battle.
GoTempl* findTemplOrReport(Env* env, const std::string& path, const char* what) {
    GoTempl* templ = nullptr;
    if (env && env->m_rootDir)
        templ = findTemplUnreported([&] { return env->m_rootDir->findTempl(path, nullptr, nullptr); });
    if (!templ) logLine("error", formatString("crewManager: %s template %s not found, skipped", what, path).c_str());
    return templ;
}

// Whether the made object has every component the seating needs; if not, the
// object is reported and killed, so nothing half-made stays in the ship.
bool hasComponents(GameObject* object, const char* what, const std::string& path,
                   std::initializer_list<const std::string*> tags) {
    for (const std::string* tag : tags) {
        if (object->hasComponent(*tag)) continue;
        logLine("error",
                formatString("crewManager: %s template %s has no %s component, skipped", what, path, *tag).c_str());
        object->kill();
        return false;
    }
    return true;
}

}  // namespace

CoCrewManager::MyDef::MyDef() {
    property("crewFolder", &CoCrewManager::m_crewFolder);
    property("preBuilderStart", &CoCrewManager::m_preBuilderStart);
}

void CoCrewManager::start(int /*phase*/) { addThinker(2.0f); }

void CoCrewManager::update(float /*dt*/) {
    if (m_seated) return;
    if (!m_preBuilderStart && !isBattleIntroStarted(getOwner()->getEnv())) return;
    // Set before the work, so the pass runs once even when templates are missing; nothing left out
    // is tried again.
    m_seated = true;
    // The start hooks of chairs and crew may kill the ship object; this keeps it valid until both
    // passes are through.
    ObjectKeepAlive keep(getOwner());
    placeChairs();
    seatCrew();
}

void CoCrewManager::placeChairs() {
    std::vector<GameObject*> guns;
    getOwner()->collectDescendantsImplementing<ShipGun>(guns);
    // Held strongly: making a chair runs foreign start hooks, which may kill a gun.
    const std::vector<StrongPtr<GameObject>> held(guns.begin(), guns.end());
    for (const StrongPtr<GameObject>& gun : held) {
        // The strong reference keeps the gun's memory, not its life: an earlier chair's start may
        // have killed it.
        if (gun->isDead()) continue;
        GameObject* chairSpot = gun->findChild(kChairSpotName);
        if (!isLiveObject(chairSpot)) continue;
        placeChair(gun.get(), chairSpot);
    }
}

void CoCrewManager::placeChair(GameObject* gun, GameObject* chairSpot) {
    GoTempl* templ = findTemplOrReport(getOwner()->getEnv(), kChairTempl, "chair");
    if (!templ) return;
    // Created with false and started by hand at the end, so mirroring, layer parent and target are
    // in place when the start hooks run.
    StrongPtr<GameObject> chair = templ->create(gun, false);
    if (!chair) return;
    if (!hasComponents(chair.get(), "chair", kChairTempl,
                       {&CoPlacement::typeName(), &CoRenderLayer::typeName(), &CoTransformAttach::typeName()}))
        return;
    CoPlacement* gunPlacement = gun->co<CoPlacement>();
    Mat3 mirror = Mat3::identity();
    // Element 0 scales x, so -1 turns a point (3, 2) into (-3, 2). A gun without a placement
    // counts as not mirrored.
    if (gunPlacement && gunPlacement->getTransform().isMirrored()) mirror[0] = -1.0f;
    chair->co<CoPlacement>()->setTransform(mirror);
    chair->co<CoRenderLayer>()->setLayerParent(getOwner());
    chair->co<CoTransformAttach>()->setTarget(chairSpot);
    chair->start();
}

void CoCrewManager::seatCrew() {
    std::vector<GameObject*> spots;
    getOwner()->collectDescendantsWithComponent(CoCrewManSpot::typeKey(), spots);
    const std::vector<StrongPtr<GameObject>> held(spots.begin(), spots.end());
    for (const StrongPtr<GameObject>& spot : held) {
        if (!spot->isDead()) seatCrewMan(spot.get());
    }
}

void CoCrewManager::seatCrewMan(GameObject* spot) {
    const auto* place = spot->find<CoCrewManSpot>();
    // A folder "crew" and a type "gunner" give "crew/gunner".
    const std::string path = formatString("%s/%s", m_crewFolder, place->m_crewType);
    GoTempl* templ = findTemplOrReport(getOwner()->getEnv(), path, "crew");
    if (!templ) return;
    StrongPtr<GameObject> crew = templ->create(getOwner(), false);
    if (!crew) return;
    if (!hasComponents(crew.get(), "crew", path,
                       {&CoPlacement::typeName(), &CoRenderLayer::typeName(), &CoTransformAttach::typeName(),
                        &CoCrewMan::typeName()}))
        return;
    CoRenderLayer* layer = crew->co<CoRenderLayer>();
    layer->setLayerParent(spot);
    layer->setLayer(kCrewLayer);
    // Start comes before attachToSpot because the crew member's animator, body and attachment
    // pointers are wired at start; attached earlier, it would find them null and neither follow
    // nor sit.
    crew->start();
    // Its own start hooks may have killed it.
    if (crew->isDead()) return;
    crew->co<CoCrewMan>()->attachToSpot(spot);
}
