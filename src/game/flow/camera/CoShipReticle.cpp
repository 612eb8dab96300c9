/*
 * Steers the marker through two states kept in `m_active`: idle, where it rests, and following,
 * where each update takes one step towards the target. The target is read afresh from the gun
 * manager on every update, so a switch of target changes the direction of the glide without a new
 * jump.
 */
#include "flow/camera/CoShipReticle.h"

#include "object/CoPlacement.h"
#include "object/GameObject.h"
#include "object/PropertyRule.h"
#include "swf/CoSwfRender.h"
#include "weapons/CoGun.h"
#include "weapons/CoGunManager.h"

#include <algorithm>
#include <cmath>
#include <vector>

// Stops at the first live, enabled gun; a ship without guns gives false.
bool hasWorkingGun(GameObject* ship) {
    std::vector<GameObject*> guns;
    ship->collectDescendantsWithComponent(CoGun::typeKey(), guns);
    for (GameObject* gun : guns) {
        if (isLiveObject(gun) && !gun->co<CoGun>()->m_disabled) return true;
    }
    return false;
}

CoShipReticle::MyDef::MyDef() {
    componentRef(&CoShipReticle::m_placement);
    componentRef(&CoShipReticle::m_swfRender);
    property("minMove", &CoShipReticle::m_minMove, kNonNegative);
    property("lerpScale", &CoShipReticle::m_lerpScale, kNonNegative);
}

CoShipReticle::CoShipReticle() = default;

CoShipReticle::~CoShipReticle() = default;

void CoShipReticle::start(int /*phase*/) { addThinker(2.0f); }

void CoShipReticle::onKill() { m_target = nullptr; }

void CoShipReticle::update(float /*dt*/) {
    CoGunManager* manager = getOwner()->findAncestor<CoGunManager>();
    GameObject* ship = ownerOf(manager);
    GameObject* target = manager ? manager->m_target.get() : nullptr;
    // The order matters: a live target implies that a manager was found, so `hasWorkingGun` is not
    // reached without one.
    const bool ok = isLiveObject(target) && hasWorkingGun(ship);
    if (!m_active) {
        if (!ok) return;
        snapToSpot(ship);
    } else if (!ok) {
        m_target = nullptr;
        m_active = false;
        return;
    }
    m_target = target;

    // Read after `snapToSpot`, so the first step of a new pursuit already starts from the spot.
    const Mat3& own = m_placement->getTransform();
    const Vec2 cur = own.getPosition();
    const Vec2 aim = positionOf(target);
    Vec2 d(aim.x() - cur.x(), aim.y() - cur.y());
    const float e = std::sqrt(d.x() * d.x() + d.y() * d.y());
    if (e > m_minMove) {
        // With the defaults, 1000 units away gives a step of 50; at 300 the share would be 15, so
        // the minimum of 20 applies. At 20 or less d is left whole and the marker lands. Since
        // `m_minMove` is kept non-negative, e is above zero in the divisions below.
        const float step = std::max(e * m_lerpScale, m_minMove);
        d = Vec2(d.x() / e * step, d.y() / e * step);
    }
    m_placement->setTransform(Mat3::translation(Vec2(cur.x() + d.x(), cur.y() + d.y())));
}

void CoShipReticle::snapToSpot(GameObject* ship) {
    // The spots are looked up below the ship, not below the marker's own object.
    GameObject* spot = ship->findDescendant("captainSpot");
    if (!spot) spot = ship->findDescendant("fireSpot");
    m_placement->setTransform(Mat3::translation(spot ? positionOf(spot) : Vec2(0.0f, 0.0f)));
    m_active = true;
}
