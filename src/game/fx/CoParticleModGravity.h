#pragma once
/// `CoParticleModGravity` (tag "particleModGravity"): accelerates every
/// particle by the gravity of its environment's physics world (pixels per
/// second squared), read in every update from the physics world of the
/// environment it started in. No properties. See `ParticleModT` for what all
/// modifiers share.

#include "fx/ParticleModT.h"

class WoPhysical;

class CoParticleModGravity : public ParticleModT<CoParticleModGravity> {
public:
    static constexpr const char* className = "CoParticleModGravity";
    struct MyDef : ComponentDefT<CoParticleModGravity> {
        MyDef();
    };

    void start(int phase) override;
    bool particleRule(float dt, ParticleRule& rule) const override;

private:
    WoPhysical* m_world = nullptr;  // the environment's, which outlives its objects; null without one
};
using CoTemplCoParticleModGravity = CoTemplT<CoParticleModGravity>;
