#include "physics/CoForceApplier.h"

#include "object/CoPlacement.h"
#include "physics/CoBody.h"
#include "physics/PhysicsUnits.h"
#include "physics/RequireSibling.h"

CoForceApplier::MyDef::MyDef()
{
    property("force", &CoForceApplier::setForce);
    componentRef(&CoForceApplier::m_body);
    componentRef(&CoForceApplier::m_placement);
}

void CoForceApplier::setForce(const Vec2& force)
{
    if (!std::isfinite(force.x()) || !std::isfinite(force.y())) {
        engError("forceApplier's force is not a finite 2-vector: the force stays as it was");
        return;
    }
    m_force = force;
}

void CoForceApplier::start(int)
{
    if (!requireSibling(m_body, "forceApplier", "body") || !requireSibling(m_placement, "forceApplier", "placement"))
        return;
    addThinker(2.0f);
}

void CoForceApplier::update(float)
{
    b2Body* body = m_body->getBody();
    if (!body) return;  // the body could not be made; that was reported
    // The engine's own rule: only dynamic bodies, woken, force and torque accumulated.
    body->ApplyForce(toMetres(m_force), toMetres(m_placement->getTransform().getPosition()), true);
}
