/*
 * Keeps the renderable's box in step with the placement's position and hands it to the drawing
 * side. The box is worked out once in start, before registration, and from then on by updateBounds
 * each time the placement reports a changed transform.
 */
#include "fx/CoBarRender.h"

#include "fx/FxDraw.h"
#include "object/CoPlacement.h"
#include "object/Env.h"
#include "object/GoTempl.h"
#include "render/WoGraphical.h"

CoBarRender::MyDef::MyDef() {
    property("healthColor", &CoBarRender::m_healthColor);
    property("healthHistoryColor", &CoBarRender::m_healthHistoryColor);
    property("targetGo", &CoBarRender::setTargetGo);
    property("hpProp", &CoBarRender::m_hpProp);
    property("maxHpProp", &CoBarRender::m_maxHpProp);
    componentRef(&CoBarRender::m_placement);
}

void CoBarRender::start(int /*phase*/) {
    if (!m_placement) {
        registerDrawable(*this, "barRender", nullptr, m_renderable, nullptr);  // reports
        return;
    }
    m_placement->m_transformChangedEvent.subscribe(getOwner(), this, &CoBarRender::updateBounds);
    updateBounds(m_placement->getTransform());
    registerDrawable(*this, "barRender", m_placement, m_renderable, [this] { draw(); });
}

bool CoBarRender::updateBounds(const Mat3& /*transform*/) {
    // The event passes the stored transform; the box follows the effective one.
    const Vec2 c = m_placement->getTransform().getPosition();
    // Width is fixed at 10 and height comes from m_boundsHeight: at position (100, 40) with height
    // 10 the box runs from (95, 35) to (105, 45).
    m_renderable.m_bounds[0] = c.x() - 5;
    m_renderable.m_bounds[1] = c.y() - m_boundsHeight * 0.5f;
    m_renderable.m_bounds[2] = c.x() + 5;
    m_renderable.m_bounds[3] = c.y() + m_boundsHeight * 0.5f;
    m_renderable.m_hasBounds = true;
    // Without an owner there is no one to tell about the move, so the new box is just stored.
    if (m_renderable.m_owner) {
        if (Env* env = getOwner()->getEnv()) WoGraphical::of(*env, m_placement->m_spaceName)->markMoved(&m_renderable);
    }
    return false;
}
