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
#include <map>
#include <utility>

CoRaycastCollider::MyDef::MyDef() {
    componentRef(&CoRaycastCollider::m_placement);
    componentRef(&CoRaycastCollider::m_body);
}

namespace {

// Every object along the segment, each at the smallest fraction where the
// segment enters one of its fixtures, by the collider body's filter.
class RayCb : public b2RayCastCallback {
public:
    uint32 m_category = 0;
    uint32 m_mask = 0;
    int m_group = 0;
    uint32 m_excludeBits = 0;
    int m_group2 = 0;
    uint32 m_excludeBits2 = 0;
    std::map<GameObject*, float> m_nearest;

    float ReportFixture(b2Fixture* fixture, const b2Vec2&, const b2Vec2&, float fraction) override {
        const b2Filter& filter = fixture->GetFilterData();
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
        if (a == 0 || b == 0) return -1.0f;  // filtered out: ignore it and go on
        GameObject* object = fixtureObject(fixture);
        if (!object) return -1.0f;
        auto found = m_nearest.find(object);
        if (found == m_nearest.end() || fraction < found->second) m_nearest[object] = fraction;
        // Never shorten the segment: every object along it is wanted.
        return 1.0f;
    }
};

}  // namespace

void CoRaycastCollider::start(int) {
    if (!requireSibling(m_placement, "raycastCollider", "placement") ||
        !requireSibling(m_body, "raycastCollider", "body"))
        return;
    m_lastPos = m_placement->getTransform().getPosition();
    addThinker(0.1f);
}

void CoRaycastCollider::onKill() {
    m_hits.clear();
    m_hitsAhead.clear();
    m_prevHitsAhead.clear();
}

void CoRaycastCollider::update(float) {
    m_hits.clear();
    m_prevHitsAhead = m_hitsAhead;
    m_hitsAhead.clear();

    const Vec2 prev = m_lastPos;
    const Vec2 cur = m_placement->getTransform().getPosition();
    const Vec2 d = cur - prev;
    const Vec2 end = cur + d;
    const float length = d.length();
    const Vec2 dir = length > 0.0f ? d * (1.0f / length) : d;
    m_lastPos = cur;

    b2World* world = WoPhysical::of(*getOwner()->getEnv())->getWorld();
    const b2Vec2 from = toMetres(prev);
    const b2Vec2 to = toMetres(end);
    // The engine refuses a segment of zero length (it crosses nothing) and one
    // that is not finite.
    if (!world || !((to - from).LengthSquared() > 0.0f) || !std::isfinite((to - from).LengthSquared())) return;

    RayCb cb;
    cb.m_category = m_body->m_collideBelong;
    cb.m_mask = m_body->m_collideWith;
    cb.m_group = m_body->m_filterGroup;
    cb.m_excludeBits = world->GetFilterGroupExcludeBits();
    cb.m_group2 = m_body->m_filterGroup2;
    cb.m_excludeBits2 = world->GetFilterGroupExcludeBits2();
    world->RayCast(&cb, from, to);
    if (cb.m_nearest.empty()) return;

    std::vector<std::pair<float, GameObject*>> order;
    order.reserve(cb.m_nearest.size());
    for (const auto& entry : cb.m_nearest) order.emplace_back(entry.second, entry.first);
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
