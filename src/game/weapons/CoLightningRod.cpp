/*
 * Carries a rod from its shell's hit to the lightning strike and its end. `onHit` moves the rod,
 * pins it with a joint and starts a timer; `update` watches the pin and counts down; `strike`
 * casts one ray, shows the bolt and deals the damage. `m_struck` separates flight from waiting and
 * is set once the joint has started. Failures and the finished strike alike end in `breakUp`,
 * which kills the owner, so no further work on the rod may follow it.
 */
#include "weapons/CoLightningRod.h"

#include "core/Log.h"
#include "core/Random.h"
#include "core/Strings.h"
#include "engine/Sound.h"
#include "fx/CoTileLineBetween.h"
#include "fx/EffectKinds.h"
#include "object/CoPlacement.h"
#include "object/EnvDir.h"
#include "object/MadeObjectCheck.h"
#include "physics/CoRevoluteJoint.h"
#include "physics/WoPhysical.h"
#include "render/CoRenderLayer.h"
#include "shape/CoShapeSource.h"
#include "ship/CoHealth.h"
#include "ship/CoTeamOwned.h"
#include "weapons/CoCannonShell.h"
#include "weapons/CoForceShieldShell.h"
#include "weapons/WeaponTemplKinds.h"

#include <cmath>
#include <limits>
#include <vector>

namespace {

// Thinks with the guns and the shells.
const float kRodPriority = 2.0f;
// The float nearest 1 / GAME_RAND_MAX.
const float kRandScale = 3.0518509e-05f;

}  // namespace

CoLightningRod::MyDef::MyDef() {
    componentRef(&CoLightningRod::m_placement);
    componentRef(&CoLightningRod::m_teamOwned);
    componentRef(&CoLightningRod::m_cannonShell);
    property("strikeDelay", &CoLightningRod::m_strikeDelay, kFinite);
    property("fragmentTempl", &CoLightningRod::setFragmentTempl, effectKind());
    property("jointTempl", &CoLightningRod::setJointTempl, hingeKind());
    property("lightningFxTempl", &CoLightningRod::setLightningFxTempl, lineEffectKind());
    property("hitSparkFxTempl", &CoLightningRod::setHitSparkFxTempl, effectKind());
}

// NaN marks a value as never written, which 0 could not do, since 0 is a usable delay or damage.
CoLightningRod::CoLightningRod()
    : m_strikeDelay(std::numeric_limits<float>::quiet_NaN()), m_damage(std::numeric_limits<float>::quiet_NaN()) {}

void CoLightningRod::start(int /*phase*/) {
    GameObject* owner = getOwner();
    // No default: say so and strike at once.
    if (std::isnan(m_strikeDelay)) reportMissing("strikeDelay", m_strikeDelay);
    if (m_cannonShell) {
        m_cannonShell->m_explode = false;
        m_cannonShell->m_hitEvent->subscribe(owner, this, &CoLightningRod::onHit);
    }
    addThinker(kRodPriority);
}

void CoLightningRod::reportMissing(const char* what, float& value) {
    logLine("error",
            formatMessage("lightning rod on %s has no %s: it uses 0", templPathOf(getOwner()).c_str(), what).c_str());
    // Replacing the NaN keeps it out of the timer and damage arithmetic and stops the same value
    // from being reported again.
    value = 0;
}

void CoLightningRod::onHit(GameObject* hit, Vec2 point) {
    if (m_struck) return;
    GameObject* owner = getOwner();
    // To the hit point, keeping the rod's rotation only.
    const Mat3 was = m_placement->getTransform();
    // Moved before the checks, so that `breakUp` leaves the fragment at the hit point too.
    m_placement->setTransform(Mat3::translation(point) * Mat3::rotation(was.getAngle()));
    const int team = m_teamOwned ? m_teamOwned->m_teamId : findTeamId(owner);
    if (!hit || findTeamId(hit) == team) return breakUp();
    CoShapeSource* shape = hit->co<CoShapeSource>();
    const Vec2 anchor = shape ? shape->closestPoint(point, 0) : point;
    if (!m_jointTempl) return breakUp();
    m_joint = m_jointTempl->create(owner, false);
    if (m_joint && !madeObjectIsOfKind(*m_joint, hingeKind(), *this, "pin", "it does not hold")) {
        m_joint = nullptr;
    }
    if (!m_joint) return breakUp();
    CoRevoluteJoint* joint = m_joint->co<CoRevoluteJoint>();
    CoPlacement* jointPlacement = m_joint->co<CoPlacement>();
    jointPlacement->setTransform(Mat3::translation(anchor));
    joint->setBody0(owner);
    joint->setBody1(hit);
    joint->m_enableLimit = true;
    // Started after the anchor, both bodies and the limit are set, so the joint begins with them
    // in place.
    m_joint->start();
    m_struck = true;
    // Only a lightning gun writes the damage: a rod made otherwise strikes for nothing.
    if (std::isnan(m_damage)) reportMissing("damage", m_damage);
    // The draw, scaled to 0..1, is shifted to 0.5..1.5: with a delay of 2 s the lowest draw waits
    // 1 s, the middle one 2 s and the highest 3 s.
    m_strikeTimer = (float(gameRand()) * kRandScale - 0.5f + 1.0f) * m_strikeDelay;
}

