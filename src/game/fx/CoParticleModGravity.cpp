#include "fx/CoParticleModGravity.h"

#include "object/Env.h"
#include "physics/WoPhysical.h"

CoParticleModGravity::MyDef::MyDef() { componentRef(&CoParticleModGravity::m_system); }

void CoParticleModGravity::start(int /*phase*/) {
    // Looked up once: the world's gravity may change, the world does not.
    if (Env* env = getOwner()->getEnv()) m_world = WoPhysical::of(*env);
    startModifier();
}

void CoParticleModGravity::update(float /*dt*/) {
    if (!m_world) return;
    const Vec2 g = m_world->getGravity();
    forEachLive([&g](Particle& p) {
        p.velocity += g * p.stepTime;
        return false;
    });
}
