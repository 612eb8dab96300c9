#include "weapons/CoCannonTargetSource.h"

#include "object/CoPlacement.h"
#include "physics/CoBody.h"
#include "physics/CoRevoluteJoint.h"
#include "weapons/CoGun.h"
#include "weapons/CoGunManager.h"
#include "weapons/ShotPath.h"

#include <cmath>
#include <cstring>

namespace {

// Straight shots aim at a point this far below the aim spot.
const float kAimDrop = 15.0f;
// The scored line starts this far out from the pivot, clear of the gun.
const float kLineStart = 20.0f;
// After the lob sources (0.11), before the AI (1.0) and the guns (2.0).
const float kPriority = 0.12f;

}  // namespace

CoCannonTargetSource::MyDef::MyDef() {
    componentRef(&CoCannonTargetSource::m_placement);
    componentRef(&CoCannonTargetSource::m_body);
}

void CoCannonTargetSource::start(int /*phase*/) {
    GameObject* owner = getOwner();
    m_gunManager = ownerOf(owner->findAncestor<CoGunManager>());
    if (CoGun* gun = owner->find<CoGun>())
        gun->m_scoreShotEvent->subscribe(owner, this, &CoCannonTargetSource::onScoreShot);
    addThinker(kPriority);
}

bool CoCannonTargetSource::buildFrame(GunAimFrame& frame) {
    GameObject* gun = getOwner();
    if (!frameGunAtJoint(gun, m_jointChild.of(gun), frame)) return false;
    frame.range = m_range;
    return true;
}

AimSolution CoCannonTargetSource::computeAim(const GunAimFrame& frame, GameObject* target) {
    const Vec2 aim = aimPositionOf(target);
    const Vec2 pivot = frame.jointTransform.getPosition();
    AimSolution solution;
    solution.jointAngle = jointAngleToward(frame, aim);
    const Vec2 line = aim - pivot;
    const float length = line.length();
    solution.direction = length > 0.0f ? line * (1.0f / length) : Vec2(0, 0);
    return solution;
}

float CoCannonTargetSource::jointAngleToward(const GunAimFrame& frame, const Vec2& aim) {
    const Vec2 pivot = frame.jointTransform.getPosition();
    const bool mirrored = frame.gunTransform.isMirrored();
    Vec2 d = Vec2(aim.x(), aim.y() + kAimDrop) - pivot;
    if (mirrored) d.x() = -d.x();
    float angle = std::atan2(d.y(), d.x());
    if (mirrored) angle = -angle;
    return angle - rotationOf(frame.gunTransform);
}

float CoCannonTargetSource::rememberedJointAngle(const GunAimFrame& frame, const Vec2& aim) {
    const Mat3& g = frame.gunTransform;
    const Vec2 pivot = frame.jointTransform.getPosition();
    const AimInputs inputs = {aim.x(), aim.y(), pivot.x(), pivot.y(), g(0, 0), g(1, 0), g(0, 1), g(1, 1)};
    // Bit for bit: the same inputs give the same angle, whatever their values.
    if (m_aimKnown && std::memcmp(inputs.data(), m_aimInputs.data(), sizeof inputs) == 0) return m_aimAngle;
    m_aimInputs = inputs;
    m_aimAngle = jointAngleToward(frame, aim);
    m_aimKnown = true;
    return m_aimAngle;
}

bool CoCannonTargetSource::aimStampHolds(const GunAimParts& parts, const CoPlacement* aim) const {
    // The gun's and the joint child's placements are those stamped: a stamp
    // is dropped when the parts are found again, so it was made from the
    // kept ones.
    return m_stampHeld && m_stampedAim == aim && parts.gunPlacement->vouchingStoreCount() == m_stampedStores[0] &&
           parts.jointPlacement->vouchingStoreCount() == m_stampedStores[1] &&
           aim->vouchingStoreCount() == m_stampedStores[2];
}

void CoCannonTargetSource::stampAim(const GunAimParts& parts, CoPlacement* aim) {
    const CoPlacement* const placements[3] = {parts.gunPlacement, parts.jointPlacement, aim};
    // Only the kept parts are vouched for by the stamp (see `aimStampHolds`).
    m_stampHeld = aim != nullptr && m_partsHeld;
    m_stampedAim = aim;
    for (int i = 0; i < 3; ++i) {
        m_stampedStores[i] = placements[i] ? placements[i]->vouchingStoreCount() : CoPlacement::kNoVouching;
        m_stampHeld = m_stampHeld && m_stampedStores[i] != CoPlacement::kNoVouching;
    }
}

bool CoCannonTargetSource::keptGunAimParts(GameObject* gun, GameObject* jointChild, GunAimParts& parts) {
    // The counts lie beside the life fields, which the thinker has just read of the gun.
    if (m_partsHeld && jointChild && !jointChild->isDead() && jointChild->componentStoreCount() == m_partsFoundAt[1] &&
        gun->componentStoreCount() == m_partsFoundAt[0] && m_partsFoundIn[0].get() == gun &&
        m_partsFoundIn[1].get() == jointChild) {
        parts = m_keptParts;
        return true;
    }
    // A stamp rests on the parts it was made from.
    m_stampHeld = false;
    m_partsHeld = findGunAimParts(gun, jointChild, parts);
    if (!m_partsHeld) return false;
    m_keptParts = parts;
    m_partsFoundIn[0] = gun;
    m_partsFoundIn[1] = jointChild;
    m_partsFoundAt[0] = gun->componentStoreCount();
    m_partsFoundAt[1] = jointChild->componentStoreCount();
    return true;
}

void CoCannonTargetSource::update(float /*dt*/) {
    CoGunManager* manager = m_gunManager ? m_gunManager->find<CoGunManager>() : nullptr;
    GameObject* target = manager ? manager->m_target.get() : nullptr;
    if (!target) return;
    GameObject* gun = getOwner();
    GunAimParts parts;
    if (!keptGunAimParts(gun, m_jointChild.of(gun), parts)) return;
    // `aimPositionAt`'s placement, asked for as it asks (a missing one is reported).
    GameObject* aimSpot = m_aimSpot.of(target);
    CoPlacement* aim = (aimSpot ? aimSpot : target)->co<CoPlacement>();
    if (aim && aimStampHolds(parts, aim)) {
        parts.joint->setTargetAngle(m_aimAngle);
        return;
    }
    GunAimFrame frame;
    frameGunParts(gun, parts, frame);
    const Vec2 aimPosition = aim ? aim->getTransform().getPosition() : Vec2(0, 0);
    parts.joint->setTargetAngle(rememberedJointAngle(frame, aimPosition));
    stampAim(parts, aim);
}

void CoCannonTargetSource::onScoreShot(GameObject* target, ScoreShotInfo& info) {
    GunAimFrame frame;
    if (!target || !buildFrame(frame)) return;
    const AimSolution aim = computeAim(frame, target);
    const Vec2 pivot = frame.jointTransform.getPosition();
    ShotPath path(getOwner());
    path.target = target;
    path.damageType = "ballistic";
    path.points = {pivot + aim.direction * kLineStart, pivot + aim.direction * m_range};
    scoreShotPath(path, info);
}
