#include "physics/CoTurnToVelocity.h"

#include "object/CoPlacement.h"
#include "physics/CoBody.h"
#include "physics/RequireSibling.h"

#include <cmath>

CoTurnToVelocity::MyDef::MyDef() {
    componentRef(&CoTurnToVelocity::m_placement);
    componentRef(&CoTurnToVelocity::m_body);
}

void CoTurnToVelocity::start(int) {
    if (!requireSibling(m_placement, "turnToVelocity", "placement") ||
        !requireSibling(m_body, "turnToVelocity", "body"))
        return;
    // After the steering components (the target chaser thinks at 2.0).
    addThinker(3.0f);
}

void CoTurnToVelocity::update(float) {
    const Vec2 v = m_body->getLinearVelocity();
    // The stored transform: writing back a parallax-shifted one would move the object.
    Mat3 transform = m_placement->getStoredTransform();
    transform.setRotation(std::atan2(v.y(), v.x()));
    m_placement->setTransform(transform);
}
