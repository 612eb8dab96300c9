#include "builder/CoTargetFlag.h"

#include "builder/CoBuilderSaveable.h"
#include "core/FormatString.h"
#include "object/CoTempl.h"
#include "object/CoTransformAttach.h"
#include "object/Env.h"
#include "object/GoTempl.h"
#include "object/PlayerFileWrites.h"
#include "render/CoTextRender.h"
#include "ship/CoPiece.h"
#include "ship/CoShip.h"
#include "weapons/CoLobTargetable.h"

namespace {

// After the pieces have moved: the flag has nothing to do in a frame after its first.
const float kPriority = 4.0f;
// The flag's child that shows its number.
const char* const kLabelChild = "textName";
// What a saved ship holds of a flag: what it marks, for which level, and its order.
const PlayerFileWrite kFlagWrite(PlayerFilePart::ShipPart, &CoTargetFlag::typeKey,
                                 {"forLevel", "targetShipName", "targetName", "id"});

}  // namespace

std::string targetNameOf(GameObject* object) {
    GoTempl* templ = object ? object->getTempl() : nullptr;
    return templ ? templ->m_name : std::string();
}

CoTargetFlag::MyDef::MyDef() {
    m_trackInEnv = true;  // the player ship AI and the grab tool find the flags in the environment's list
    property("id", &CoTargetFlag::m_id);
    property("forLevel", &CoTargetFlag::m_forLevel);
    property("targetShipName", &CoTargetFlag::m_targetShipName);
    property("targetName", &CoTargetFlag::m_targetName);
    componentRef(&CoTargetFlag::m_transformAttach);
    componentRef(&CoTargetFlag::m_builderSaveable);
}

void CoTargetFlag::start(int /*phase*/) {
    if (m_builderSaveable) m_builderSaveable->m_onSaving->subscribe(getOwner(), this, &CoTargetFlag::writeBack);
    addThinker(kPriority);
}

void CoTargetFlag::update(float /*dt*/) {
    if (!m_linked) link();
}

void CoTargetFlag::onKill() {
    if (m_flagged) {
        if (auto* targetable = m_flagged->find<CoLobTargetable>()) targetable->m_priority = m_savedPriority;
    }
    m_flagged = nullptr;
}

void CoTargetFlag::link() {
    if (m_linked) return;
    m_linked = true;
    GameObject* owner = getOwner();
    Env* env = owner->getEnv();
    if (!env) return;
    GameObject* ship = nullptr;
    for (const StrongPtr<GameObject>& candidate : env->objectsWithComponent(CoShip::typeName())) {
        if (targetNameOf(candidate.get()) == m_targetShipName) {
            ship = candidate.get();
            break;
        }
    }
    GameObject* piece = ship ? ship->findChild(m_targetName) : nullptr;
    if (!isLiveObject(piece)) return;
    if (m_transformAttach) m_transformAttach->setTarget(piece);
    if (auto* targetable = piece->find<CoLobTargetable>()) m_savedPriority = targetable->m_priority;
    if (auto* coPiece = piece->find<CoPiece>())
        coPiece->m_onDisconnected->subscribe(owner, [owner]() { owner->kill(); });
    m_flagged = piece;
    setId(m_id);
}

void CoTargetFlag::setId(int id) {
    m_id = id;
    GameObject* label = getOwner()->findChild(kLabelChild);
    if (auto* text = label ? label->find<CoTextRender>() : nullptr) text->setText(formatString("%d", id + 1));
    if (!m_flagged) return;
    if (auto* targetable = m_flagged->find<CoLobTargetable>()) targetable->m_priority = kFirstPriority + float(id);
}

void CoTargetFlag::writeBack() {
    GoTempl* templ = getOwner()->getTempl();
    CoTempl* flagTempl = templ ? templ->getComponentTempl(typeName()) : nullptr;
    if (!flagTempl) return;
    kFlagWrite.set(*flagTempl, "forLevel", m_forLevel);
    kFlagWrite.set(*flagTempl, "targetShipName", m_targetShipName);
    kFlagWrite.set(*flagTempl, "targetName", m_targetName);
    kFlagWrite.set(*flagTempl, "id", m_id);
    // A flag the grab tool made has no "targetFlag" element yet; the file must get one.
    flagTempl->m_loadedFromXml = 1;
}
