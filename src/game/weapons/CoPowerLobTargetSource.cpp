/*
 * Each update that finds a fire spot and a physics world first publishes a half-power launch, then
 * tries to replace it with one whose arc meets the target. Muzzle position, barrel motion, gravity
 * and target motion are read once, so the loop only narrows a power interval. The results are
 * written a second time only if that interval has closed.
 */
#include "weapons/CoPowerLobTargetSource.h"

#include "core/Random.h"
#include "object/CoPlacement.h"
#include "object/Env.h"
#include "physics/CoBody.h"
#include "physics/WoPhysical.h"
#include "weapons/CoGunManager.h"
#include "weapons/GunAimFrame.h"

namespace {

const float kPriority = 0.11f;
const float kMinPower = 10.0f;
const float kPrecision = 0.01f;

}  // namespace

CoPowerLobTargetSource::MyDef::MyDef() {
    componentRef(&CoPowerLobTargetSource::m_placement);
    componentRef(&CoPowerLobTargetSource::m_body);
}

void CoPowerLobTargetSource::start(int /*phase*/) {
    m_gunManager = ownerOf(getOwner()->findAncestor<CoGunManager>());
    addThinker(kPriority);
}

// Drops the reference the last search left; update does not clear it when the manager has no
// target.
void CoPowerLobTargetSource::onKill() { m_target = nullptr; }

void CoPowerLobTargetSource::update(float /*dt*/) {
    GameObject* owner = getOwner();
    GameObject* barrel = owner->findChild("barrel");
    GameObject* spot = barrel ? barrel->findChild("fireSpot") : nullptr;
    CoPlacement* spotPlacement = spot ? spot->find<CoPlacement>() : nullptr;
    Env* env = owner->getEnv();
    WoPhysical* physics = env ? WoPhysical::of(*env) : nullptr;
    if (!spotPlacement || !physics) return;

    const Vec2 g = physics->getGravity();
    const Mat3& f = spotPlacement->getTransform();
    const Vec2 p = f.getPosition();
    const CoBody* barrelBody = barrel->find<CoBody>();
    const Vec2 v0 = barrelBody ? barrelBody->getVelocityAtPoint(p) : Vec2(0, 0);
    const float dirLength = m_launchDir.length();
    const Vec2 n = dirLength > 0.0f ? m_launchDir * (1.0f / dirLength) : Vec2(0, 0);
    // Only the rotation part of the frame is applied, as this is a direction and not a point.
    const Vec2 w(n.x() * f(0, 0) + n.y() * f(0, 1), n.x() * f(1, 0) + n.y() * f(1, 1));
    m_launchPoint = p;
    m_launchVelocity = v0 + w * (0.5f * m_maxPower);

    CoGunManager* manager = m_gunManager ? m_gunManager->find<CoGunManager>() : nullptr;
    GameObject* target = manager ? manager->m_target.get() : nullptr;
    if (!target || target->isDead()) return;
    m_target = target;
    const Vec2 q = aimPositionOf(target);
    GameObject* aimObject = target->findChild("aimSpot");
    const Vec2 tv = bodyVelocityAt(aimObject ? aimObject : target, q);

    // Halving 1690 takes 18 passes to get below 0.01 (1690 / 2^18 is about 0.0064), which leaves
    // the other passes for re-draws.
    float lo = kMinPower, hi = m_maxPower;
    float power = (lo + hi) / 2.0f;
    // Capped: when no power moves the shot sideways the random re-draws never
    // narrow the interval; the half-power result then stands.
    for (int pass = 0; pass < kMaxPasses && hi - lo > kPrecision; ++pass) {
        // Velocity as seen from the target, so a steadily moving target can be treated as standing
        // still.
        const Vec2 r = w * power + v0 - tv;
        if (r.x() == 0.0f) {
            power = lo + float(gameRand()) * (hi - lo) / float(GAME_RAND_MAX);
            continue;
        }
        const float t = (q.x() - p.x()) / r.x();
        // A negative time means the shot drifts away from the target: more power helps only if the
        // launch direction points to the target's side.
        if (t < 0.0f) {
            ((p.x() - q.x()) * w.x() < 0.0f ? lo : hi) = power;
        } else {
            // Height error when the shot reaches the target's x; y grows downwards, so a positive
            // value is a shot passing below, which needs more power.
            const float e = (p.y() - q.y()) + t * (r.y() + 0.5f * g.y() * t);
            (e >= 0.0f ? lo : hi) = power;
        }
        power = (lo + hi) / 2.0f;
    }
    if (hi - lo > kPrecision) return;
    m_launchPoint = p;
    m_launchVelocity = w * power + v0;
}
