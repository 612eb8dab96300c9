#pragma once
/// `CoParticleModAccel` (tag "particleModAccel"): accelerates every particle
/// by "accelV" (pixels per second squared). Unlike the other modifiers it
/// steps by the update's dt, not by the particle's step time, so a newborn
/// particle gains accelV x dt like any other. See `ParticleModT` for what all
/// modifiers share.

#include "fx/ParticleModT.h"

class CoParticleModAccel : public ParticleModT<CoParticleModAccel> {
public:
    static constexpr const char* className = "CoParticleModAccel";
    struct MyDef : ComponentDefT<CoParticleModAccel> {
        MyDef();
    };

    bool particleRule(float dt, ParticleRule& rule) const override;

    Vec2 m_accelV = Vec2(0, 0);  ///< "accelV": pixels per second squared
};
using CoTemplCoParticleModAccel = CoTemplT<CoParticleModAccel>;
