#pragma once
/// `ParticleModifier`: the side of a particle modifier component that its
/// `CoParticleSystem` sees. At the start of each of its updates the system
/// asks every modifier registered with it for that update's rule, and then
/// applies the rules to each particle, in the order the modifiers registered.
/// Main thread only.

#include "fx/ParticleRule.h"

class ParticleModifier {
public:
    /// Fills this update's rule (dt: the update's step); false when the
    /// modifier does nothing in this update.
    virtual bool particleRule(float dt, ParticleRule& rule) const = 0;

protected:
    ~ParticleModifier() = default;
};
