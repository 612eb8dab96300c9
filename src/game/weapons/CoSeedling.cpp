/*
 * Runs a small state machine: a seedling in the air lands on an enemy piece and damages it in
 * bites, leaps off when that host is lost, and flies back to its launcher after touching the
 * ground. Contact callbacks cause the landing and the return, while the update runs the two states
 * that need time. The state change does the clean-up of the state being left; whatever the new
 * state needs is set up by its caller. The launcher has to stay live and connected throughout, or
 * the seedling dies.
 */
#include "weapons/CoSeedling.h"

#include "engine/Sound.h"
#include "object/CoPlacement.h"
#include "object/MadeObjectCheck.h"
#include "physics/BitCollection.h"
#include "physics/CoBody.h"
#include "physics/CoRevoluteJoint.h"
#include "physics/CollisionCallback.h"
#include "render/AnimPlayParams.h"
#include "render/CoAnimator.h"
#include "render/CoRenderLayer.h"
#include "shape/CoShapeSource.h"
#include "ship/CoHealth.h"
#include "ship/CoPiece.h"
#include "ship/CoShip.h"
#include "ship/CoTeamOwned.h"
#include "weapons/CoLobChaser.h"
#include "weapons/CoSeedlingLauncher.h"
#include "weapons/ProjectileLauncher.h"
#include "weapons/WeaponTemplKinds.h"

namespace {

// After the weapons and the chaser that steers it.
const float kSeedlingPriority = 10.0f;
// Layer used together with a new layer parent: the piece landed on, or the launcher's ship on the
// way back.
const float kLayerOnHost = 1.0f;

// Whether the piece at or above the object is still part of its ship.
bool pieceConnected(GameObject* object) {
    CoPiece* piece = object ? object->findAncestor<CoPiece>() : nullptr;
    return piece && piece->m_connected;
}

}  // namespace

CoSeedling::MyDef::MyDef() {
    componentRef(&CoSeedling::m_placement);
    componentRef(&CoSeedling::m_teamOwned);
    componentRef(&CoSeedling::m_body);
    componentRef(&CoSeedling::m_animator);
    componentRef(&CoSeedling::m_renderLayer);
    property("jointTempl", &CoSeedling::setJointTempl, hingeKind());
    property("dps", &CoSeedling::m_dps, kFinite);
}

void CoSeedling::start(int /*phase*/) {
    GameObject* owner = getOwner();
    const StrongPtr<GameObject> self(owner);
    // Without this child no ship contact is reported, and only the ground can end the flight.
    if (GameObject* sensor = owner->findChild("shipSensor"))
        m_shipSensorCallback = new CollisionCallback(
            sensor, ~0u, ~0u, self,
            [this](GameObject* other, const CollisionContact* contact) { onShipContact(other, contact); });
    m_groundCallback = new CollisionCallback(
        owner, ~0u, CollisionBits::bitOf("groundPhysical"), self,
        [this](GameObject* other, const CollisionContact* contact) { onGroundContact(other, contact); });
    setState(kFlying);
    addThinker(kSeedlingPriority);
}

void CoSeedling::onKill() {
    // The subscriptions hold the seedling; they end with it.
    for (StrongPtr<CollisionCallback>* callback : {&m_shipSensorCallback, &m_groundCallback}) {
        if (*callback) (*callback)->endSubscription();
        *callback = nullptr;
    }
    // The pin may have died already, on leaving the sabotage state, while the pointer to it was
    // kept.
    if (isLiveObject(m_joint.get())) m_joint->kill();
    m_joint = nullptr;
    m_victim = nullptr;
    m_launcher = nullptr;
}

void CoSeedling::setContactsEnabled(bool enabled) {
    if (m_shipSensorCallback) m_shipSensorCallback->setEnabled(enabled);
    if (m_groundCallback) m_groundCallback->setEnabled(enabled);
}

