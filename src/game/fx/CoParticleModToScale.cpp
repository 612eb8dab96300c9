/*
 * Works out one shared scale rate at start, then offers it, weighted, beside the share left to
 * each particle's own rate.
 */
#include "fx/CoParticleModToScale.h"

CoParticleModToScale::MyDef::MyDef() {
    property("targetScale", &CoParticleModToScale::m_targetScale);
    property("weight", &CoParticleModToScale::m_weight);
    componentRef(&CoParticleModToScale::m_system);
}

void CoParticleModToScale::start(int /*phase*/) {
    float meanLife = 0.0f;
    // A mean scale of 1, a target of 0 and a mean life of 2 s give -0.5 per second. Without an
    // emitter the rate stays 0.
    if (const CoParticleEmitter* emitter = sharedRateEmitter(meanLife))
        m_averageRate = (m_targetScale - emitter->m_scale.mean()) / meanLife;
    startModifier();
}

bool CoParticleModToScale::particleRule(float /*dt*/, ParticleRule& rule) const {
    rule.kind = ParticleRule::Kind::ToScale;
    rule.amount = m_targetScale;
    // At weight 0.5, a shared rate of -0.5 goes in as -0.25 and the own share is 0.5.
    rule.own = 1.0f - m_weight;
    rule.sharedScale = m_weight * m_averageRate;
    return true;
}
