#include "fx/CoParticleModColor.h"

CoParticleModColor::MyDef::MyDef() {
    property("colorV", &CoParticleModColor::m_colorV);
    componentRef(&CoParticleModColor::m_system);
}

void CoParticleModColor::update(float /*dt*/) {
    forEachLive([this](Particle& p) {
        p.color += m_colorV * p.stepTime;
        return p.color.w() <= 0.0f;
    });
}
