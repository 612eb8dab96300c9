#include "physics/CoRaycastCollider.h"

#include "object/CoPlacement.h"
#include "object/Env.h"
#include "physics/CoBody.h"
#include "physics/PhysicsUnits.h"
#include "physics/RequireSibling.h"
#include "physics/WoPhysical.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

CoRaycastCollider::MyDef::MyDef() {
    componentRef(&CoRaycastCollider::m_placement);
    componentRef(&CoRaycastCollider::m_body);
}

namespace {

// Every object along the segment, each at the smallest fraction where the
// segment enters one of its fixtures, by the collider body's filter. Called by
// the broad phase for each fixture whose box the segment meets: the filter is
// read before the shape is cast, for most of those fixtures (the collider's
// own among them) do not count.
class RayCb {
public:
    RayCb(const b2BroadPhase& broadPhase, std::vector<std::pair<float, GameObject*>>& nearest)
        : m_broadPhase(broadPhase), m_nearest(nearest) {}

    uint32 m_category = 0;
    uint32 m_mask = 0;
    int m_group = 0;
    uint32 m_excludeBits = 0;
    int m_group2 = 0;
    uint32 m_excludeBits2 = 0;

    float RayCastCallback(const b2RayCastInput& input, int32 proxyId) {
        const auto* proxy = static_cast<const b2FixtureProxy*>(m_broadPhase.GetUserData(proxyId));
        b2Fixture* fixture = proxy->fixture;
        if (!counts(fixture->GetFilterData())) return input.maxFraction;
        GameObject* object = fixtureObject(fixture);
        if (!object) return input.maxFraction;
        b2RayCastOutput output;
        if (fixture->RayCast(&output, input, proxy->childIndex)) keepNearest(object, output.fraction);
        // Never shorten the segment: every object along it is wanted.
        return input.maxFraction;
    }

private:
    bool counts(const b2Filter& filter) const {
        uint32 a = filter.maskBits & m_category;
        uint32 b = m_mask & filter.categoryBits;
        if (m_group != 0 && m_group == filter.groupIndex) {
            a &= ~m_excludeBits;
            b &= ~m_excludeBits;
        }
        if (m_group2 != 0 && m_group2 == filter.groupIndex2) {
            a &= ~m_excludeBits2;
            b &= ~m_excludeBits2;
        }
        return a != 0 && b != 0;
    }

    // A segment crosses a few objects: a search along them beats a tree node each.
    void keepNearest(GameObject* object, float fraction) {
        for (std::pair<float, GameObject*>& entry : m_nearest) {
            if (entry.second != object) continue;
            if (fraction < entry.first) entry.first = fraction;
            return;
        }
        m_nearest.emplace_back(fraction, object);
    }

    const b2BroadPhase& m_broadPhase;
    std::vector<std::pair<float, GameObject*>>& m_nearest;
};

}  // namespace

void CoRaycastCollider::start(int) {
    if (!requireSibling(m_placement, "raycastCollider", "placement") ||
        !requireSibling(m_body, "raycastCollider", "body"))
        return;
    m_lastPos = m_placement->getTransform().getPosition();
    // Looked up once: the environment keeps its physics world for as long as
    // it has objects.
    Env* env = getOwner()->getEnv();
    m_world = env ? WoPhysical::of(*env) : nullptr;
    addThinker(0.1f);
}

void CoRaycastCollider::onKill() {
    m_hits.clear();
    m_hitsAhead.clear();
    m_prevHitsAhead.clear();
}

void CoRaycastCollider::update(float) {
    m_hits.clear();
    m_prevHitsAhead.swap(m_hitsAhead);
    m_hitsAhead.clear();

    const Vec2 prev = m_lastPos;
    const Vec2 cur = m_placement->getTransform().getPosition();
    const Vec2 d = cur - prev;
    const Vec2 end = cur + d;
    const float length = d.length();
    const Vec2 dir = length > 0.0f ? d * (1.0f / length) : d;
    m_lastPos = cur;

    b2World* world = m_world ? m_world->getWorld() : nullptr;
    const b2Vec2 from = toMetres(prev);
    const b2Vec2 to = toMetres(end);
    // The engine refuses a segment of zero length (it crosses nothing) and one
    // that is not finite.
    if (!world || !((to - from).LengthSquared() > 0.0f) || !std::isfinite((to - from).LengthSquared())) return;

    std::vector<std::pair<float, GameObject*>>& order = m_order;
    order.clear();
    const b2BroadPhase& broadPhase = world->GetContactManager().m_broadPhase;
    RayCb cb(broadPhase, order);
    cb.m_category = m_body->m_collideBelong;
    cb.m_mask = m_body->m_collideWith;
    cb.m_group = m_body->m_filterGroup;
    cb.m_excludeBits = world->GetFilterGroupExcludeBits();
    cb.m_group2 = m_body->m_filterGroup2;
    cb.m_excludeBits2 = world->GetFilterGroupExcludeBits2();
    b2RayCastInput input;
    input.p1 = from;
    input.p2 = to;
    input.maxFraction = 1.0f;
    broadPhase.RayCast(&cb, input);
    if (order.empty()) return;

    std::sort(order.begin(), order.end(), [](const auto& x, const auto& y) {
        if (x.first != y.first) return x.first < y.first;
        return std::less<GameObject*>()(x.second, y.second);
    });
    for (const auto& hit : order) {
        const Vec2 point = prev + (end - prev) * hit.first;
        StrongPtr<RaycastColliderHit> record(new RaycastColliderHit(hit.second, point));
        if (Vec2::dot(point - cur, dir) < 0.0f)
            m_hits.push_back(record);
        else
            m_hitsAhead.push_back(record);
    }
}
