/*
 * Describes the update as one velocity gain with dt already multiplied in: 100 per second over
 * 0.02 s adds 2.
 */
#include "fx/CoParticleModAccel.h"

CoParticleModAccel::MyDef::MyDef() {
    property("accelV", &CoParticleModAccel::m_accelV);
    componentRef(&CoParticleModAccel::m_system);
}

bool CoParticleModAccel::particleRule(float dt, ParticleRule& rule) const {
    rule.kind = ParticleRule::Kind::AddVelocity;
    rule.velocity = m_accelV * dt;
    return true;
}
