#include "fx/CoParticleModGravity.h"

#include "object/Env.h"
#include "physics/WoPhysical.h"

CoParticleModGravity::MyDef::MyDef() { componentRef(&CoParticleModGravity::m_system); }

void CoParticleModGravity::update(float /*dt*/) {
    Env* env = getOwner()->getEnv();
    if (!env) return;
    const Vec2 g = WoPhysical::of(*env)->getGravity();
    forEachLive([&g](Particle& p) {
        p.velocity += g * p.stepTime;
        return false;
    });
}
