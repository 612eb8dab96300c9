/*
 * Works a catapult arm as three states stepped by update: aiming follows the manager's target, the
 * gun's fire event starts the swing, the throw starts the wait, and the wait ends in aiming again.
 * The launch velocity is solved once, in onFire, and kept with the arm length until release uses
 * both; the target is not read again during the swing. Reloading runs beside these states:
 * m_awaitingSeedling goes up at the throw and down at the first report of the seedling's return or
 * death, so the arm can already be aiming while the gun is still held.
 */
#include "weapons/CoSeedlingLauncher.h"

#include "core/FormatString.h"
#include "core/Log.h"
#include "core/Strings.h"
#include "object/CoPlacement.h"
#include "object/CoTransformAttach.h"
#include "object/EnvDir.h"
#include "object/MadeObjectCheck.h"
#include "physics/CoBody.h"
#include "physics/CoRevoluteJoint.h"
#include "physics/WoPhysical.h"
#include "render/CoRenderLayer.h"
#include "ship/CoPiece.h"
#include "ship/CoTeamOwned.h"
#include "weapons/CoGun.h"
#include "weapons/CoGunManager.h"
#include "weapons/CoSeedling.h"
#include "weapons/GunAimFrame.h"
#include "weapons/ProjectileLauncher.h"
#include "weapons/WeaponTemplKinds.h"

#include <cmath>
#include <cstdint>

namespace {

// Thinks with the guns.
const float kLauncherPriority = 2.0f;

// The named child of `parent` when it is there with a placement, else null:
// the arm is measured and turned through the placements of its parts.
GameObject* placedChild(GameObject* parent, const char* name) {
    GameObject* child = parent ? parent->findChild(name) : nullptr;
    return child && child->find<CoPlacement>() ? child : nullptr;
}

// An identity for the swing's trace: the object's address, cut to 32 bits,
// which stays the same for as long as the object lives.
unsigned traceIdOf(const void* object) { return unsigned(reinterpret_cast<std::uintptr_t>(object)); }

}  // namespace

CoSeedlingLauncher::MyDef::MyDef() {
    componentRef(&CoSeedlingLauncher::m_gun);
    componentRef(&CoSeedlingLauncher::m_placement);
    componentRef(&CoSeedlingLauncher::m_teamOwned);
    componentRef(&CoSeedlingLauncher::m_body);
    property("seedlingTempl", &CoSeedlingLauncher::setSeedlingTempl, seedlingKind());
    property("preFireSeedlingTempl", &CoSeedlingLauncher::setPreFireSeedlingTempl, preFireSeedlingKind());
    property("maxPower", &CoSeedlingLauncher::m_maxPower, kFinite);
    property("defaultLaunchDir", &CoSeedlingLauncher::m_defaultLaunchDir);
    property("waitDelay", &CoSeedlingLauncher::m_waitDelay, kFinite);
    property("returnSpeed", &CoSeedlingLauncher::m_returnSpeed, kFinite);
}

void CoSeedlingLauncher::start(int /*phase*/) {
    GameObject* owner = getOwner();
    m_gunManagerObject = ownerOf(owner->findAncestor<CoGunManager>());
    m_state = kAiming;
    ensurePreFireSeedling();
    if (m_gun) m_gun->m_fireEvent->subscribe(owner, this, &CoSeedlingLauncher::onFire);
    // Shot off its ship, the launcher calls its seedling home for good.
    if (CoPiece* piece = owner->find<CoPiece>())
        piece->m_onDisconnected->subscribe(owner, this, &CoSeedlingLauncher::onPieceDisconnected);
    addThinker(kLauncherPriority);
}

void CoSeedlingLauncher::onKill() {
    killSeedling();
    // With the flag down, a later report of the seedling's return stops at once in
    // onSeedlingReturned, so it neither resumes the gun nor loads the arm of a killed launcher.
    m_awaitingSeedling = false;
    // The manager is an ancestor: held past the kill it would keep its ship alive.
    m_gunManagerObject = nullptr;
    m_target = nullptr;
    m_preFireSeedling = nullptr;
}

bool CoSeedlingLauncher::require(bool present, const char* what) {
    if (present) return true;
    // One flag serves every fault: after the first line is logged, a different lack still returns
    // false but is not logged.
    if (!m_reported) {
        m_reported = true;
        logLine("error", formatMessage("seedling launcher on %s has no %s: it does not throw",
                                       templPathOf(getOwner()).c_str(), what)
                             .c_str());
    }
    return false;
}

