#include "fx/CoParticleModColor.h"

CoParticleModColor::MyDef::MyDef() {
    property("colorV", &CoParticleModColor::m_colorV);
    componentRef(&CoParticleModColor::m_system);
}

void CoParticleModColor::update(float /*dt*/) {
    forEachLive([this](Particle& p) {
        // Tested as worked out: read back from the particle, it waits for the store.
        const Vec4 color = p.color + m_colorV * p.stepTime;
        p.color = color;
        return color.w() <= 0.0f;
    });
}
