#include "fx/CoParticleModToColor.h"

CoParticleModToColor::MyDef::MyDef() {
    property("targetColor", &CoParticleModToColor::m_targetColor);
    property("weight", &CoParticleModToColor::m_weight);
    componentRef(&CoParticleModToColor::m_system);
}

void CoParticleModToColor::start(int /*phase*/) {
    float meanLife = 0.0f;
    if (const CoParticleEmitter* emitter = sharedRateEmitter(meanLife))
        m_averageRate = (m_targetColor - emitter->m_color.mean()) * (1.0f / meanLife);
    startModifier();
}

void CoParticleModToColor::update(float /*dt*/) {
    forEachLive([this](Particle& p) {
        if (p.fresh) p.colorRate = (m_targetColor - p.color) / p.life;
        const Vec4 rate = p.colorRate * (1.0f - m_weight) + m_averageRate * m_weight;
        p.color += rate * p.stepTime;
        return p.color.w() <= 0.0f;
    });
}