CoRevoluteJoint* CoSeedlingLauncher::armJoint() const {
    GameObject* joint = getOwner()->findChild("joint");
    return joint ? joint->find<CoRevoluteJoint>() : nullptr;
}

float CoSeedlingLauncher::ownAngle() const { return m_placement ? m_placement->getTransform().getAngle() : 0.0f; }

void CoSeedlingLauncher::update(float dt) {
    switch (m_state) {
    case kAiming: aim(); break;
    case kSwinging: swing(dt); break;
    case kWaiting: wait(dt); break;
    default: break;
    }
}

void CoSeedlingLauncher::ensurePreFireSeedling() {
    if (isLiveObject(m_preFireSeedling.get()) || !m_preFireSeedlingTempl) return;
    GameObject* owner = getOwner();
    GameObject* barrel = placedChild(owner, "barrel");
    GameObject* attachPoint = placedChild(barrel, "attachPoint");
    if (!require(attachPoint != nullptr, "placed \"barrel\" child with a placed \"attachPoint\" child")) return;
    // The display seedling follows the barrel with the attach point's own offset, so it sits where
    // that child sits and turns with the arm.
    const Mat3 offset = attachPoint->find<CoPlacement>()->m_childOffset;
    m_preFireSeedling = m_preFireSeedlingTempl->create(owner, false);
    // A failed create keeps the template, so the next load tries again; only a seedling of the
    // wrong kind drops it, below.
    if (!m_preFireSeedling) return;
    if (!madeObjectIsOfKind(*m_preFireSeedling, preFireSeedlingKind(), *this, "loaded seedling", "the arm shows none",
                            &m_reported)) {
        // Not made again at every load: the template would lack it each time.
        m_preFireSeedling = nullptr;
        m_preFireSeedlingTempl = nullptr;
        return;
    }
    CoTransformAttach* attach = m_preFireSeedling->co<CoTransformAttach>();
    attach->setOffset(offset);
    attach->setTarget(barrel);
    m_preFireSeedling->co<CoRenderLayer>()->setLayerParent(barrel);
    m_preFireSeedling->start();
}

void CoSeedlingLauncher::aim() {
    CoGunManager* manager = m_gunManagerObject ? m_gunManagerObject->find<CoGunManager>() : nullptr;
    m_target = manager ? manager->m_target : nullptr;
    // Without a target the barrel keeps its last facing and the joint its last target angle.
    if (!m_target) return;
    GameObject* owner = getOwner();
    // A target at the launcher's own x counts as being on the right.
    const float side = positionOf(m_target.get()).x() < positionOf(owner).x() ? -1.0f : 1.0f;
    if (GameObject* barrel = placedChild(owner, "barrel")) {
        CoPlacement* placement = barrel->find<CoPlacement>();
        Mat3 transform = placement->getTransform();
        if (transform.isMirrored() != (side < 0)) {
            transform.setMirrored(side < 0);
            placement->setTransform(transform);
        }
    }
    // Minus the launcher's own rotation keeps the loaded arm upright: on a ship tilted by 0.3 the
    // joint is asked for -0.3. An empty arm gets no new angle here and keeps the last one set.
    if (isLiveObject(m_preFireSeedling.get()))
        if (CoRevoluteJoint* joint = armJoint()) joint->setTargetAngle(-ownAngle());
}

