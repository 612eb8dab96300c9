/*
 * Turns one signed throttle into ship motion by two separate routes. Each think after the battle
 * starts first writes torque and speed to the hinges reached through each registered motor's weld.
 * A ship found to carry balloons then also has the velocities of its piece bodies changed
 * directly. Both walks prune dead entries from their lists as they go.
 */
#include "ship/CoPowerManager.h"

#include "object/CoPlacement.h"
#include "object/Env.h"
#include "physics/CoBalloon.h"
#include "physics/CoBody.h"
#include "physics/CoRevoluteJoint.h"
#include "ship/CoMotor.h"
#include "ship/CoShip.h"
#include "ship/CoWeld.h"
#include "ship/contracts/BattlePhase.h"

#include <algorithm>

CoPowerManager::MyDef::MyDef() {
    property("throttle", &CoPowerManager::m_throttle);
    property("throttleSign", &CoPowerManager::m_throttleSign);
    componentRef(&CoPowerManager::m_placement);
    componentRef(&CoPowerManager::m_ship);
}

void CoPowerManager::start(int /*phase*/) { addThinker(2.0f); }

void CoPowerManager::addMotor(GameObject* motor) {
    // Null is dropped here because `driveMotors` dereferences each entry unchecked.
    if (motor) m_motors.push_back(motor);
}

void CoPowerManager::update(float /*dt*/) {
    if (!isBattleStarted(getOwner()->getEnv())) return;
    driveMotors();
    // The search runs once, so a ship that later loses its balloons is still pushed.
    if (!m_balloonsKnown) {
        m_balloonsKnown = true;
        std::vector<GameObject*> balloons;
        getOwner()->collectDescendantsWithComponent(CoBalloon::typeKey(), balloons);
        m_hasBalloons = !balloons.empty();
    }
    if (!m_hasBalloons) return;
    Env* env = getOwner()->getEnv();
    if (!env || env->m_time <= kBalloonDelay) return;
    pushBalloonShip();
}

void CoPowerManager::driveMotors() {
    for (size_t i = 0; i < m_motors.size();) {
        GameObject* motorObject = m_motors[i].get();
        if (motorObject->isDead()) {
            // The next motor slides into slot `i`, so the index must not advance.
            m_motors.erase(m_motors.begin() + long(i));
            continue;
        }
        ++i;
        auto* motor = motorObject->find<CoMotor>();
        const bool engaged = motor && motor->isEngaged();
        const float torque = engaged ? kMotorTorque : 0.0f;
        // Throttle 0.5 with sign -1 gives -1 * 0.5 * -9 = 4.5 radians per second.
        const float speed = engaged ? m_throttleSign * m_throttle * kMotorSpeed : 0.0f;
        CoWeld* weld = motor ? motor->m_weld : nullptr;
        if (!weld) continue;
        // A copy: a joint set on may die and be pruned while the list is walked.
        const std::vector<StrongPtr<GameObject>> joints = weld->joints();
        for (const StrongPtr<GameObject>& joint : joints) {
            auto* hinge = joint->find<CoRevoluteJoint>();
            if (!hinge) continue;
            hinge->setMaxMotorTorque(torque);
            hinge->setMotorSpeed(speed);
        }
    }
}

void CoPowerManager::pushBalloonShip() {
    if (!m_ship) return;
    float target = m_throttleSign * m_throttle * kBalloonSpeed;
    if (m_placement && m_placement->getTransform().isMirrored())
        target = -target;  // a mirrored ship drives the other way
    ShipPieceList& pieces = m_ship->m_pieces;
    for (size_t i = 0; i < pieces.size();) {
        const ShipPieceData* record = pieces[i].get();
        if (!record->m_piece || record->m_piece->isDead()) {
            // This is the ship's own record list, so the removal also makes `CoShip::getBounds`
            // match its entries to the records again.
            pieces.erase(pieces.begin() + long(i));
            continue;
        }
        ++i;
        // Bodies are held weakly: a part shot off since registration is skipped.
        for (CoBody* body : record->liveBodies()) {
            Vec2 v = body->getLinearVelocity();
            // With a target of 500, a body at 100 goes to 100.5; within 0.5 of the target it lands
            // exactly on it. Vertical speed is kept.
            v.x() += std::clamp(target - v.x(), -kBalloonStep, kBalloonStep);
            body->setLinearVelocity(v);
        }
    }
}
