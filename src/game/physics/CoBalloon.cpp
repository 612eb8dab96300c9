#include "physics/CoBalloon.h"

#include "object/CoPlacement.h"
#include "object/Env.h"
#include "physics/CoBody.h"
#include "physics/RequireSibling.h"

#include <cmath>

CoBalloon::MyDef::MyDef() {
    componentRef(&CoBalloon::m_body);
    componentRef(&CoBalloon::m_placement);
}

void CoBalloon::start(int) {
    if (!requireSibling(m_body, "balloon", "body") || !requireSibling(m_placement, "balloon", "placement")) return;
    // Ahead of the force appliers (2.0), so both act on this think's velocity.
    addThinker(0.1f);
}

float CoBalloon::liftAt(float y, float t) const {
    const float height = -((y - m_refHeight) * (-1.0f / m_refHeight) * 50000.0f);
    const float lift = height <= -2000.0f ? height : -2000.0f;
    // 2 pi / 5: one bob every five seconds of the environment's clock.
    return lift + 2000.0f * std::cos(1.2566370f * t);
}

void CoBalloon::update(float dt) {
    const float lift = liftAt(m_placement->getTransform().getPosition().y(), getOwner()->getEnv()->m_time);
    Vec2 v = m_body->getLinearVelocity();
    v.y() += lift * dt;
    m_body->setLinearVelocity(v);
}
