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
    // Copies: the writes to the particles' floats would otherwise make the
    // compiler read the members again for every particle.
    const Vec4 target = m_targetColor;
    const float own = 1.0f - m_weight;
    const Vec4 shared = m_averageRate * m_weight;
    forEachLive([&](Particle& p) {
        if (p.fresh) p.colorRate = (target - p.color) / p.life;
        const Vec4 rate = p.colorRate * own + shared;
        // Tested as worked out: read back from the particle, it waits for the store.
        const Vec4 color = p.color + rate * p.stepTime;
        p.color = color;
        return color.w() <= 0.0f;
    });
}
