/*
 * Works out one shared colour rate at start, then mixes it by weight with each particle's own rate
 * in the rule.
 */
#include "fx/CoParticleModToColor.h"

CoParticleModToColor::MyDef::MyDef() {
    property("targetColor", &CoParticleModToColor::m_targetColor);
    property("weight", &CoParticleModToColor::m_weight);
    componentRef(&CoParticleModToColor::m_system);
}

void CoParticleModToColor::start(int /*phase*/) {
    float meanLife = 0.0f;
    // The division counts on a null emitter when the mean lifetime is unusable; the rate then
    // keeps its default of 0.
    if (const CoParticleEmitter* emitter = sharedRateEmitter(meanLife))
        m_averageRate = (m_targetColor - emitter->m_color.mean()) * (1.0f / meanLife);
    startModifier();
}

bool CoParticleModToColor::particleRule(float /*dt*/, ParticleRule& rule) const {
    rule.kind = ParticleRule::Kind::ToColor;
    rule.color = m_targetColor;
    // The two shares add up to 1: a weight of 0.25 leaves 0.75 for the particle's own rate.
    rule.own = 1.0f - m_weight;
    rule.sharedColor = m_averageRate * m_weight;
    return true;
}