void CoSeedlingLauncher::computeLaunch(Vec2& launchPoint, Vec2& velocity) {
    GameObject* owner = getOwner();
    const Vec2 g = WoPhysical::of(*owner->getEnv())->getGravity();
    GameObject* barrel = placedChild(owner, "barrel");
    GameObject* attachPoint = placedChild(barrel, "attachPoint");
    const Vec2 pivot = barrel ? positionOf(barrel) : positionOf(owner);
    // Zero when there is no attach point; onFire then skips the swing and throws from the pivot.
    m_armLength = attachPoint ? (positionOf(attachPoint) - pivot).length() : 0.0f;
    const Vec2 p0 = pivot + Vec2(0, -m_armLength);
    // The launch point moves with the ship, so this velocity is part of the throw both in the
    // search and in the result.
    const Vec2 vS = bodyVelocityAt(barrel ? barrel : owner, p0);
    launchPoint = p0;

    if (!isLiveObject(m_target.get())) {
        // Nothing to aim at: half power up and forward at 45 degrees.
        velocity = Vec2(1, -1) * (1.0f / std::sqrt(2.0f)) * (m_maxPower * 0.5f);
        return;
    }
    GameObject* aimObject = m_target->findChild("aimSpot");
    if (!aimObject) aimObject = m_target.get();
    const Vec2 t = positionOf(aimObject);
    const Vec2 vT = bodyVelocityAt(aimObject, t);
    // Only the length of this vector is searched, never its slope. It is about 2.24 long, so a
    // power of 1700 is a launch speed of about 3800, before the ship's own velocity is added.
    const Vec2 d(p0.x() < t.x() ? 1.0f : -1.0f, -2.0f);

    // Example with nothing moving, a gravity of 500 and a target 400 to the right at the same
    // height: power 850 gets there after 0.47 s, about 745 too high, so hi becomes 850; 425 is
    // still too high, so hi becomes 425. The search closes in on 223.6, where the flight lasts
    // 1.79 s. From 1700 the bracket falls below the tolerance after 18 passes.
    float lo = 0, hi = m_maxPower, p = m_maxPower * 0.5f;
    if (m_maxPower > kPowerTolerance) {
        int passes = 0;
        do {
            // Taking the target's velocity off lets the rest of the pass treat it as standing
            // still, on the assumption that it keeps that velocity for the whole flight.
            const Vec2 rel = d * p + vS - vT;
            const float time = (t.x() - p0.x()) / rel.x();
            // The shot's height against the target's at the moment their x positions meet. Y grows
            // downwards, so a negative value is a shot passing above.
            const float yErr = (p0.y() - t.y()) + (rel.y() + 0.5f * g.y() * time) * time;
            // Above the target: less power. Short, or no answer at all: more.
            if (yErr < 0)
                hi = p;
            else
                lo = p;
            p = (lo + hi) * 0.5f;
        } while (hi - lo > kPowerTolerance && ++passes < kMaxPowerPasses);
    }
    // The target's velocity served only the search; the body is launched with the power along d
    // plus the ship's velocity.
    velocity = d * p + vS;
}

void CoSeedlingLauncher::onFire() {
    m_state = kSwinging;
    Vec2 launchPoint;
    // Must come before the arm length is tested below, since it is what measures it.
    computeLaunch(launchPoint, m_launchVel);
    CoRevoluteJoint* joint = armJoint();
    if (!require(joint != nullptr, "\"joint\" child with a revoluteJoint")) {
        m_state = kAiming;
        return;
    }
    // The joint stops holding an angle so that the motor can swing the arm freely; enterWait turns
    // the hold on again.
    joint->setEnableTargetAngle(false);
    if (!(m_armLength > 0.0f)) {
        // No arm to swing: the seedling leaves from the pivot at once.
        release();
        return;
    }
    // Angular speed is tip speed over radius, so the arm's end moves as fast as the seedling will:
    // a launch speed of 500 on an arm of 50 gives 10 radians per second.
    joint->setMotorSpeed(m_launchVel.length() / m_armLength);
}

void CoSeedlingLauncher::swing(float dt) {
    GameObject* owner = getOwner();
    CoRevoluteJoint* joint = armJoint();
    if (!joint) {
        m_state = kAiming;
        return;
    }
    // Every swinging frame: the launcher's template, the arm joint's object
    // and component, and the physics joint under it (0 when there is none).
    GoTempl* templ = owner->templIfSet();
    logChannelMessage("go", "test %s", templ ? templ->m_name.c_str() : "");
    logLine("go", formatString("foo %x %x", traceIdOf(joint->getOwner()), traceIdOf(joint)).c_str());
    logLine("go", formatString("foo %x", traceIdOf(joint->getJoint())).c_str());
    const float s = m_launchVel.x() > 0 ? 1.0f : -1.0f;
    const float releaseAngle = s * kQuarterTurn - ownAngle();
    // For a throw to the right from a level launcher the release angle is 1.571. At 10 radians per
    // second and a dt of 1/60 the test below passes once less than 0.333 is left, so the throw
    // comes slightly early rather than a frame late.
    const float remaining = releaseAngle - joint->getJointAngle();
    const float speed = joint->getMotorSpeed();
    // A motor at rest would never get there: throw now rather than jam.
    if (speed == 0.0f || 2.0f * dt > remaining / speed) release();
}

