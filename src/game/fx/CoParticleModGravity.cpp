#include "fx/CoParticleModGravity.h"

#include "object/Env.h"
#include "physics/WoPhysical.h"

CoParticleModGravity::MyDef::MyDef() { componentRef(&CoParticleModGravity::m_system); }

void CoParticleModGravity::start(int /*phase*/) {
    // Looked up once: the world's gravity may change, the world does not.
    if (Env* env = getOwner()->getEnv()) m_world = WoPhysical::of(*env);
    startModifier();
}

bool CoParticleModGravity::particleRule(float /*dt*/, ParticleRule& rule) const {
    if (!m_world) return false;
    rule.kind = ParticleRule::Kind::AccelerateVelocity;
    rule.velocity = m_world->getGravity();
    return true;
}
