#pragma once
/// `CoParticleModGravity` (tag "particleModGravity"): accelerates every
/// particle by the gravity of its environment's physics world (pixels per
/// second squared). No properties. See `ParticleModT` for what all modifiers
/// share.

#include "fx/ParticleModT.h"

class CoParticleModGravity : public ParticleModT<CoParticleModGravity> {
public:
    static constexpr const char* className = "CoParticleModGravity";
    struct MyDef : ComponentDefT<CoParticleModGravity> {
        MyDef();
    };

    void update(float dt) override;
};
using CoTemplCoParticleModGravity = CoTemplT<CoParticleModGravity>;
