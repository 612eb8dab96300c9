/*
 * Takes a ship through one sequence of advance, hold and retreat while its target aims back at it,
 * and lets the sibling player-ship AI drive while the target aims elsewhere. Each update picks the
 * driver through the sibling's m_driving flag. State and timer stand still while the sibling
 * drives, and throttle orders go out only on entering a state.
 */
#include "weapons/CoEnemyShipAi.h"

#include "core/Log.h"
#include "object/CoPlacement.h"
#include "object/Env.h"
#include "physics/RequireSibling.h"
#include "ship/CoHealth.h"
#include "ship/CoPowerManager.h"
#include "ship/CoShip.h"
#include "ship/contracts/BattlePhase.h"
#include "weapons/CoGun.h"
#include "weapons/CoGunManager.h"
#include "weapons/CoPlayerShipAi.h"

namespace {

// Before the sibling player-ship AI (same priority, started after it by tag
// order), so a hand-back drives in the same frame.
const float kEnemyAiPriority = 2.0f;
// Hit points below this share of the most make the ship damaged.
const float kHurtShare = 0.9f;
// Live guns at or below this share of the start's make the ship damaged.
const float kGunsLostShare = 0.5f;

// The ship the object belongs to: the nearest object from it upward with a ship.
GameObject* shipOf(GameObject* object) { return object ? ownerOf(object->findAncestor<CoShip>()) : nullptr; }

// The target of the ship's gun manager; null without one.
GameObject* targetOf(GameObject* ship) {
    CoGunManager* manager = ship ? ship->find<CoGunManager>() : nullptr;
    return manager ? manager->m_target.get() : nullptr;
}

}  // namespace

CoEnemyShipAi::MyDef::MyDef() {
    property("forwardThrottle", &CoEnemyShipAi::m_forwardThrottle);
    property("backwardThrottle", &CoEnemyShipAi::m_backwardThrottle);
    property("startDirection", &CoEnemyShipAi::m_startDirection);
    componentRef(&CoEnemyShipAi::m_placement);
    componentRef(&CoEnemyShipAi::m_powerManager);
    componentRef(&CoEnemyShipAi::m_playerShipAi);
}

void CoEnemyShipAi::start(int /*phase*/) {
    // Without both siblings no thinker is added, so update() can use them unchecked.
    if (!requireSibling(m_powerManager, "enemyShipAi", "powerManager") ||
        !requireSibling(m_playerShipAi, "enemyShipAi", "playerShipAi"))
        return;
    m_playerShipAi->m_driving = false;
    m_playerShipAi->m_forwardThrottle = m_forwardThrottle;
    m_playerShipAi->m_backwardThrottle = m_backwardThrottle;
    m_state = kWaiting;
    m_timer = 0.0f;
    std::vector<GameObject*> guns;
    getOwner()->collectDescendantsWithComponent(CoGun::typeKey(), guns);
    // Destroyed guns stay in this list, which keeps its size as the starting total for
    // isDamaged().
    for (GameObject* gun : guns) m_guns.push_back(gun);
    addThinker(kEnemyAiPriority);
}

void CoEnemyShipAi::onKill() {
    m_victoryPiece = nullptr;
    m_guns.clear();
}

void CoEnemyShipAi::drive(float x) {
    driveShip(*m_powerManager, facingSignOf(m_placement), x, m_forwardThrottle, m_backwardThrottle);
}

void CoEnemyShipAi::setState(int s) {
    logChannelMessage("enemyShipAi", "state %d", s);
    switch (s) {
    case kAdvance:
        drive(m_startDirection);
        // Only the sign counts here; a start direction of 0 is taken as -1.
        m_direction = m_startDirection > 0.0f ? 1.0f : -1.0f;
        m_stopX = m_direction < 0.0f ? kStopMinusX : kStopPlusX;
        m_state = kAdvance;
        break;
    case kHold:
        drive(0.0f);
        m_state = kHold;
        m_timer = kHoldTime;
        break;
    case kRetreat:
        drive(-m_startDirection);
        m_state = kRetreat;
        break;
    default: m_state = s; break;
    }
}

// Either test is enough: 89 of 100 hit points, or 2 of 4 guns live (0.5), is damaged, while 3 of 4
// (0.75) is not. A ship that started without guns is judged by health alone.
bool CoEnemyShipAi::isDamaged() const {
    const CoHealth* health = m_victoryPiece ? m_victoryPiece->find<CoHealth>() : nullptr;
    if (health && health->m_hp < kHurtShare * health->m_maxHp) return true;
    if (m_guns.empty()) return false;
    size_t live = 0;
    for (const StrongPtr<GameObject>& gun : m_guns) live += isLiveObject(gun.get()) ? 1 : 0;
    return float(live) / float(m_guns.size()) <= kGunsLostShare;
}

void CoEnemyShipAi::update(float dt) {
    GameObject* owner = getOwner();
    if (!isBattleStarted(owner->getEnv())) return;
    // Asked for again on each update until the ship has one.
    if (!m_victoryPiece) {
        if (CoShip* ship = owner->find<CoShip>()) m_victoryPiece = ship->m_victoryPiece;
    }
    if (!isLiveObject(m_victoryPiece.get())) return;
    GameObject* target = targetOf(owner);
    if (!isLiveObject(target)) return;
    // Goes from the target to its ship, then to whatever that ship aims at, and up to that
    // object's ship. A null at any step gives null, which differs from the owner, so the sibling
    // drives.
    GameObject* aimedAt = shipOf(targetOf(shipOf(target)));
    if (aimedAt != owner) {
        m_playerShipAi->m_driving = true;
        return;
    }
    m_playerShipAi->m_driving = false;
    switch (m_state) {
    case kWaiting: setState(kAdvance); break;
    case kAdvance:
        // Multiplying both sides by the direction lets one test serve both ways: heading left with
        // a stop at -300, x = -310 gives 310 > 300.
        if (positionOf(m_victoryPiece.get()).x() * m_direction > m_stopX * m_direction || isDamaged()) setState(kHold);
        break;
    case kHold:
        m_timer -= dt;
        // A ship damaged while advancing enters the hold first, then retreats on the next update
        // that finds it still damaged, without waiting out the timer.
        if (m_timer <= 0.0f || isDamaged()) setState(kRetreat);
        break;
    // No case leaves kRetreat, so the sequence runs once.
    default: break;
    }
}
