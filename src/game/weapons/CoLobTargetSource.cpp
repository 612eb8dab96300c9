/*
 * Turns a moving target into a joint angle for a gun whose shots fall under gravity. An update
 * with a target and a score-shot event start alike: buildFrame collects the gun, joint, speeds and
 * gravity, computeAim mirrors the problem so that the target lies on the +x side, and solveLob
 * refines angle and flight time together. The update then writes the angle to the joint, while the
 * event samples the arc and has it scored. y grows downward, so an upward launch has a negative
 * angle.
 */
#include "weapons/CoLobTargetSource.h"

#include "object/CoPlacement.h"
#include "object/Env.h"
#include "physics/CoBody.h"
#include "physics/CoRevoluteJoint.h"
#include "physics/WoPhysical.h"
#include "weapons/CoGun.h"
#include "weapons/CoGunManager.h"
#include "weapons/ShotPath.h"

#include <algorithm>
#include <cmath>

namespace {

// Lobs aim at a point this far below the aim spot.
const float kAimDrop = 15.0f;
// Before the cannon source (0.12), the AI (1.0) and the guns (2.0).
const float kLobSourcePriority = 0.11f;
const int kSolvePasses = 15;
// A flight time this long is sampled no finer: the arc stays a bounded list
// whatever speed or gravity a template gives.
const int kMaxSamples = 512;

}  // namespace

CoLobTargetSource::MyDef::MyDef() {
    componentRef(&CoLobTargetSource::m_placement);
    componentRef(&CoLobTargetSource::m_body);
    property("offset", &CoLobTargetSource::m_offset);
    property("highAngle", &CoLobTargetSource::m_highAngle);
    property("overrideTargetScore", &CoLobTargetSource::m_overrideTargetScore);
}

// The manager is held as its object, and update looks the component up again each time.
// overrideTargetScore is read here alone, so a later change neither adds nor removes the
// subscription.
void CoLobTargetSource::start(int /*phase*/) {
    GameObject* owner = getOwner();
    m_gunManager = ownerOf(owner->findAncestor<CoGunManager>());
    if (!m_overrideTargetScore) {
        if (CoGun* gun = owner->find<CoGun>())
            gun->m_scoreShotEvent->subscribe(owner, this, &CoLobTargetSource::onScoreShot);
    }
    addThinker(kLobSourcePriority);
}

void CoLobTargetSource::onKill() { m_lastTarget = nullptr; }

bool CoLobTargetSource::buildFrame(GunAimFrame& frame) const {
    GameObject* owner = getOwner();
    if (!frameGunAndJoint(owner, frame)) return false;
    frame.gunVelocity = bodyVelocityOf(owner);
    frame.shotSpeed = m_shotSpeed;
    frame.highAngle = m_highAngle;
    Env* env = owner->getEnv();
    WoPhysical* physics = env ? WoPhysical::of(*env) : nullptr;
    // Just the vertical part counts. Without a physics world gravity is 0, which sends solveLob to
    // its straight-line branch.
    frame.gravity = physics ? physics->getGravity().y() : 0.0f;
    return true;
}

LobSolution CoLobTargetSource::solveLob(const Vec2& d, const Vec2& u, float v, float g, bool high) {
    float t = 2.0f;
    float angle = 0.0f;
    bool mirror = false;
    for (int pass = 0; pass < kSolvePasses; ++pass) {
        float x = d.x() + t * u.x();
        const float y = d.y() + t * u.y();
        // The lead can carry the target across the pivot: d.x = 100 with u.x = -80 gives x = -60
        // after 2 s. The pass then solves for 60, and the mirror flag of the last pass turns the
        // final angle back.
        mirror = x < 0.0f;
        if (mirror) x = -x;
        const float speed = v > 1.0f ? v : 1.0f;
        const float w = (g / 2.0f) * x * x / (speed * speed);
        if (w > 0.0f && std::isfinite(w)) {
            float disc = x * x - 4.0f * w * (w - y);
            if (disc < 0.0f) {
                // Out of reach: aim 1.5 units inside the envelope at this distance.
                const float reachable = 1.5f - (x * x - 4.0f * w * w) / (4.0f * w);
                // With this height put in, disc comes to 6w, which is positive, so the root below
                // is real.
                disc = x * x - 4.0f * w * (w - reachable);
            }
            const float s = std::sqrt(std::max(0.0f, disc));
            angle = high ? std::atan((-x - s) / (2.0f * w)) : std::atan((s - x) / (2.0f * w));
        } else {
            // No arc to solve (no gravity, or the target straight above or
            // below): 0 / 0 would reach the joint, so aim straight at it.
            angle = std::atan2(y, x);
        }
        const float c = v * std::cos(angle);
        // At v = 0 no time follows from the speed, and t keeps its 2 s guess.
        if (c != 0.0f) {
            const float next = x / c;
            t = next > 0.0f && std::isfinite(next) ? next : 0.0f;
        }
    }
    if (mirror) angle = kPi - angle;
    return {angle, t};
}

