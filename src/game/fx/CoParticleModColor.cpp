/*
 * Fills in a rule that adds colour; it carries the plain rate per second, with dt left out.
 */
#include "fx/CoParticleModColor.h"

CoParticleModColor::MyDef::MyDef() {
    property("colorV", &CoParticleModColor::m_colorV);
    componentRef(&CoParticleModColor::m_system);
}

bool CoParticleModColor::particleRule(float /*dt*/, ParticleRule& rule) const {
    rule.kind = ParticleRule::Kind::AddColor;
    rule.color = m_colorV;
    return true;
}
