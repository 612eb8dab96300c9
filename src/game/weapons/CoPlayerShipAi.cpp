/*
 * Drives a ship to keep a set horizontal distance between its victory piece and its gun manager's
 * target, and chooses that target from marks placed in the environment. Driving runs in update: it
 * picks a direction, works out a command in world x and hands it to driveShip, which turns it into
 * throttle and sign for the power manager. The choice of target runs apart from this, when the gun
 * manager's target-needed event fires. The two meet in the manager's m_target, which the one
 * writes and the other reads.
 */
#include "weapons/CoPlayerShipAi.h"

#include "core/FormatString.h"
#include "core/Log.h"
#include "object/CoPlacement.h"
#include "object/Env.h"
#include "object/GoTempl.h"
#include "physics/RequireSibling.h"
#include "ship/CoPiece.h"
#include "ship/CoPowerManager.h"
#include "ship/CoShip.h"
#include "weapons/CoGunManager.h"
#include "weapons/contracts/TargetMark.h"

#include <algorithm>
#include <cmath>

namespace {

// Beside the gun manager and the power manager, after the aim and the AI's choice.
const float kPlayerAiPriority = 2.0f;
// Command per unit of distance beyond the slack, and the slack around the kept distance.
const float kGain = 0.00125f;
// Up to 200 units off the kept distance the command stays at its least.
const float kSlack = 200.0f;
// Keeps the command from becoming 0, which would lose the direction held in its sign.
const float kLeastExcess = 0.05f;
// A moving ship never crawls, nor drives harder than full throttle.
const float kLeastCommand = 0.2f;
const float kMostCommand = 1.0f;

// A mark worth shooting at: it found its piece, and the piece is still part of its ship.
bool isLiveMark(const TargetMark& mark) { return isLiveConnected(mark.markedObject()); }

}  // namespace

float facingSignOf(CoPlacement* placement) {
    return placement && placement->getTransform().isMirrored() ? -1.0f : 1.0f;
}

// x is a command in world direction, the sign is relative to the ship's facing. With facing -1 and
// x = 0.5 the product is negative, so the ship backs up with the backward factor, which moves it
// toward +x.
void driveShip(CoPowerManager& power, float facing, float x, float forwardThrottle, float backwardThrottle) {
    const float sign = facing * x < 0.0f ? -1.0f : 1.0f;
    power.m_throttle = std::fabs(x * (sign < 0.0f ? backwardThrottle : forwardThrottle));
    power.m_throttleSign = sign;
}

// Reads the drive back in world direction, undoing the facing but not the throttle factors of
// driveShip.
float worldDriveOf(GameObject* ship) {
    CoPowerManager* power = ship ? ship->find<CoPowerManager>() : nullptr;
    if (!power) return 0.0f;  // a ship without drive stands
    return facingSignOf(ship->find<CoPlacement>()) * power->m_throttleSign * power->m_throttle;
}

CoPlayerShipAi::MyDef::MyDef() {
    property("drivingOnly", &CoPlayerShipAi::m_drivingOnly);
    property("forwardThrottle", &CoPlayerShipAi::m_forwardThrottle);
    property("backwardThrottle", &CoPlayerShipAi::m_backwardThrottle);
    componentRef(&CoPlayerShipAi::m_placement);
    componentRef(&CoPlayerShipAi::m_gunManager);
    componentRef(&CoPlayerShipAi::m_powerManager);
}

void CoPlayerShipAi::start(int /*phase*/) {
    // update uses m_gunManager unchecked, so the thinker is added only when both siblings exist.
    if (!requireSibling(m_gunManager, "playerShipAi", "gunManager") ||
        !requireSibling(m_powerManager, "playerShipAi", "powerManager"))
        return;
    if (!m_drivingOnly)
        m_gunManager->m_targetNeededEvent->subscribe(getOwner(), this, &CoPlayerShipAi::chooseFlaggedTarget);
    addThinker(kPlayerAiPriority);
}

void CoPlayerShipAi::drive(float x) {
    if (m_powerManager) driveShip(*m_powerManager, facingSignOf(m_placement), x, m_forwardThrottle, m_backwardThrottle);
}

void CoPlayerShipAi::update(float /*dt*/) {
    if (!m_driving) return;
    CoShip* ship = getOwner()->find<CoShip>();
    GameObject* victory = ship ? ship->m_victoryPiece.get() : nullptr;
    if (!isLiveObject(victory)) return;
    GameObject* target = m_gunManager->m_target.get();
    // Returning here or above leaves the last throttle in force; it does not stop the ship.
    if (!isLiveObject(target)) return;

    const float v = worldDriveOf(getOwner());
    // The current direction comes from the throttle last set, not from the body's speed.
    const float c = v > 0.0f ? 1.0f : (v < 0.0f ? -1.0f : 0.0f);
    const float d = positionOf(target).x() - positionOf(victory).x();
    const float distance = std::fabs(d);
    const float w = d >= 0.0f ? 1.0f : -1.0f;
    float k;
    // A standing ship starts only outside the band from kBandNear to kBandFar, while a moving one
    // goes on until it passes kKeepDistance. This gap stops it from jittering around one limit. A
    // moving ship never reverses at once: k becomes 0 first, and a later update chooses anew.
    if (c == 0.0f)
        k = distance > kBandFar ? w : (distance < kBandNear ? -w : 0.0f);
    else if (w * c > 0.0f)
        k = distance < kKeepDistance ? 0.0f : c;
    else
        k = distance > kKeepDistance ? 0.0f : c;
    // A target with no ship of its own drives nowhere.
    const float targetDrive = worldDriveOf(ownerOf(target->findAncestor<CoShip>()));
    if (k == 0.0f) {
        drive(0.0f);
        return;
    }
    const float excess = std::fabs(distance - kKeepDistance) - kSlack;
    // At 600 units off the kept distance the excess is 400 and a is 0.5; at 1000 off it reaches
    // 1.0.
    const float a = k * std::max(excess, kLeastExcess) * kGain;
    // A target driving the same way adds its own drive, so the ship keeps pace; one driving the
    // other way is ignored. For example 0.5 + 0.8 is then cut to 1.0.
    const float sum = (a < 0.0f) == (targetDrive < 0.0f) ? a + targetDrive : a;
    // The limits hold for the command; driveShip applies the throttle factors afterwards.
    drive((sum < 0.0f ? -1.0f : 1.0f) * std::max(kLeastCommand, std::min(std::fabs(sum), kMostCommand)));
}

void CoPlayerShipAi::chooseFlaggedTarget() {
    Env* env = getOwner()->getEnv();
    if (!env || !m_gunManager) return;
    GameObject* kept = nullptr;
    const TargetMark* keptMark = nullptr;
    for (const StrongPtr<GameObject>& object : env->trackedObjectsImplementing<TargetMark>()) {
        const TargetMark* mark = object->findComponentImplementing<TargetMark>();
        if (!mark || !isLiveMark(*mark)) continue;
        // The lowest order wins, and on a tie the mark listed first stays.
        if (!keptMark || mark->markOrder() < keptMark->markOrder()) {
            kept = object.get();
            keptMark = mark;
        }
    }
    logLine("flaggen",
            keptMark ? formatString("%s %d", templPathOf(kept).c_str(), keptMark->markOrder()).c_str() : "none -5");
    // The target is the marked piece, not the object carrying the mark. With no live mark the
    // manager's target stays as it was.
    if (keptMark && keptMark->markedObject() != m_gunManager->m_target.get())
        m_gunManager->m_target = keptMark->markedObject();
}