// Leaving the air switches both contacts off and leaving a host kills the pin. Nothing is switched
// on here, so a caller entering an airborne state has to enable the contacts itself.
void CoSeedling::setState(int state) {
    switch (m_state) {
    case kLeaping:
    case kFlying: setContactsEnabled(false); break;
    case kSabotaging:
        if (isLiveObject(m_joint.get())) m_joint->kill();
        break;
    default: break;
    }
    m_state = state;
}

void CoSeedling::reportReturn(GameObject* launcher) {
    CoSeedlingLauncher* co = isLiveObject(launcher) ? launcher->find<CoSeedlingLauncher>() : nullptr;
    if (co) co->onSeedlingReturned();
}

void CoSeedling::update(float dt) {
    GameObject* owner = getOwner();
    // Tested before the steps, which therefore use the launcher unchecked. This death is not
    // reported as a return.
    if (!isLiveConnected(m_launcher.get())) {
        owner->kill();
        return;
    }
    if (m_state == kSabotaging)
        sabotageStep(dt);
    else if (m_state == kReturning)
        returnStep(dt);
}

void CoSeedling::playAnim(const char* name, bool loop, bool clearQueue) {
    if (!m_animator) return;
    AnimPlayRequest request(name);
    request.setLoop(loop);
    if (clearQueue) request.setClearQueue(true);
    m_animator->playAnim(request.params());
}

void CoSeedling::onShipContact(GameObject* other, const CollisionContact* /*contact*/) {
    if (m_state != kFlying && m_state != kLeaping) return;
    // Debris cut off from its ship is passed through.
    if (!pieceConnected(other)) return;
    const int ownTeam = m_teamOwned ? m_teamOwned->m_teamId : findTeamId(getOwner());
    if (findTeamId(other) == ownTeam) {
        // The first touch of its own ship stops the seedling and makes it leap; later touches are
        // ignored until a landing clears the flag.
        if (m_ownShipLeap) return;
        m_ownShipLeap = true;
        if (m_body) m_body->setLinearVelocity(Vec2(0, 0));
        leap();
        return;
    }
    land(other);
}

void CoSeedling::onGroundContact(GameObject* /*other*/, const CollisionContact* /*contact*/) {
    if (m_state != kFlying && m_state != kLeaping) return;
    beginReturn();
}

void CoSeedling::leap() {
    if (m_state == kLeaping) return;
    // Off its victim it flies under its chaser again, after the launcher's
    // current target.
    if (m_state == kSabotaging && isLiveObject(m_launcher.get())) setLobChaserShip(getOwner(), m_launcher.get());
    // Has to follow the check above, which needs the old state.
    setState(kLeaping);
    // Needed even when coming from flight, as the state change has just switched the contacts off.
    setContactsEnabled(true);
    playAnim("leap", true);
    // Keeps the position but drops rotation and mirroring.
    if (m_placement) m_placement->setTransform(Mat3::translation(m_placement->getTransform().getPosition()));
}

void CoSeedling::land(GameObject* other) {
    GameObject* owner = getOwner();
    playSound("seedlingLand");
    setState(kSabotaging);
    // Pinned, it is steered no more: the chaser would push it, and the ship
    // under it, towards its target.
    if (CoLobChaser* chaser = owner->find<CoLobChaser>()) {
        chaser->m_ship = nullptr;
        chaser->m_target = nullptr;
    }
    m_ownShipLeap = false;
    // The health may sit above the piece that was hit. If no live victim results, the next
    // sabotage step leaps off again.
    m_victim = ownerOf(other->findAncestor<CoHealth>());
    m_damageTime = 0;
    playAnim("sabatoge", false);

    const Vec2 here = m_placement ? m_placement->getTransform().getPosition() : positionOf(owner);
    CoShapeSource* shape = other->find<CoShapeSource>();
    // The pin goes on the host's outline near the seedling, not at the seedling's own centre.
    const Vec2 anchor = shape ? shape->closestPoint(here, kAnchorMargin) : here;
    if (m_placement) m_placement->setTransform(Mat3::translation(anchor));
    if (m_body) m_body->setAngularVelocity(0);
    if (m_renderLayer) {
        m_renderLayer->setLayerParent(other);
        m_renderLayer->setLayer(kLayerOnHost);
    }
    // Without a pin the seedling still counts as landed and goes on doing damage.
    if (!m_jointTempl) return;
    m_joint = m_jointTempl->create(owner, false);
    if (m_joint && !madeObjectIsOfKind(*m_joint, hingeKind(), *this, "pin", "it does not hold on")) m_joint = nullptr;
    if (!m_joint) return;
    m_joint->co<CoPlacement>()->setTransform(Mat3::translation(anchor));
    CoRevoluteJoint* joint = m_joint->co<CoRevoluteJoint>();
    joint->setBody0(owner);
    joint->setBody1(other);
    joint->m_enableLimit = true;
    // Started last, once position, both bodies and the limit are set.
    m_joint->start();
}

