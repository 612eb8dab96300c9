/*
 * Fills in a drag rule from m_dragScale alone; dt is ignored, so the amount stays a rate per
 * second.
 */
#include "fx/CoParticleModDrag.h"

CoParticleModDrag::MyDef::MyDef() {
    property("dragScale", &CoParticleModDrag::m_dragScale);
    componentRef(&CoParticleModDrag::m_system);
}

bool CoParticleModDrag::particleRule(float /*dt*/, ParticleRule& rule) const {
    rule.kind = ParticleRule::Kind::Drag;
    rule.amount = m_dragScale;
    return true;
}
