#include "physics/CoForceApplier.h"

#include "object/CoPlacement.h"
#include "physics/CoBody.h"
#include "physics/PhysicsUnits.h"
#include "physics/RequireSibling.h"

CoForceApplier::MyDef::MyDef() {
    property("force", &CoForceApplier::m_force, kFinite);
    componentRef(&CoForceApplier::m_body);
    componentRef(&CoForceApplier::m_placement);
}

void CoForceApplier::setForce(const Vec2& force) {
    // The same rule as the property's, for callers in code.
    setChecked(m_force, force, kFinite, typeName(), "force");
}

void CoForceApplier::start(int) {
    if (!requireSibling(m_body, "forceApplier", "body") || !requireSibling(m_placement, "forceApplier", "placement"))
        return;
    addThinker(2.0f);
}

void CoForceApplier::update(float) {
    b2Body* body = m_body->getBody();
    if (!body) return;  // the body could not be made; that was reported
    // The engine's own rule: only dynamic bodies, woken, force and torque accumulated.
    body->ApplyForce(toMetres(m_force), toMetres(m_placement->getTransform().getPosition()), true);
}