void CoSeedling::sabotageStep(float dt) {
    CoPiece* piece = isLiveObject(m_victim.get()) ? m_victim->findAncestor<CoPiece>() : nullptr;
    // A victim with no piece above it counts as attached for as long as it lives.
    if (!isLiveObject(m_victim.get()) || (piece && !piece->m_connected)) {
        leap();
        return;
    }
    m_damageTime += dt;
    // Damage waits for the animation to end and then covers all the time gathered: at 10 dps a 1.5
    // second animation gives one bite of 15. Without an animator each update bites for its own dt.
    if (m_animator && m_animator->currentAnim()) return;
    if (CoHealth* health = m_victim->find<CoHealth>())
        if (health->damage(m_dps * m_damageTime, "crush") < 0.5f) playSound("damageWeak");
    m_damageTime = 0;
    playAnim("sabatoge", false);
}

void CoSeedling::beginReturn() {
    GameObject* owner = getOwner();
    playSound("seedlingReturn");
    setState(kReturning);
    if (!isLiveObject(m_launcher.get())) {
        owner->kill();
        return;
    }
    const Vec2 p = m_placement ? m_placement->getTransform().getPosition() : positionOf(owner);
    const Vec2 l = positionOf(m_launcher.get());
    // The starting speed equals the distance, so 600 units away means 600 units per second: about
    // a second's flight at most to a launcher at rest, less with the acceleration.
    m_returnSpeed = (l - p).length();
    Mat3 facing = Mat3::translation(p);
    facing.setMirrored(l.x() < p.x());
    if (m_placement) m_placement->setTransform(facing);
    playAnim("grapplePull", true, true);
    if (m_body) {
        // The return step sets the whole velocity itself, so gravity would only bend the path.
        m_body->setGravityEffected(false);
        m_body->setAngularVelocity(0);
    }
    if (m_renderLayer) {
        m_renderLayer->setLayerParent(ownerOf(m_launcher->findAncestor<CoShip>()));
        m_renderLayer->setLayer(kLayerOnHost);
    }
}

void CoSeedling::returnStep(float dt) {
    GameObject* owner = getOwner();
    m_returnSpeed += kReturnAccel * dt;
    const Vec2 p = m_placement ? m_placement->getTransform().getPosition() : positionOf(owner);
    const Vec2 l = positionOf(m_launcher.get());
    const Vec2 d = l - p;
    const float distance = d.length();
    // Arrived when this update's travel would overshoot: at speed 900 and 60 updates per second
    // that is 15 units, so 14 away ends the flight and 16 does not.
    if (dt * m_returnSpeed > distance) {
        // Held: the kill lets go of the launcher, which is told afterwards.
        const StrongPtr<GameObject> launcher = m_launcher;
        owner->kill();
        reportReturn(launcher.get());
        return;
    }
    if (m_placement) {
        Mat3 facing = m_placement->getTransform();
        // The transform is written only when the launcher has changed sides.
        if (facing.isMirrored() != (l.x() < p.x())) {
            facing.setMirrored(l.x() < p.x());
            m_placement->setTransform(facing);
        }
    }
    // Aimed afresh each update, so the seedling follows a moving launcher; the check keeps a zero
    // distance out of the division.
    if (m_body && distance > 0) m_body->setLinearVelocity(d * (m_returnSpeed / distance));
}
