/*
 * Turns its object into a single blast, which either a contact after arming or an expired fuse
 * sets off. Arming comes from the delay counted in update or from the piece's disconnection event,
 * and both meet in arm, which creates the contact subscription. onContact and the fuse then both
 * end in explode, which reads the radius, damage and team at that moment and kills the owner. The
 * owner's dead state is what keeps a later call from making another blast.
 */
#include "weapons/CoExplosive.h"

#include "core/Log.h"
#include "core/Strings.h"
#include "engine/Sound.h"
#include "fx/EffectKinds.h"
#include "object/CoPlacement.h"
#include "object/EnvDir.h"
#include "physics/CoBody.h"
#include "physics/CollisionCallback.h"
#include "ship/CoPiece.h"
#include "ship/CoTeamOwned.h"
#include "weapons/BlastDamage.h"

#include <algorithm>
#include <cmath>
#include <limits>

CoExplosive::MyDef::MyDef() {
    componentRef(&CoExplosive::m_piece);
    componentRef(&CoExplosive::m_placement);
    componentRef(&CoExplosive::m_body);
    property("radius", &CoExplosive::m_radius, kNonNegative);
    property("maxDamage", &CoExplosive::m_maxDamage, kFinite);
    property("maxTime", &CoExplosive::m_maxTime, kFinite);
    property("effectTempl", &CoExplosive::setEffectTempl, effectKind());
    property("damageType", &CoExplosive::m_damageType);
    property("friendlyFire", &CoExplosive::m_friendlyFire);
    property("disconnectArm", &CoExplosive::m_disconnectArm);
    property("soundExplode", &CoExplosive::m_soundExplode);
}

// Not-a-number marks "never set", so start can tell it from a 0 that a template gave on purpose,
// which passes without a report.
CoExplosive::CoExplosive()
    : m_radius(std::numeric_limits<float>::quiet_NaN()), m_maxDamage(std::numeric_limits<float>::quiet_NaN()) {}

CoExplosive::~CoExplosive() = default;

void CoExplosive::start(int /*phase*/) {
    GameObject* owner = getOwner();
    // A template is expected to give both; an unset one would reach the
    // healths as not-a-number.
    for (float* value : {&m_radius, &m_maxDamage}) {
        // Not-a-number compares unequal even to itself, so only isnan can detect it.
        if (!std::isnan(*value)) continue;
        logLine("error", formatMessage("explosive on %s has no %s: it counts as 0", templPathOf(owner).c_str(),
                                       value == &m_radius ? "radius" : "maxDamage")
                             .c_str());
        *value = 0.0f;
    }
    if (m_disconnectArm) {
        if (m_piece) {
            m_piece->m_onDisconnected->subscribe(owner, this, &CoExplosive::arm);
        } else {
            logLine("error", formatMessage("explosive on %s arms on disconnection but has no piece: it arms by its "
                                           "delay only",
                                           templPathOf(owner).c_str())
                                 .c_str());
        }
    }
    addThinker(2.0f);
}

void CoExplosive::onKill() { m_contactCallback = nullptr; }

void CoExplosive::update(float dt) {
    if (!m_armed) {
        m_armDelay -= dt;
        if (m_armDelay <= 0.0f) arm();
    }
    // The fuse runs whether or not the charge is armed. With maxTime 0.05 and steps of 0.02 s it
    // explodes in the third update, while the arm delay still has about 0.04 s left.
    m_maxTime -= dt;
    if (m_maxTime <= 0.0f) explode();
}

void CoExplosive::arm() {
    // The delay and the disconnection may both call this, in either order, and the second call
    // must not subscribe again. On a dead owner a new subscription would bring back the reference
    // that onKill lets go.
    if (m_armed || getOwner()->isDead()) return;
    GameObject* owner = getOwner();
    // The callback is given a strong reference to the owner while this component holds the
    // callback, a cycle that lasts until onKill clears the pointer.
    m_contactCallback = new CollisionCallback(
        owner, ~0u, ~0u, StrongPtr<GameObject>(owner),
        [this](GameObject* other, const CollisionContact* contact) { onContact(other, contact); });
    m_armed = true;
}

void CoExplosive::onContact(GameObject* other, const CollisionContact* /*contact*/) {
    // One contact burst makes one blast: later contacts find it switched off.
    if (m_contactCallback) m_contactCallback->setEnabled(false);
    if (m_damageType == "ice" && other) {
        if (CoPiece* piece = other->findAncestor<CoPiece>()) {
            // A freeze level of 0.25 gives 1 + 0.4 x 0.5 = 1.2, so a radius of 100 becomes 120.
            // The clamp keeps a negative level from turning the root, and with it the radius, into
            // not-a-number. This has to happen before explode reads m_radius.
            const float factor = 1.0f + 0.4f * std::sqrt(std::max(0.0f, piece->getFreezeLevel()));
            m_radius *= factor;
            logLine("explosive", formatMessage("ice rad x%.2f", factor).c_str());
        }
    }
    explode();
}

void CoExplosive::explode() {
    GameObject* owner = getOwner();
    if (owner->isDead()) return;
    // The blast and the kill may drop other references to the owner, which is still used down to
    // the last line.
    ObjectKeepAlive keep(owner);
    playSound(m_soundExplode);
    const Vec2 at = positionOf(owner);
    const int team = m_friendlyFire ? kFriendlyFireTeam : findTeamId(owner);
    applyBlastDamage(owner->getEnv(), team, at, m_radius, m_maxDamage, m_damageType);
    if (m_effectTempl) {
        StrongPtr<GameObject> effect = m_effectTempl->instantiate(owner->m_envDir.get(), nullptr, false, nullptr, true);
        if (effect) {
            // Placed before its start, so that the effect begins at the blast and not where it was
            // instantiated.
            if (auto* placement = effect->find<CoPlacement>()) placement->setTransform(Mat3::translation(at));
            effect->start();
        }
    }
    owner->kill();
}
