#include "fx/CoParticleModScale.h"

CoParticleModScale::MyDef::MyDef() {
    property("scaleV", &CoParticleModScale::m_scaleV);
    componentRef(&CoParticleModScale::m_system);
}

void CoParticleModScale::update(float /*dt*/) {
    forEachLive([this](Particle& p) {
        p.scale += m_scaleV * p.stepTime;
        return p.scale <= 0.0f;
    });
}
