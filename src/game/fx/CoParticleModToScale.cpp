#include "fx/CoParticleModToScale.h"

CoParticleModToScale::MyDef::MyDef() {
    property("targetScale", &CoParticleModToScale::m_targetScale);
    property("weight", &CoParticleModToScale::m_weight);
    componentRef(&CoParticleModToScale::m_system);
}

void CoParticleModToScale::start(int /*phase*/) {
    float meanLife = 0.0f;
    if (const CoParticleEmitter* emitter = sharedRateEmitter(meanLife))
        m_averageRate = (m_targetScale - emitter->m_scale.mean()) / meanLife;
    startModifier();
}

void CoParticleModToScale::update(float /*dt*/) {
    forEachLive([this](Particle& p) {
        if (p.fresh) p.scaleRate = (m_targetScale - p.scale) / p.life;
        p.scale += ((1.0f - m_weight) * p.scaleRate + m_weight * m_averageRate) * p.stepTime;
        return p.scale <= 0.0f;
    });
}
