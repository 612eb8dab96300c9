#include "fx/CoParticleModAccel.h"

CoParticleModAccel::MyDef::MyDef() {
    property("accelV", &CoParticleModAccel::m_accelV);
    componentRef(&CoParticleModAccel::m_system);
}

void CoParticleModAccel::update(float dt) {
    const Vec2 step = m_accelV * dt;
    forEachLive([&step](Particle& p) {
        p.velocity += step;
        return false;
    });
}
