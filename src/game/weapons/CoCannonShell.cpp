#include "weapons/CoCannonShell.h"

#include "core/Log.h"
#include "core/Strings.h"
#include "engine/Sound.h"
#include "fx/CoTrailFx.h"
#include "fx/EffectKinds.h"
#include "object/CoPlacement.h"
#include "object/Env.h"
#include "object/EnvDir.h"
#include "physics/CoBody.h"
#include "physics/CoRaycastCollider.h"
#include "physics/RequireSibling.h"
#include "ship/CoPiece.h"
#include "ship/CoTeamOwned.h"
#include "weapons/BlastDamage.h"

#include <algorithm>
#include <cmath>
#include <limits>

CoCannonShell::MyDef::MyDef() {
    componentRef(&CoCannonShell::m_placement);
    componentRef(&CoCannonShell::m_body);
    componentRef(&CoCannonShell::m_raycastCollider);
    property("radius", &CoCannonShell::m_radius, kNonNegative);
    property("maxDamage", &CoCannonShell::m_maxDamage, kFinite);
    property("damageType", &CoCannonShell::m_damageType);
    property("maxRange", &CoCannonShell::m_maxRange, kNonNegative);
    property("effectTempl", &CoCannonShell::setEffectTempl, effectKind());
    property("trailTempl", &CoCannonShell::setTrailTempl, effectKind());
    property("soundHit", &CoCannonShell::m_soundHit);
}

CoCannonShell::CoCannonShell()
    : m_radius(std::numeric_limits<float>::quiet_NaN()),
      m_maxDamage(std::numeric_limits<float>::quiet_NaN()),
      m_maxRange(std::numeric_limits<float>::quiet_NaN()),
      m_hitEvent(new GoEventT<void(GameObject*, Vec2)>) {}

CoCannonShell::~CoCannonShell() = default;

void CoCannonShell::onKill() { m_shooter = nullptr; }

bool CoCannonShell::checkProperties() {
    const char* missing = std::isnan(m_radius)      ? "radius"
                          : std::isnan(m_maxDamage) ? "maxDamage"
                          : std::isnan(m_maxRange)  ? "maxRange"
                                                    : nullptr;
    if (!missing) return true;
    // Every shell template gives all three; without one the shell could
    // neither judge its range nor deal its damage.
    logLine("error", formatMessage("cannonShell on %s has no %s: the shell removes itself",
                                   templPathOf(getOwner()).c_str(), missing)
                         .c_str());
    m_malformed = true;
    return false;
}

void CoCannonShell::start(int /*phase*/) {
    m_done = false;
    if (!requireSibling(m_placement, "cannonShell", "placement")) return;
    m_launchPoint = m_placement->getTransform().getPosition();
    // A malformed shell still thinks once, to remove itself outside the start.
    if (checkProperties()) layTrail();
    addThinker(2.0f);
}

StrongPtr<GameObject> CoCannonShell::makeAt(GoTempl* templ, const Vec2& point) {
    StrongPtr<GameObject> made = templ->instantiate(getOwner()->m_envDir.get(), nullptr, false, nullptr, true);
    if (!made) return made;
    if (auto* placement = made->find<CoPlacement>()) placement->setTransform(Mat3::translation(point));
    return made;
}

void CoCannonShell::layTrail() {
    if (!m_trailTempl) return;
    StrongPtr<GameObject> trail = makeAt(m_trailTempl.get(), m_launchPoint);
    if (!trail) return;
    if (auto* fx = trail->find<CoTrailFx>()) {
        fx->m_target = getOwner();
        fx->m_color0 = Vec4(0.7f, 0.7f, 0.7f, 0.0f);
        fx->m_color1 = Vec4(0.7f, 0.7f, 0.7f, 0.5f);
    }
    trail->start();
}

namespace {

// A hit record as the shell judges it: its distance from the launch point.
struct Candidate {
    RaycastColliderHit* hit = nullptr;
    float distance = 0.0f;
};

// The first record that passes the dead zone, is alive and (for the stepped
// list) belongs to another team; none when that record lies beyond the range.
Candidate firstCandidate(const CoRaycastCollider::HitList& list, const Vec2& launch, float maxRange,
                         const int* skipTeam) {
    for (const StrongPtr<RaycastColliderHit>& record : list) {
        GameObject* object = record->m_object.get();
        if (!object || object->isDead()) continue;
        if (skipTeam && findTeamId(object) == *skipTeam) continue;
        const float distance = (record->m_pos - launch).length();
        if (distance < CoCannonShell::kDeadZone) continue;
        if (distance > maxRange) return {};
        return {record.get(), distance};
    }
    return {};
}

}  // namespace

void CoCannonShell::update(float /*dt*/) {
    GameObject* owner = getOwner();
    if (m_malformed) {
        owner->kill();
        return;
    }
    if (m_done) return;
    ObjectKeepAlive keep(owner);

    // Range: a shell that flew past its range stands on the range circle.
    const Mat3& transform = m_placement->getTransform();
    const Vec2 offset = transform.getPosition() - m_launchPoint;
    const float flown = offset.length();
    if (flown >= m_maxRange) {
        m_done = true;
        if (flown > 0.0f) {
            Mat3 onCircle = transform;
            const Vec2 at = m_launchPoint + offset * (m_maxRange / flown);
            onCircle(0, 2) = at.x();
            onCircle(1, 2) = at.y();
            m_placement->setTransform(onCircle);
        }
    }

    bool handled = false;
    // Most thinks the segment crossed nothing: then there is nothing to judge.
    if (m_raycastCollider && !(m_raycastCollider->m_hits.empty() && m_raycastCollider->m_prevHitsAhead.empty())) {
        const int team = findTeamId(owner);
        const Candidate stepped = firstCandidate(m_raycastCollider->m_hits, m_launchPoint, m_maxRange, &team);
        // Whatever lay ahead counts whatever its team: the dead zone keeps the
        // shell off its own ship.
        const Candidate ahead = firstCandidate(m_raycastCollider->m_prevHitsAhead, m_launchPoint, m_maxRange, nullptr);
        Candidate chosen = stepped.hit ? stepped : ahead;
        if (stepped.hit && ahead.hit && ahead.hit->m_object != stepped.hit->m_object &&
            ahead.distance < stepped.distance)
            chosen = ahead;
        if (chosen.hit) {
            // Held: the blast below may end the object hit and the lists.
            const StrongPtr<GameObject> hitObject = chosen.hit->m_object;
            const Vec2 point = chosen.hit->m_pos;
            playSound(m_soundHit);
            if (m_effectTempl) {
                if (StrongPtr<GameObject> effect = makeAt(m_effectTempl.get(), point)) effect->start();
            }
            m_done = true;
            if (m_damageType == "ice") {
                if (CoPiece* piece = hitObject->findAncestor<CoPiece>())
                    m_radius *= 1.0f + 0.4f * std::sqrt(std::max(0.0f, piece->getFreezeLevel()));
            }
            handled = true;
            if (m_explode) {
                applyBlastDamage(owner->getEnv(), team, point, m_radius, m_maxDamage, m_damageType);
            } else {
                m_hitEvent->fire(hitObject.get(), point);
            }
        }
    }
    if (m_done && (m_explode || !handled)) owner->kill();
}