void CoLightningRod::update(float dt) {
    if (!m_struck) return;
    CoRevoluteJoint* joint = m_joint ? m_joint->find<CoRevoluteJoint>() : nullptr;
    // Comes before the timer, so a rod that loses its hold at the last moment does not strike.
    if (!joint || !isLiveObject(joint->m_body1.get())) return breakUp();
    if (m_strikeTimer > 0) {
        // The think that uses up the timer still returns: 0.01 s left and a `dt` of 0.02 give
        // -0.01, and the strike follows on the next think.
        m_strikeTimer -= dt;
        return;
    }
    strike();
}

void CoLightningRod::strike() {
    GameObject* owner = getOwner();
    const Vec2 rod = m_placement->getTransform().getPosition();
    const Vec2 top(rod.x(), rod.y() - kStrikeHeight);
    // The ray reaches a little below the rod, which sits on the surface it is
    // pinned to, so that this surface is met.
    const Vec2 bottom(rod.x(), rod.y() + kPinReach);
    // The strike meets whatever the ray crosses first.
    WoPhysical::RayHit hit{0.0f, nullptr};
    GameObject* target = nullptr;
    float distance = 0;
    if (WoPhysical::of(*owner->getEnv())
            ->firstRayHit(
                top, bottom, [](GameObject*) { return true; }, hit)) {
        target = findStrikeTarget(hit.object);
        distance = hit.distance;
    }
    const Vec2 down = rod - top;
    const float length = down.length();
    // `distance` counts from `top`, while `length` ends at the rod: a hit at 4000 lies 0.4 of the
    // way down, and one at 10001, inside the extra reach, lands 1 unit below the rod.
    const Vec2 struck = length > 0 ? top + down * (distance / length) : top;
    showStrike(top, struck);
    if (target) {
        if (CoHealth* health = target->find<CoHealth>())
            if (health->damage(m_damage, "fire") < 0.5f) playSound("damageWeak");
    }
    breakUp();
}

// The walk starts at the hit part itself and ends at the first object with either component. If
// none has one, the hit object is returned; it has no health, so the bolt shows but does no
// damage.
GameObject* CoLightningRod::findStrikeTarget(GameObject* hit) {
    for (GameObject* o = hit; o; o = o->getParent())
        if (o->find<CoHealth>() || o->find<CoForceShieldShell>()) return o;
    return hit;
}

void CoLightningRod::showStrike(const Vec2& from, const Vec2& to) {
    GameObject* owner = getOwner();
    if (m_lightningFxTempl) {
        StrongPtr<GameObject> line =
            m_lightningFxTempl->instantiate(owner->m_envDir.get(), nullptr, true, nullptr, true);
        if (line && madeObjectIsOfKind(*line, lineEffectKind(), *this, "bolt", "it shows none")) {
            if (CoRenderLayer* layer = line->find<CoRenderLayer>()) layer->setLayerParent(nullptr);
            CoTileLineBetween* tile = line->co<CoTileLineBetween>();
            tile->m_p0 = from;
            tile->m_p1 = to;
            // The bolt fades in from nothing at the top to full white at the struck point.
            tile->m_color0 = Vec4(0, 0, 0, 0);
            tile->m_color1 = Vec4(1, 1, 1, 1);
        }
    }
    if (m_hitSparkFxTempl) {
        StrongPtr<GameObject> spark =
            m_hitSparkFxTempl->instantiate(owner->m_envDir.get(), nullptr, false, nullptr, true);
        if (spark && madeObjectIsOfKind(*spark, effectKind(), *this, "spark", "it shows none")) {
            spark->co<CoPlacement>()->setTransform(Mat3::translation(to));
            spark->start();
        }
    }
    playSound("lightningThunder");
}

// Reads the placement for the fragment before the kill. Callers return straight afterwards.
void CoLightningRod::breakUp() {
    GameObject* owner = getOwner();
    if (m_fragmentTempl) {
        StrongPtr<GameObject> fragment =
            m_fragmentTempl->instantiate(owner->m_envDir.get(), nullptr, true, nullptr, true);
        if (fragment && madeObjectIsOfKind(*fragment, effectKind(), *this, "fragment", "none is left"))
            fragment->co<CoPlacement>()->setTransform(m_placement->getTransform());
    }
    owner->kill();
}
