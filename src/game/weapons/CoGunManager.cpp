/*
 * Keeps a ship's target and its count of live guns current, and sets the guns firing when the
 * battle starts. Guns add themselves to m_guns as they start; update prunes that list, and the
 * guns read m_liveGuns and write m_lastShotTime to space their shots. Until the guns are armed,
 * update looks for a target whenever there is none; afterwards it chooses again only on losing
 * one.
 */
#include "weapons/CoGunManager.h"

#include "object/Env.h"
#include "ship/CoPiece.h"
#include "ship/CoTeamOwned.h"
#include "ship/CoVictoryPiece.h"
#include "ship/contracts/BattlePhase.h"
#include "weapons/CoGun.h"

CoGunManager::MyDef::MyDef() = default;

CoGunManager::CoGunManager() : m_targetNeededEvent(new GoEventT<void()>) {}

CoGunManager::~CoGunManager() = default;

// Guns think at the same priority and count on this thinker being registered first, so that they
// see the recount of the same step.
void CoGunManager::start(int /*phase*/) { addThinker(2.0f); }

void CoGunManager::onKill() {
    m_target = nullptr;
    m_guns.clear();
}

namespace {

// A target that died, or a piece that broke off its ship, is no longer worth
// shooting; a target without a piece (a lob target) stays until it dies.
bool isLostTarget(GameObject* target) {
    if (target->isDead()) return true;
    const CoPiece* piece = target->find<CoPiece>();
    return piece && !piece->m_connected;
}

}  // namespace

void CoGunManager::update(float /*dt*/) {
    Env* env = getOwner()->getEnv();
    if (!isBattleIntroStarted(env)) return;
    m_liveGuns = 0;
    for (size_t i = 0; i < m_guns.size();) {
        if (m_guns[i]->isDead()) {
            // The next gun moves into slot i, so the index stays put; advancing it would skip that
            // gun.
            m_guns.erase(m_guns.begin() + std::ptrdiff_t(i));
            continue;
        }
        ++m_liveGuns;
        ++i;
    }
    if (m_target && isLostTarget(m_target.get())) {
        m_target = nullptr;
        chooseDefaultTarget();
    }
    if (m_armed) return;
    if (!m_target) chooseDefaultTarget();
    if (isBattleStarted(env)) armGuns();
}

void CoGunManager::chooseDefaultTarget() {
    GameObject* owner = getOwner();
    ObjectKeepAlive keep(owner);
    m_targetNeededEvent->fire();
    // A handler may have killed the ship, and a target taken after onKill would be held by a dead
    // object.
    if (m_target || owner->isDead()) return;
    Env* env = owner->getEnv();
    if (!env) return;
    const int team = findTeamId(owner);
    for (const StrongPtr<GameObject>& candidate : env->objectsWithComponent(CoVictoryPiece::typeName())) {
        const CoPiece* piece = candidate->find<CoPiece>();
        if (piece && piece->m_connected && findTeamId(candidate.get()) != team) {
            m_target = candidate;
            return;
        }
    }
}

void CoGunManager::armGuns() {
    m_armed = true;
    if (!m_target) chooseDefaultTarget();
    std::vector<GameObject*> guns;
    // Searched below the ship and not taken from m_guns, so arming does not depend on a gun having
    // registered.
    getOwner()->collectDescendantsWithComponent(CoGun::typeKey(), guns);
    // Held while their updates join the running think.
    std::vector<StrongPtr<GameObject>> held(guns.begin(), guns.end());
    for (GameObject* gun : guns) gun->co<CoGun>()->resumeFire();
}
