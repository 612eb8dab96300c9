#include "fx/CoParticleModDrag.h"

CoParticleModDrag::MyDef::MyDef() {
    property("dragScale", &CoParticleModDrag::m_dragScale);
    componentRef(&CoParticleModDrag::m_system);
}

void CoParticleModDrag::update(float /*dt*/) {
    forEachLive([this](Particle& p) {
        p.velocity -= p.velocity * p.stepTime * m_dragScale;
        return false;
    });
}