AimSolution CoLobTargetSource::computeAim(const GunAimFrame& frame, GameObject* target, const Vec2& offset) {
    Vec2 u = bodyVelocityOf(target) - frame.gunVelocity;
    Vec2 aim = aimPositionOf(target) + offset;
    aim.y() += kAimDrop;
    Vec2 d = aim - frame.jointTransform.getPosition();
    const bool mirrored = frame.jointTransform.isMirrored();
    if (mirrored) {
        d.x() = -d.x();
        u.x() = -u.x();
    }
    const bool flip = d.x() < 0.0f;
    if (flip) {
        d.x() = -d.x();
        u.x() = -u.x();
    }
    const LobSolution lob = solveLob(d, u, frame.shotSpeed, frame.gravity, frame.highAngle);
    float angle = flip ? kPi - lob.angle : lob.angle;
    Vec2 w(frame.shotSpeed * std::cos(angle) + u.x(), frame.shotSpeed * std::sin(angle) + u.y());
    if (mirrored) {
        w.x() = -w.x();
        angle = -angle;
    }
    AimSolution solution;
    // The solved angle includes the gun's own rotation, while the joint turns relative to the gun.
    solution.jointAngle = angle - rotationOf(frame.gunTransform);
    solution.flightTime = lob.flightTime;
    solution.launchVelocity = w;
    return solution;
}

std::vector<Vec2> CoLobTargetSource::sampleLobPath(const Vec2& pivot, const Vec2& w, float g, float flightTime) {
    // In double, as the step is meant: the float 0.2 lies above 0.2, so a
    // flight of 1.0 s gives 4 steps, not the 5 that float division rounds to.
    const double steps = std::isfinite(flightTime) ? double(flightTime) / double(kSampleStep) : 0.0;
    // At least 2 points, as the spacing divides by n - 1. A 2 s flight gives 9 points 0.25 s
    // apart, the first at the pivot, the last at the full flight time.
    const int n = std::clamp(steps < double(kMaxSamples) ? int(steps) : kMaxSamples, 2, kMaxSamples);
    std::vector<Vec2> points;
    points.reserve(size_t(n));
    for (int i = 0; i < n; ++i) {
        const float t = float(i) * flightTime / float(n - 1);
        points.emplace_back(pivot.x() + w.x() * t, pivot.y() + (g * 0.5f * t + w.y()) * t);
    }
    return points;
}

void CoLobTargetSource::update(float /*dt*/) {
    CoGunManager* manager = m_gunManager ? m_gunManager->find<CoGunManager>() : nullptr;
    GameObject* target = manager ? manager->m_target.get() : nullptr;
    if (!target) return;
    // Recorded even when no frame can be built below; CoMirv passes this target to its canister.
    if (target != m_lastTarget.get()) m_lastTarget = target;
    GunAimFrame frame;
    if (!buildFrame(frame)) return;
    frame.joint->setTargetAngle(computeAim(frame, target, m_offset).jointAngle);
}

void CoLobTargetSource::onScoreShot(GameObject* target, ScoreShotInfo& info) {
    GunAimFrame frame;
    if (!target || !buildFrame(frame)) return;
    // Solved afresh for the object asked about, which need not be the manager's target. Neither
    // the joint nor m_lastTarget changes.
    const AimSolution aim = computeAim(frame, target, m_offset);
    ShotPath path(getOwner());
    path.target = target;
    path.damageType = "explosive";
    path.points = sampleLobPath(frame.jointTransform.getPosition(), aim.launchVelocity, frame.gravity, aim.flightTime);
    scoreShotPath(path, info);
}
