/*
 * Fills in a rule that adds scale; the amount is a rate per second, not yet multiplied by time.
 */
#include "fx/CoParticleModScale.h"

CoParticleModScale::MyDef::MyDef() {
    property("scaleV", &CoParticleModScale::m_scaleV);
    componentRef(&CoParticleModScale::m_system);
}

bool CoParticleModScale::particleRule(float /*dt*/, ParticleRule& rule) const {
    rule.kind = ParticleRule::Kind::AddScale;
    rule.amount = m_scaleV;
    return true;
}