void CoSeedlingLauncher::release() {
    GameObject* owner = getOwner();
    if (!require(m_seedlingTempl != nullptr, "seedlingTempl")) {
        m_state = kAiming;
        return;
    }
    GameObject* barrel = placedChild(owner, "barrel");
    // The pivot is read afresh because the ship may have moved during the swing, but the arm
    // length and velocity are those of the fire event. The seedling starts at the top of the
    // swing, the point the solve assumed, not where the arm now is.
    const Vec2 at = (barrel ? positionOf(barrel) : positionOf(owner)) + Vec2(0, -m_armLength);
    StrongPtr<GameObject> seedling = m_seedlingTempl->instantiate(owner->m_envDir.get(), nullptr, false, nullptr, true);
    if (seedling &&
        !madeObjectIsOfKind(*seedling, seedlingKind(), *this, "seedling", "it does not throw", &m_reported)) {
        // Not made again at every shot: the template would lack it each time.
        m_seedlingTempl = nullptr;
        seedling = nullptr;
    }
    if (!seedling) {
        m_state = kAiming;
        return;
    }
    Mat3 placement = Mat3::translation(at);
    placement.setMirrored(m_launchVel.x() < 0);
    seedling->co<CoPlacement>()->setTransform(placement);
    seedling->co<CoTeamOwned>()->m_teamId = m_teamOwned ? m_teamOwned->m_teamId : findTeamId(owner);
    CoBody* body = seedling->co<CoBody>();
    if (m_body) body->m_filterGroup2 = m_body->m_filterGroup2;
    body->setLinearVelocity(m_launchVel);
    CoSeedling* creature = seedling->co<CoSeedling>();
    creature->m_dps = m_gun ? m_gun->effectiveDps() : 0.0f;
    creature->m_launcher = owner;
    setLobChaserShip(seedling.get(), owner);
    m_seedling = seedling.get();
    m_awaitingSeedling = true;
    // However it ends, the seedling's death reloads the launcher.
    seedling->m_killedEvent.subscribe(owner, this, &CoSeedlingLauncher::onSeedlingKilled);
    // Started last, when its place, team, velocity, damage, launcher and death handler are all
    // set.
    seedling->start();
    enterWait();
}

void CoSeedlingLauncher::enterWait() {
    m_waitTimer = m_waitDelay;
    m_state = kWaiting;
    if (CoRevoluteJoint* joint = armJoint()) {
        // Holds the arm where the throw left it; the angle is set before the hold is enabled so
        // that the joint does not pull towards an older one.
        joint->setTargetAngle(joint->getJointAngle());
        joint->setEnableTargetAngle(true);
    }
    if (m_gun) m_gun->holdFire();
    // The thrown seedling replaces the one on show, and ensurePreFireSeedling makes a new one only
    // when this one is no longer live.
    if (isLiveObject(m_preFireSeedling.get())) m_preFireSeedling->kill();
}

void CoSeedlingLauncher::wait(float dt) {
    // The think that uses up the timer still returns, so the arm starts back on the next one: with
    // a delay of 0.5 and a dt of 0.25, two thinks count and the third moves it.
    if (m_waitTimer > 0) {
        m_waitTimer -= dt;
        return;
    }
    m_state = kAiming;
    if (CoRevoluteJoint* joint = armJoint()) {
        joint->setTargetAngle(-ownAngle());
        joint->setMaxTargetAngleSpeed(m_returnSpeed);
    }
}

void CoSeedlingLauncher::onSeedlingReturned() {
    // Once per throw: the return and the seedling's death both report it.
    if (!m_awaitingSeedling) return;
    m_awaitingSeedling = false;
    // A launcher that is dead or off its ship stays unloaded and its gun stays held.
    if (!isLiveConnected(getOwner())) return;
    if (m_gun) m_gun->resumeFire();
    ensurePreFireSeedling();
}

bool CoSeedlingLauncher::onSeedlingKilled() {
    onSeedlingReturned();
    return false;
}

void CoSeedlingLauncher::onPieceDisconnected() { killSeedling(); }

void CoSeedlingLauncher::killSeedling() {
    // The local reference keeps the seedling alive through its own kill, and the member is cleared
    // first so that a call made from the death handlers finds nothing left to kill.
    StrongPtr<GameObject> seedling = m_seedling.get();
    m_seedling = nullptr;
    if (isLiveObject(seedling.get())) seedling->kill();
}
